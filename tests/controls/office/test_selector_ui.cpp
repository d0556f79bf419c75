// The colour selector on screen (offscreen platform): opening and closing the drop-down, a cell
// click, F2, tearing the grid off, the glyph and panel pixels; renders the drop-downs when
// SKARVEL_RENDER_DIR is set.
#include "office/AdvOfficeSelectors.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// Each test gets a fresh 300 x 200 form with one colour selector at (20, 20), 100 x 24. SetUp
// waits until the form is showing, because the drop-down is placed from screen coordinates. If the
// form never shows, the ASSERT stops the test before its body runs.
struct TSelectorOnForm : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TAdvOfficeColorSelector* sel = nullptr;
    void SetUp() override {
        form->SetBounds(100, 100, 300, 200);
        sel = new TAdvOfficeColorSelector(form.get());
        sel->SetParent(form.get());
        sel->SetBounds(20, 20, 100, 24);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Showing(); }));
    }
    // Presses and releases at (10, 10), inside the 100 x 24 button. Every open and close in these
    // tests goes through here, so a press while the drop-down is open is what closes it.
    void Press() {
        sel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
        sel->Perform(WM_LBUTTONUP, 0, At(10, 10));
    }
    // A click on the grid item i.
    void ClickItem(int i) {
        // Aims at the centre of the item's ItemRect: a rect of (12, 24)-(30, 42) gives the point
        // (21, 33). The move comes before the press so the panel has the pointer over that cell
        // when the button goes down.
        TAdvSelectorPanel* p = sel->GetItemPanel();
        const TRect& r = p->GetItems()->GetItem(i)->ItemRect;
        const LPARAM at = At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        p->Perform(WM_MOUSEMOVE, 0, at);
        p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
        p->Perform(WM_LBUTTONUP, 0, at);
    }
    // Tests for the drop-down window being gone, not just hidden. The first test shows the window
    // hidden at once, but the pointer turns null only after messages are pumped, so callers wait
    // for it with PumpUntil.
    bool Closed() { return sel->GetDropDownWindow() == nullptr; }
};

// Repaints first so the grabbed image shows the control's current state, for example a hover set
// by a WM_MOUSEMOVE just before. The caller owns the bitmap.
std::unique_ptr<TBitmap> Grab(TControl* c) {
    c->Repaint();
    return std::unique_ptr<TBitmap>(c->GrabImage());
}

// Does nothing unless SKARVEL_RENDER_DIR is set, so the pixel assertions never depend on it.
void Save(TControl* c, const char* name) {
    if (const char* dir = std::getenv("SKARVEL_RENDER_DIR"))
        Grab(c)->SaveToFile(AnsiString(dir) + "/" + name);
}

} // namespace

TEST_F(TSelectorOnForm, PressOpensACellClickReportsHidesAndFrees) {
    std::vector<TColor> colours;
    sel->OnSelectColor = [&](TObject*, TColor c) { colours.push_back(c); };
    Press();
    TSelectorDropDownWindow* w = sel->GetDropDownWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetVisible());
    // The drop-down's client area for the default grid is fixed at 152 x 140.
    EXPECT_EQ(w->GetClientWidth(), 152);
    EXPECT_EQ(w->GetClientHeight(), 140);
    // Under the button, overlapping its bottom edge by a pixel.
    const TPoint below = sel->ClientToScreen(TPoint(0, sel->GetHeight()));
    EXPECT_EQ(w->GetLeft(), below.x);
    EXPECT_EQ(w->GetTop(), below.y - 1);
    Save(sel->GetItemPanel(), "selector_grid.bmp");
    ClickItem(14); // 0xFF0000
    EXPECT_EQ(colours, std::vector<TColor>({0xFF0000}));
    EXPECT_EQ(sel->GetSelectedColor(), 0xFF0000u);
    EXPECT_EQ(sel->GetSelectedIndex(), 14);
    // Right after the click the window is hidden, and the item panel is freed only once the close
    // has been processed.
    EXPECT_FALSE(w->GetVisible());
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
    EXPECT_EQ(sel->GetItemPanel(), nullptr);
    // The next opening marks the chosen cell.
    Press();
    ASSERT_NE(sel->GetItemPanel(), nullptr);
    EXPECT_EQ(sel->GetItemPanel()->GetItemIndex(), 14);
    // A second press closes.
    Press();
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
}

TEST_F(TSelectorOnForm, F2OpensAndClosesTheDropDown) {
    WORD f2 = VK_F2;
    sel->Perform(WM_KEYDOWN, f2, 0);
    ASSERT_NE(sel->GetDropDownWindow(), nullptr);
    // The second F2 goes to the item panel, which has the keyboard while the drop-down is open.
    sel->GetItemPanel()->Perform(WM_KEYDOWN, f2, 0);
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
}

TEST_F(TSelectorOnForm, ATornOffGridStaysOpenWhenAnotherWindowIsActivated) {
    sel->SetAllowFloating(true);
    int floats = 0;
    sel->OnDropDownFloat = [&](TObject*) { ++floats; };
    Press();
    TAdvSelectorPanel* grid = sel->GetItemPanel();
    ASSERT_NE(grid, nullptr);
    const int docked = grid->GetHeight();
    // When docked, a grip strip sits above the grid, so the first cell starts at y 12. The press
    // at (50, 4) falls on that strip.
    EXPECT_EQ(grid->GetItems()->GetItem(0)->ItemRect.Top, 12); // below the grip
    grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(50, 4));      // on the grip
    grid->Perform(WM_LBUTTONUP, 0, At(50, 4));
    EXPECT_TRUE(grid->GetFloating());
    EXPECT_EQ(floats, 1);
    // The caption bar takes 20 pixels where the grip took 8.
    EXPECT_EQ(grid->GetItems()->GetItem(0)->ItemRect.Top, 24);
    // Going from an 8-pixel grip to a 20-pixel caption adds 12 to both the first cell's top and
    // the panel height. The drop-down window follows the panel's new height.
    EXPECT_EQ(grid->GetHeight(), docked + 12);
    EXPECT_EQ(sel->GetDropDownWindow()->GetClientHeight(), grid->GetHeight());
    Save(grid, "selector_floating.bmp");
    TForm other(nullptr);
    other.SetBounds(400, 400, 100, 100);
    other.Show();
    ASSERT_TRUE(PumpUntil([&] { return other.Active(); }));
    // Flushes the deactivation messages caused by the other form, so the next checks see any
    // reaction to them.
    ProcessPendingMessages();
    ASSERT_NE(sel->GetDropDownWindow(), nullptr);
    EXPECT_TRUE(sel->GetDropDownWindow()->GetVisible());
    // A choice keeps it open; the close button hides it.
    ClickItem(1);
    ASSERT_NE(sel->GetDropDownWindow(), nullptr);
    EXPECT_TRUE(sel->GetDropDownWindow()->GetVisible());
    const TRect close = grid->CloseRect();
    const LPARAM at = At((close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2);
    grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid->Perform(WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
}

TEST_F(TSelectorOnForm, ADockedGridHidesWhenAnotherWindowIsActivated) {
    Press();
    ASSERT_NE(sel->GetDropDownWindow(), nullptr);
    // Waits for the drop-down to become active, so that showing the other form is a real loss of
    // activation and not a race with the opening.
    ASSERT_TRUE(PumpUntil([&] { return sel->GetDropDownWindow()->Active(); }));
    TForm other(nullptr);
    other.SetBounds(400, 400, 100, 100);
    other.Show();
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
}

TEST_F(TSelectorOnForm, CubeAndSpectrumReportTheirColours) {
    std::vector<TColor> colours;
    std::vector<int> indexes;
    sel->OnSelectColor = [&](TObject*, TColor c) { colours.push_back(c); };
    sel->OnSelect = [&](TObject*, int i, TAdvSelectorItem*) { indexes.push_back(i); };
    sel->SetSelectionStyle(csColorCube);
    sel->SetSelectedColor(0xFFFFFF);
    Press();
    TAdvColorCubePanel* cube = sel->GetCubePanel();
    ASSERT_NE(cube, nullptr);
    // The colour cube panel is 160 pixels high. For white it reports cell 64 as selected.
    EXPECT_EQ(cube->GetHeight(), 160);
    EXPECT_EQ(cube->GetSelectedCell(), 64);
    const TCubeCell first = CubeCells()[0];
    cube->Perform(WM_MOUSEMOVE, 0, At(CubeCells()[1].X, CubeCells()[1].Y));
    auto face = Grab(cube);
    // Markers: the hot cell's outer outline in red, the selected cell's in black; inner ones white.
    const TCubeCell hot = CubeCells()[1], white = CubeCells()[63];
    // The markers are drawn around a cell's centre: the outer outline is 5 pixels to the left and
    // the inner one 4 pixels to the left. The centre itself keeps the cell's own colour.
    EXPECT_EQ(face->GetCanvas()->GetPixel(hot.X - 5, hot.Y), clRed);
    EXPECT_EQ(face->GetCanvas()->GetPixel(hot.X - 4, hot.Y), clWhite);
    EXPECT_EQ(face->GetCanvas()->GetPixel(white.X - 5, white.Y), clBlack);
    EXPECT_EQ(face->GetCanvas()->GetPixel(first.X, first.Y), first.Color);
    Save(cube, "selector_cube.bmp");
    cube->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(first.X, first.Y));
    cube->Perform(WM_LBUTTONUP, 0, At(first.X, first.Y));
    EXPECT_EQ(colours, std::vector<TColor>({first.Color}));
    // A cube cell is not a grid item, so OnSelect reports index -1 while OnSelectColor gets the
    // cell's colour.
    EXPECT_EQ(indexes, std::vector<int>({-1}));
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
    EXPECT_EQ(sel->GetCubePanel(), nullptr);

    sel->SetSelectionStyle(csSpectrum);
    Press();
    TAdvColorSpectrumPanel* spectrum = sel->GetSpectrumPanel();
    ASSERT_NE(spectrum, nullptr);
    TImage* image = spectrum->GetSpectrumImage();
    // The spectrum image shows the pipette cursor.
    EXPECT_EQ(image->GetCursor(), crSpectrumPipette);
    // A press before any move takes clNone, the initial hover colour.
    image->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(64, 64));
    EXPECT_EQ(colours.back(), clNone);
    image->Perform(WM_MOUSEMOVE, 0, At(64, 40));
    const TColor under = image->GetPicture()->GetBitmap()->GetCanvas()->GetPixel(64, 40);
    EXPECT_EQ(spectrum->GetHoverColor(), under);
    // (400, 400) lies outside the picture, so the hover colour stays the one picked up at (64,
    // 40).
    image->Perform(WM_MOUSEMOVE, 0, At(400, 400)); // outside the picture: keeps the last colour
    EXPECT_EQ(spectrum->GetHoverColor(), under);
    Save(spectrum, "selector_spectrum.bmp");
    image->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(64, 40));
    image->Perform(WM_LBUTTONUP, 0, At(64, 40));
    EXPECT_EQ(colours.back(), under);
    EXPECT_EQ(sel->GetSelectedColor(), under);
    ASSERT_TRUE(PumpUntil([&] { return Closed(); }));
}

TEST(ColorSelectorPixels, SwatchAndGlyphBlocks) {
    TAdvOfficeColorSelector sel(nullptr);
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(30, 30);
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->GetCanvas()->FillRect(TRect(0, 0, 30, 30));
    // DrawColorItem draws item 17 into an 18 x 18 cell on a white 30 x 30 bitmap.
    sel.DrawColorItem(b->GetCanvas(), 17, TRect(0, 0, 18, 18)); // 0x0000FF
    TCanvas* c = b->GetCanvas();
    // The swatch is 12 x 12, from (3, 3) to (14, 14), with a grey border. Its inside is filled
    // with the item's colour. Pixels at 2 and 15 are outside the swatch and stay white.
    EXPECT_EQ(c->GetPixel(3, 3), clGray); // the grey border of the 12 x 12 swatch
    EXPECT_EQ(c->GetPixel(14, 14), clGray);
    EXPECT_EQ(c->GetPixel(8, 8), 0x0000FFu);
    EXPECT_EQ(c->GetPixel(15, 15), clWhite);
    EXPECT_EQ(c->GetPixel(2, 2), clWhite);

    // The glyph: a block in the selected colour, also in fuchsia, on the glow face.
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    // Each selector is created with the panel as owner and parent. It is drawn at 40 x 24 with its
    // colour block centred around (20, 12), while the face shows at x 1.
    for (TColor colour : {TColor(0xFF00FF), TColor(0x00FFFF), TColor(0x008000)}) {
        SCOPED_TRACE(colour);
        auto* s = new TAdvOfficeColorSelector(&panel);
        s->SetParent(&panel);
        s->SetBounds(0, 0, 40, 24);
        s->SetSelectedColor(colour);
        auto face = Grab(s);
        EXPECT_EQ(face->GetCanvas()->GetPixel(20, 12), colour);
        EXPECT_NE(face->GetCanvas()->GetPixel(1, 12), colour); // the face shows around it
    }
    auto* none = new TAdvOfficeColorSelector(&panel);
    none->SetParent(&panel);
    none->SetBounds(0, 0, 40, 24);
    auto face = Grab(none);
    // No colour has been set, so no glyph block is drawn at the centre.
    EXPECT_NE(face->GetCanvas()->GetPixel(20, 12), clBlack); // clNone: no glyph
}
