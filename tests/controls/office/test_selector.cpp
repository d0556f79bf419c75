// Office selectors without a window: appearances, painting routines, the grid layout of the 42
// tools, item rules, placement of the drop-down, cube and spectrum geometry, the colour
// selector's tools, press rules, stored index and the colour dialog through the modal hook.
#include "office/AdvOfficeSelectors.h"
#include "testing/UserTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Packs client coordinates into the lParam a mouse message carries.
LPARAM At(int x, int y) {
    return MAKELPARAM(x, y);
}

// Answers the colour dialog with a colour (or cancels) and counts the requests.
struct TColorAnswer {
    int requests = 0;
    UserTesting::TDialogHook previous;
    TColorAnswer(bool ok, DWORD colour) {
        // The hook is installed on construction and the previous one restored in the destructor,
        // so each answer lasts only for its scope. Requests of other kinds are answered IDOK and
        // not counted.
        previous = UserTesting::SetDialogHook([this, ok, colour](TDialogRequest& r) {
            if (r.Kind != TDialogRequest::dkColor) return IDOK;
            ++requests;
            r.Color = colour;
            return ok ? IDOK : IDCANCEL;
        });
    }
    ~TColorAnswer() { UserTesting::SetDialogHook(previous); }
};

// A 24-bit bitmap filled with one colour, so pixels a routine leaves alone keep a known value.
std::unique_ptr<TBitmap> Canvas(int w, int h, TColor fill = clWhite) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    b->GetCanvas()->GetBrush()->SetColor(fill);
    b->GetCanvas()->FillRect(TRect(0, 0, w, h));
    return b;
}

} // namespace

TEST(SelectorAppearances, NotificationAndAssignRules) {
    TVistaBackground vista;
    int vistaChanges = 0;
    vista.OnChange = [&](TObject*) { ++vistaChanges; };
    vista.SetColor(clWhite);
    EXPECT_EQ(vistaChanges, 0); // same value: no notification
    vista.SetColor(clRed);
    EXPECT_EQ(vistaChanges, 1);

    TGradientBackground gradient;
    int gradientChanges = 0;
    gradient.OnChange = [&](TObject*) { ++gradientChanges; };
    gradient.SetColor(clWhite);
    EXPECT_EQ(gradientChanges, 1); // always notifies

    TGradientCaption a, b;
    b.SetTextColor(clYellow);
    b.SetTextColorHot(clRed);
    b.GetButtonAppearance()->SetColorHot(0x123456);
    b.SetColorTo(clBlue);
    int captionChanges = 0;
    a.OnChange = [&](TObject*) { ++captionChanges; };
    // Assign must carry the text colours, the nested button appearance and the second colour
    // across; the handler counts any notification on the way.
    a.Assign(&b);
    EXPECT_EQ(a.GetTextColor(), clYellow);
    EXPECT_EQ(a.GetTextColorHot(), clRed);
    EXPECT_EQ(a.GetButtonAppearance()->GetColorHot(), 0x123456u);
    EXPECT_EQ(a.GetColorTo(), clBlue);
    EXPECT_EQ(captionChanges, 0); // copied without notification
    EXPECT_EQ(TGradientCaption().GetColor(), 0xC9662Au);

    TSelectionAppearance s1, s2;
    s2.SetTextColorDown(clLime);
    s2.SetRounded(true);
    s2.SetColorHot(0x010203);
    s1.Assign(&s2);
    EXPECT_EQ(s1.GetTextColorDown(), clLime);
    EXPECT_TRUE(s1.GetRounded());
    EXPECT_EQ(s1.GetColorHot(), 0x010203u);

    // ColorHot is a plain field, set directly, while the steps go through their setter; Assign
    // must copy both.
    TVistaBackgroundHot h1, h2;
    h2.ColorHot = 0x0A0B0C;
    h2.SetSteps(12);
    h1.Assign(&h2);
    EXPECT_EQ(h1.ColorHot, 0x0A0B0Cu);
    EXPECT_EQ(h1.GetSteps(), 12);
}

TEST(SelectorPainting, BandedGradientCrossAndBlend) {
    auto b = Canvas(40, 10);
    DrawGradient(b->GetCanvas(), clRed, clBlue, true, TRect(0, 0, 40, 10), 0);
    EXPECT_EQ(b->GetCanvas()->GetPixel(39, 5), clRed); // 0 steps: one band in the start colour
    // With four steps across 40 pixels the probes at x = 1, 12 and 38 read the first, second and
    // last band.
    DrawGradient(b->GetCanvas(), 0x000000, 0xFFFFFF, true, TRect(0, 0, 40, 10), 4);
    EXPECT_EQ(b->GetCanvas()->GetPixel(1, 5), 0x000000u);
    EXPECT_EQ(b->GetCanvas()->GetPixel(12, 5), 0x404040u);
    EXPECT_EQ(b->GetCanvas()->GetPixel(38, 5), 0xBFBFBFu); // the last band stops a step short
    DrawGradient(b->GetCanvas(), clRed, clBlue, false, TRect(0, 0, 40, 10), 2);
    EXPECT_EQ(b->GetCanvas()->GetPixel(5, 1), clRed);

    auto x = Canvas(17, 17);
    DrawCross(x->GetCanvas(), TRect(0, 0, 17, 17), clBlack, 7);
    // dx = 5, dy = 4: the diagonals are two pixels wide.
    EXPECT_EQ(x->GetCanvas()->GetPixel(5, 5), clBlack);
    EXPECT_EQ(x->GetCanvas()->GetPixel(6, 5), clBlack);
    EXPECT_EQ(x->GetCanvas()->GetPixel(11, 5), clBlack);
    EXPECT_EQ(x->GetCanvas()->GetPixel(8, 8), clBlack);
    // The corner lies outside the cross and stays white.
    EXPECT_EQ(x->GetCanvas()->GetPixel(1, 1), clWhite);

    // The third argument is a percentage of the first colour: 100 gives it unchanged, 0 gives the
    // second.
    EXPECT_EQ(BlendColor(clRed, clBlue, 100), clRed);
    EXPECT_EQ(BlendColor(clRed, clBlue, 0), clBlue);
}

TEST(SelectorPainting, OfficeBackgroundWithoutBorderAndOddHeight) {
    auto b = Canvas(30, 21, clFuchsia);
    DrawVistaGradient(b->GetCanvas(), TRect(5, 0, 25, 21), clWhite, clWhite, clSilver, clSilver, clNone,
                      ggVertical, ggVertical, true, false);
    TCanvas* c = b->GetCanvas();
    // No frame: the corners keep the fills.
    EXPECT_EQ(c->GetPixel(5, 0), clWhite);
    EXPECT_EQ(c->GetPixel(24, 20), clSilver);
    // Odd height 21: h2 = 10; the lower half's solid fill starts at row 10 (the upper gradient,
    // inset by a pixel, reaches over that row further in) and runs to the bottom.
    EXPECT_EQ(c->GetPixel(5, 9), clWhite);
    EXPECT_EQ(c->GetPixel(5, 10), clSilver);
    EXPECT_EQ(c->GetPixel(15, 11), clSilver);
    // The column just left of the rectangle stays fuchsia: nothing is painted outside it.
    EXPECT_EQ(c->GetPixel(4, 10), clFuchsia);
    DrawVistaGradient(c, TRect(5, 0, 25, 21), clWhite, clWhite, clSilver, clSilver, clBlack, ggVertical,
                      ggVertical, true, false);
    // The low byte of a TColor is its red channel.
    EXPECT_LE(c->GetPixel(15, 0) & 0xFF, 0x40u); // with a border: a dark top line
}

TEST(SelectorLayout, FortyTwoToolsInRowsOfEight) {
    TAdvOfficeColorSelector sel(nullptr);
    TAdvSelectorItems* tools = sel.GetTools();
    ASSERT_EQ(tools->Count(), 42);
    std::vector<const TAdvSelectorItem*> items;
    for (int i = 0; i < tools->Count(); ++i)
        items.push_back(tools->GetItem(i));
    TGridMetrics m;
    m.MinButtonWidth = m.MinButtonHeight = 18;
    m.ButtonsPerRow = 8;
    // Measures six pixels per caption character.
    const TGridLayout l = LayoutGrid(
        m, items, [](const AnsiString& s) { return 6 * static_cast<int>(s.size()); }, 13);
    // Width 152 = 4 + 8 * 18 + 4: a 4-pixel margin either side of eight 18-pixel cells. Height 140
    // = 4 + 20 for Automatic + 5 rows * 18 + 2 + 20 for More Colors... + 4.
    EXPECT_EQ(l.Width, 152);
    EXPECT_EQ(l.Height, 140);
    struct {
        const char* name;
        int index;
        TRect want;
    } rows[] = {
        {"Automatic", 0, TRect(4, 4, 148, 24)},
        {"first cell", 1, TRect(4, 24, 22, 42)},
        {"end of the first row", 8, TRect(130, 24, 148, 42)},
        {"second row", 9, TRect(4, 42, 22, 60)},
        {"last cell", 40, TRect(130, 96, 148, 114)},
        {"More Colors... two below the cells", 41, TRect(4, 116, 148, 136)},
    };
    // The 40 colour cells fill five rows of eight, so item 40 sits in the last column of row five:
    // left 4 + 7 * 18 = 130, top 24 + 4 * 18 = 96.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const TRect& got = l.Rects[static_cast<std::size_t>(r.index)];
        EXPECT_EQ(got.Left, r.want.Left);
        EXPECT_EQ(got.Top, r.want.Top);
        EXPECT_EQ(got.Right, r.want.Right);
        EXPECT_EQ(got.Bottom, r.want.Bottom);
    }
    // Grip on top and floating add their offsets; an empty caption is measured as "x".
    m.AllowFloating = true;
    // Rects[0].Top moves from 4 to 12 with the grip, then to 24 with floating as well: offsets of
    // 8 and then 12.
    EXPECT_EQ(LayoutGrid(
                  m, items, [](const AnsiString&) { return 10; }, 13)
                  .Rects[0]
                  .Top,
              12);
    m.Floating = true;
    EXPECT_EQ(LayoutGrid(
                  m, items, [](const AnsiString&) { return 10; }, 13)
                  .Rects[0]
                  .Top,
              24);
    // The lambda's comma expression both counts a call for "x" and returns 10; 40 such calls mean
    // the 40 colour cells have empty captions while the two named tools do not.
    int measuredX = 0;
    LayoutGrid(
        m, items, [&](const AnsiString& s) { return s == "x" ? ++measuredX, 10 : 10; }, 13);
    EXPECT_EQ(measuredX, 40);
}

TEST(SelectorLayout, DropDownPlacementAgainstTheWorkArea) {
    // An 800 by 600 work area; in every row the selector button is 23 by 22 and the panel 152
    // wide.
    const TRect wa(0, 0, 800, 600);
    struct {
        const char* name;
        TPoint p;
        int h;
        bool upward, right;
        int left, top;
    } rows[] = {
        {"room below", TPoint(100, 100), 140, false, false, 100, 99},
        {"exactly fitting opens downward", TPoint(100, 457), 140, false, false, 100, 456},
        {"one more opens upward", TPoint(100, 458), 140, true, false, 100, 458 - 22 - 140 + 1},
        {"near the right edge aligns right edges", TPoint(700, 100), 140, false, true, 700 + 23 - 152, 99},
    };
    // At y 457 the panel still opens downward and at 458 it flips; opening upward gives top 458 -
    // 22 - 140 + 1 = 297. Right alignment gives left 700 + 23 - 152 = 571, so the panel's right
    // edge, 723, meets the button's.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const TDropDownPlace p = DropDownPlacement(r.p, 23, 22, 152, r.h, wa);
        EXPECT_EQ(p.Upward, r.upward);
        EXPECT_EQ(p.RightAligned, r.right);
        EXPECT_EQ(p.Left, r.left);
        EXPECT_EQ(p.Top, r.top);
    }
    // Only the point near the bottom-right corner of a 100 by 100 area gets a non-zero result; 5
    // pixels further left it is 0.
    EXPECT_EQ(DropDownHitTest(95, 95, 100, 100), 17);
    EXPECT_EQ(DropDownHitTest(90, 95, 100, 100), 0);
    EXPECT_EQ(DropDownHitTest(10, 10, 100, 100), 0);
    const TRect caption = PanelCaptionRect(152, true);
    // The caption spans 2 to 150 across a 152-wide panel and is 17 pixels high; with the flag off
    // the rectangle is (-1, -1, -1, -1).
    EXPECT_EQ(caption, TRect(2, 2, 150, 19));
    EXPECT_EQ(PanelCaptionRect(152, false), TRect(-1, -1, -1, -1));
    // The close box sits at the right of the caption, one pixel in from its top, right and bottom,
    // 15 pixels wide.
    EXPECT_EQ(PanelCloseRect(caption), TRect(134, 3, 149, 18));
    // The grip is an 8-pixel strip at the top or bottom of the 152 by 140 panel; the other two
    // flag combinations give an empty rectangle.
    EXPECT_EQ(PanelGripRect(152, 140, true, false, gpTop), TRect(0, 0, 152, 8));
    EXPECT_EQ(PanelGripRect(152, 140, true, false, gpBottom), TRect(0, 132, 152, 140));
    EXPECT_TRUE(PanelGripRect(152, 140, true, true, gpTop).IsEmpty());
    EXPECT_TRUE(PanelGripRect(152, 140, false, false, gpTop).IsEmpty());
}

TEST(SelectorGrid, ItemIndexHotPressedAndReleaseRules) {
    TAdvSelectorPanel panel(nullptr);
    TAdvSelectorItems* items = panel.GetItems();
    for (int i = 0; i < 4; ++i)
        items->Add()->SetHint("tip " + std::to_string(i));
    items->GetItem(2)->SetEnable(false);
    items->GetItem(3)->SetItemType(itCaption);
    panel.SetButtonsPerRow(4);
    // Lays out the item rectangles that the centre helper below reads.
    panel.SetItemsPosition();
    // Disabled, caption and out-of-range indexes are each refused and leave the index at -1.
    panel.SetItemIndex(2);
    EXPECT_EQ(panel.GetItemIndex(), -1); // disabled
    panel.SetItemIndex(3);
    EXPECT_EQ(panel.GetItemIndex(), -1); // caption
    panel.SetItemIndex(9);
    EXPECT_EQ(panel.GetItemIndex(), -1); // beyond the count
    panel.SetItemIndex(1);
    EXPECT_EQ(panel.GetItemIndex(), 1);

    int selects = 0, ups = 0;
    std::vector<int> hot;
    panel.OnSelect = [&](TObject*) { ++selects; };
    panel.OnPanelMouseUp = [&](TObject*) { ++ups; };
    panel.OnHotTool = [&](TObject*, int i) { hot.push_back(i); };
    // Mouse messages are aimed at the middle of an item's laid-out rectangle.
    auto centre = [&](int i) {
        const TRect& r = items->GetItem(i)->ItemRect;
        return At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    };
    // Releasing over the already selected item fires OnSelect again.
    panel.Perform(WM_MOUSEMOVE, 0, centre(1));
    panel.Perform(WM_LBUTTONDOWN, MK_LBUTTON, centre(1));
    panel.Perform(WM_LBUTTONUP, 0, centre(1));
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(panel.GetItemIndex(), 1);
    // A caption item only sets the hint.
    panel.Perform(WM_MOUSEMOVE, 0, centre(3));
    EXPECT_EQ(panel.GetHint(), "tip 3");
    EXPECT_EQ(panel.GetHotItem(), -1);
    EXPECT_EQ(hot, std::vector<int>({1}));
    // A release over nothing changes nothing.
    panel.Perform(WM_LBUTTONUP, 0, At(500, 500));
    EXPECT_EQ(selects, 1);
}

TEST(ColorCube, CentresHitTestHintsAndSizes) {
    // Cells are 0-based in the table but CubeCellAt and GetSelectedCell answer 1-based: the cell
    // at (55, 20) is cells[0] and gives 1, and white, cells[63], gives 64.
    const auto& cells = CubeCells();
    ASSERT_EQ(cells.size(), 127u);
    EXPECT_EQ(cells[0].X, 55);
    EXPECT_EQ(cells[0].Y, 20);
    EXPECT_EQ(cells[7].X, 49);  // row 2
    EXPECT_EQ(cells[57].X, 19); // row 7 starts at 19
    EXPECT_EQ(cells[70].X, 25); // row 8
    EXPECT_EQ(cells[126].Y, 140);
    EXPECT_EQ(cells[63].Color, 0xFFFFFFu);
    EXPECT_EQ(CubeCellAt(55, 20), 1);
    // (61, 22) is sqrt(36 + 4), about 6.3 pixels, from the centre (55, 20).
    EXPECT_EQ(CubeCellAt(61, 22), -1); // the gap: more than 6 pixels from every centre
    EXPECT_EQ(CubeHint(cells[63].Color), "Red: 255,  Green: 255,  Blue: 255");
    // A TColor keeps red in its low byte, so 0x0A0B0C reads red 12, green 11, blue 10.
    EXPECT_EQ(CubeHint(0x0A0B0C), "Red: 12,  Green: 11,  Blue: 10");

    TAdvColorCubePanel cube(nullptr);
    cube.SetSelectedColor(0x123457);
    // A colour held by no cell leaves the selection at -1.
    EXPECT_EQ(cube.GetSelectedCell(), -1);
    cube.SetSelectedColor(0xFFFFFF);
    EXPECT_EQ(cube.GetSelectedCell(), 64);
    cube.SetPanelSize();
    EXPECT_EQ(cube.GetWidth(), 182);
    EXPECT_EQ(cube.GetHeight(), 160);
    cube.SetAllowFloating(true);
    cube.SetPanelSize();
    // AllowFloating adds 8 to the height and Floating a further 12, the same steps the spectrum
    // rows show.
    EXPECT_EQ(cube.GetHeight(), 168);
    cube.SetFloating(true);
    cube.SetPanelSize();
    EXPECT_EQ(cube.GetHeight(), 180);
    // Moving over the gap clears the hint.
    cube.Perform(WM_MOUSEMOVE, 0, At(55, 20));
    EXPECT_EQ(cube.GetHint(), CubeHint(cells[0].Color));
    cube.Perform(WM_MOUSEMOVE, 0, At(61, 22));
    EXPECT_EQ(cube.GetHint(), "");
    // Over the gap the hint clears but the hot cell stays the last one hit.
    EXPECT_EQ(cube.GetHotCell(), 1);

    TAdvColorSpectrumPanel spectrum(nullptr);
    struct {
        const char* name;
        bool allow, floating;
        int height, imageTop;
    } rows[] = {{"docked", false, false, 174, 10},
                {"with a grip", true, false, 182, 18},
                {"floating", true, true, 194, 30}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        spectrum.SetAllowFloating(r.allow);
        // Each row starts unfloated, so the settings of the row before don't carry over.
        spectrum.ResetFloatingState();
        if (r.floating) spectrum.SetFloating(true);
        spectrum.SetSpectrum();
        EXPECT_EQ(spectrum.GetWidth(), 150);
        EXPECT_EQ(spectrum.GetHeight(), r.height);
        EXPECT_EQ(spectrum.GetSpectrumImage()->GetTop(), r.imageTop);
        EXPECT_EQ(spectrum.GetSpectrumImage()->GetLeft(), 11);
        // Both swatches sit 136 to 156 below the image top; the selected one spans 10 to 73, the
        // hover one 77 to 140.
        EXPECT_EQ(spectrum.SelectedSwatch(), TRect(10, r.imageTop + 136, 73, r.imageTop + 156));
        EXPECT_EQ(spectrum.HoverSwatch(), TRect(77, r.imageTop + 136, 140, r.imageTop + 156));
    }
    EXPECT_EQ(spectrum.GetSpectrumImage()->GetPicture()->GetWidth(), 128);
    // Before any mouse move there is no hover colour.
    EXPECT_EQ(spectrum.GetHoverColor(), clNone);
}

TEST(ColorSelector, DefaultsAndTools) {
    TAdvOfficeColorSelector sel(nullptr);
    EXPECT_EQ(sel.GetVersion(), "1.1.2.1");
    // The version is fixed: SetVersion leaves it as it was.
    sel.SetVersion("1.1.0.3");
    EXPECT_EQ(sel.GetVersion(), "1.1.2.1");
    EXPECT_EQ(sel.GetWidth(), 23);
    EXPECT_EQ(sel.GetHeight(), 22);
    EXPECT_FALSE(sel.GetShowCaption());
    EXPECT_EQ(sel.GetSelectedColor(), clNone);
    EXPECT_EQ(sel.GetButtonsPerRow(), 8);
    EXPECT_EQ(sel.GetColorDropDown(), 0xF7F8F9u);
    EXPECT_EQ(sel.GetColorDropDownFloating(), 0xF9DBC4u);
    TAdvSelectorItems* t = sel.GetTools();
    EXPECT_EQ(t->GetItem(0)->GetCaption(), "Automatic");
    EXPECT_EQ(t->GetItem(0)->GetItemType(), itFullWidthButton);
    EXPECT_EQ(t->GetItem(7)->GetBackGroundColor(), 0x353333u);
    EXPECT_EQ(t->GetItem(40)->GetBackGroundColor(), 0xFFFFFFu);
    EXPECT_EQ(t->GetItem(41)->GetCaption(), "More Colors...");
    EXPECT_EQ(t->GetItem(41)->GetHint(), "More Colors");
    EXPECT_EQ(t->GetItem(41)->GetBackGroundColor(), clNone);
    // Tools given by another collection are copied, never shared.
    TAdvSelectorItems other(nullptr);
    other.Add()->SetBackGroundColor(clRed);
    // SetTools copies the one item into the selector's own collection, as the count and pointer
    // checks show.
    sel.SetTools(&other);
    EXPECT_EQ(sel.GetTools()->Count(), 1);
    EXPECT_NE(sel.GetTools(), &other);
}

TEST(ColorSelector, StoredIndexAppliesOnlyWhenInRange) {
    TAdvOfficeColorSelector sel(nullptr);
    TAdvSelectorItems few(nullptr);
    for (int i = 0; i < 3; ++i)
        few.Add();
    sel.SetTools(&few);
    // Five is out of range for three tools, so the selection stays -1 while the stored index keeps
    // 5.
    sel.SetSelectedIndex(5);
    EXPECT_EQ(sel.GetSelectedIndex(), -1);
    EXPECT_EQ(sel.GetStoredIndex(), 5);
    sel.BeginLoading();
    // Ending a load re-applies the stored index; with three tools it still fails.
    sel.EndLoading();
    EXPECT_EQ(sel.GetSelectedIndex(), -1);
    for (int i = 0; i < 3; ++i)
        sel.GetTools()->Add();
    sel.BeginLoading();
    // With six tools, index 5 is in range and the reload selects it.
    sel.EndLoading();
    EXPECT_EQ(sel.GetSelectedIndex(), 5);
}

TEST(ColorSelector, PressAndReleaseRulesOfASplitButton) {
    TForm form(nullptr);
    auto* sel = new TAdvOfficeColorSelector(&form);
    sel->SetParent(&form);
    // 60 wide, so the arrow part starts past x 48 (60 - 12) and a release counts as a click only
    // left of x 52 (60 - 8).
    sel->SetBounds(10, 10, 60, 22);
    sel->SetDropDownButton(true);
    int clicks = 0, selects = 0, drops = 0;
    sel->OnClick = [&](TObject*) { ++clicks; };
    // A press on the click part reports a select with no index and no item.
    sel->OnSelect = [&](TObject*, int index, TAdvSelectorItem* item) {
        ++selects;
        EXPECT_EQ(index, -1);
        EXPECT_EQ(item, nullptr);
    };
    sel->OnDropDown = [&](TObject*) { ++drops; };
    sel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 10)); // the click part
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(drops, 0);
    sel->Perform(WM_LBUTTONUP, 0, At(20, 10));
    EXPECT_EQ(clicks, 1);
    sel->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(49, 10)); // x > width - 12: the arrow part
    EXPECT_EQ(drops, 1);
    ASSERT_NE(sel->GetDropDownWindow(), nullptr);
    sel->Perform(WM_LBUTTONUP, 0, At(55, 10)); // not left of width - 8: no OnClick
    EXPECT_EQ(clicks, 1);
    // Closes the drop-down window the arrow press opened.
    sel->HideDropDown();
}

TEST(ColorSelector, MoreColorsThroughTheDialogAndEventOrder) {
    TAdvOfficeColorSelector sel(nullptr);
    std::vector<std::string> events;
    sel.OnSelectColor = [&](TObject*, TColor c) { events.push_back("color " + std::to_string(c)); };
    {
        TColorAnswer answer(true, 0x00123456);
        // Index 41 is More Colors...; ShowDropDown creates the item panel whose OnSelect is then
        // called directly, as a pick would.
        sel.SetSelectedIndex(41);
        sel.ShowDropDown();
        ASSERT_NE(sel.GetItemPanel(), nullptr);
        sel.GetItemPanel()->SetItemIndex(41);
        sel.GetItemPanel()->OnSelect(sel.GetItemPanel());
        EXPECT_EQ(answer.requests, 1);
        // The dialog's colour, 0x123456, is 1193046 in the decimal strings recorded below.
        EXPECT_EQ(sel.GetSelectedColor(), 0x123456u);
    }
    {
        TColorAnswer cancel(false, 0);
        sel.GetItemPanel()->OnSelect(sel.GetItemPanel());
        EXPECT_EQ(cancel.requests, 1);
        EXPECT_EQ(sel.GetSelectedColor(), 0x123456u); // unchanged, still reported
    }
    // One entry per dialog request: the answered one and the cancelled one report the same colour.
    EXPECT_EQ(events, std::vector<std::string>({"color 1193046", "color 1193046"}));
    // With OnSelect assigned: no dialog; OnSelect then OnSelectColor, index 41 with its item.
    events.clear();
    sel.OnSelect = [&](TObject*, int index, TAdvSelectorItem* item) {
        events.push_back("select " + std::to_string(index) + (item ? " item" : ""));
    };
    // This answer stays installed to the end of the test, so any dialog request would be counted.
    TColorAnswer none(true, 0);
    sel.GetItemPanel()->OnSelect(sel.GetItemPanel());
    EXPECT_EQ(none.requests, 0);
    EXPECT_EQ(events, std::vector<std::string>({"select 41 item", "color 1193046"}));
    // "Automatic" selects black.
    events.clear();
    sel.GetItemPanel()->SetItemIndex(0);
    sel.GetItemPanel()->OnSelect(sel.GetItemPanel());
    EXPECT_EQ(sel.GetSelectedColor(), 0x000000u);
    EXPECT_EQ(events, std::vector<std::string>({"select 0 item", "color 0"}));
    sel.HideDropDown();
}

TEST(ColorSelector, BlackPreselectsAutomatic) {
    TAdvOfficeColorSelector sel(nullptr);
    // Showing the drop-down with black selected preselects Automatic both on the panel and in the
    // selector.
    sel.SetSelectedColor(clBlack);
    sel.ShowDropDown();
    ASSERT_NE(sel.GetItemPanel(), nullptr);
    EXPECT_EQ(sel.GetItemPanel()->GetItemIndex(), 0);
    EXPECT_EQ(sel.GetSelectedIndex(), 0);
    // The panel has the same size as the grid layout computed for the 42 tools above, 152 by 140.
    EXPECT_EQ(sel.GetItemPanel()->GetWidth(), 152);
    EXPECT_EQ(sel.GetItemPanel()->GetHeight(), 140);
    sel.HideDropDown();
}
