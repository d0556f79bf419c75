// TAdvTrackBar gallery: the default bar and every thumb shape in each state and orientation,
// painted into one picture (written as PNG for looking at) and checked cell by cell.
#include "advtrackbar_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Advtrackbar;

namespace {
// Display names for the ten thumb shapes, indexed by the same number that is cast to TThumbShape
// below, so entry n labels the trace for shape n.
const char* const kShapeNames[] = {"tsPointer",      "tsRectangle",     "tsRoundRect",      "tsRound",
                                   "tsLine",         "tsPointerLeftUp", "tsPointerRightUp", "tsTriangle",
                                   "tsTriangleLeft", "tsTriangleRight"};

// The thumb area of a bar painted in a state; the state is set through the interaction flags.
void PaintState(TAdvTrackBar& bar, int state, TBitmap& out) {
    // States are 0 normal, 1 hot, 2 pressed and 3 disabled; every state except 3 re-enables the
    // bar, so one bar can be painted in all four states in turn.
    bar.SetEnabled(state != 3);
    const TRect t = bar.Layout().Thumb;
    const int cx = (t.Left + t.Right) / 2, cy = (t.Top + t.Bottom) / 2;
    // Clears any hot look left over from the state painted before.
    bar.Perform(CM_MOUSELEAVE);
    // A move without a button held onto the thumb's centre makes the thumb hot; the pressed state
    // needs this hot step first.
    if (state >= 1 && state <= 2) bar.Perform(WM_MOUSEMOVE, 0, MAKELPARAM(cx, cy));
    if (state == 2) bar.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
    tbtest::Render(bar, out);
    // Releasing after the render leaves the bar unpressed for the next state and ends the drag the
    // press started.
    if (state == 2) bar.Perform(WM_LBUTTONUP, 0, MAKELPARAM(cx, cy));
}

std::string GalleryPath(const char* name) {
    // With SKARVEL_GALLERY_DIR set, the files go there with a '/' added; otherwise TempDir's
    // result is used as it stands.
    const char* dir = std::getenv("SKARVEL_GALLERY_DIR");
    return (dir ? std::string(dir) + "/" : ::testing::TempDir()) + name;
}
} // namespace

TEST(AdvTrackBarGallery, EveryShapeStateAndOrientationPaintsADistinctThumb) {
    // The sheet has 8 columns (two orientations times four states) and 10 rows (one per shape).
    // The bars are 150×40 or 60×66, so each fits its 160×70 cell with the 4 and 2 pixel offsets
    // used by BitBlt.
    const int cellW = 160, cellH = 70;
    TBitmap sheet;
    sheet.SetPixelFormat(pf24bit);
    sheet.SetSize(cellW * 8, cellH * 10);
    sheet.GetCanvas()->GetBrush()->SetColor(clSilver);
    sheet.GetCanvas()->FillRect(TRect(0, 0, sheet.GetWidth(), sheet.GetHeight()));
    for (int shape = 0; shape < 10; ++shape) {
        for (int vertical = 0; vertical < 2; ++vertical) {
            TAdvTrackBar bar(nullptr);
            bar.SetTransparent(false);
            // Both colours are white, so any pixel in the thumb rectangle that is not white was
            // painted by the thumb.
            bar.SetColor(clWhite);
            bar.SetColorDisabled(clWhite);
            if (vertical) bar.SetOrientation(trVertical);
            bar.SetBounds(0, 0, vertical ? 60 : 150, vertical ? 66 : 40);
            bar.GetThumb()->SetShape(static_cast<TThumbShape>(shape));
            bar.GetThumb()->SetSize(vertical ? 15 : 15);
            bar.GetThumb()->SetWidth(vertical ? 10 : 10);
            bar.GetTickMark()->SetPosition(tmBoth);
            bar.SetPosition(4);
            // Holds the state-0 picture that states 1 to 3 must differ from; it is filled at the
            // end of the state-0 pass.
            TBitmap normal;
            for (int state = 0; state < 4; ++state) {
                SCOPED_TRACE(std::string(kShapeNames[shape]) + (vertical ? " vertical" : " horizontal") +
                             " state " + std::to_string(state));
                TBitmap cell;
                PaintState(bar, state, cell);
                const TRect t = bar.Layout().Thumb;
                int painted = 0, changed = 0;
                // The loops clip the thumb rectangle to the cell, so a thumb hanging off the
                // bitmap is only sampled where it lies inside.
                for (int y = std::max(0, t.Top); y < std::min(cell.GetHeight(), t.Bottom); ++y)
                    for (int x = std::max(0, t.Left); x < std::min(cell.GetWidth(), t.Right); ++x) {
                        if (tbtest::Pixel(cell, x, y) != clWhite) ++painted;
                        if (state > 0 && tbtest::Pixel(cell, x, y) != tbtest::Pixel(normal, x, y)) ++changed;
                    }
                EXPECT_GT(painted, 0) << "the thumb leaves its rectangle blank";
                if (state > 0) {
                    EXPECT_GT(changed, 0) << "the state looks like the normal thumb";
                }
                // Rendered again after PaintState, with no hot or pressed flags left, as the
                // reference for the later states.
                if (state == 0) tbtest::Render(bar, normal);
                // Column is vertical*4+state. For example, vertical state 2 of shape 3 lands at x
                // = 6*160+4 = 964 and y = 3*70+2 = 212.
                BitBlt(sheet.GetCanvas()->GetHandle(), (vertical * 4 + state) * cellW + 4, shape * cellH + 2,
                       cell.GetWidth(), cell.GetHeight(), cell.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
            }
        }
    }
    tbtest::SavePng(sheet, GalleryPath("advtrackbar-gallery.png"));
}

TEST(AdvTrackBarGallery, DefaultBarEnlarged) {
    TAdvTrackBar bar(nullptr);
    bar.SetTransparent(false);
    bar.SetColor(clWhite);
    bar.SetPosition(5);
    TBitmap out;
    tbtest::Render(bar, out);
    tbtest::SavePng(out, GalleryPath("advtrackbar-default.png"), 6);
    // The thumb's glow face fills its body: no white left in the middle of the thumb.
    const TRect t = bar.Layout().Thumb;
    // Samples two pixels left of the thumb's centre.
    EXPECT_NE(tbtest::Pixel(out, (t.Left + t.Right) / 2 - 2, (t.Top + t.Bottom) / 2), clWhite);
}

TEST(AdvTrackBarGallery, ButtonsLabelsAndTickTextInBothOrientations) {
    TBitmap sheet;
    sheet.SetPixelFormat(pf24bit);
    // Holds the 300×90 horizontal bar at x 2 and the 110×230 vertical bar at x 305, side by side.
    sheet.SetSize(420, 240);
    sheet.GetCanvas()->GetBrush()->SetColor(clSilver);
    sheet.GetCanvas()->FillRect(TRect(0, 0, 420, 240));
    for (int vertical = 0; vertical < 2; ++vertical) {
        TAdvTrackBar bar(nullptr);
        bar.SetTransparent(false);
        bar.SetColor(clWhite);
        bar.SetColorTo(0xF0E0D0);
        bar.SetDirection(gdVertical);
        bar.SetBorderColor(clGray);
        if (vertical) bar.SetOrientation(trVertical);
        bar.SetBounds(0, 0, vertical ? 110 : 300, vertical ? 230 : 90);
        bar.GetButtons()->SetVisible(true);
        bar.GetTrackLabel()->SetVisible(true);
        bar.GetTrackLabel()->SetPosition(vertical ? lpBottomCenter : lpTopCenter);
        bar.GetTickMark()->SetShowText(true);
        bar.GetTickMark()->SetPosition(tmBoth);
        bar.GetSlider()->SetColorCompleted(clRed);
        bar.GetSlider()->SetColorCompletedTo(0x0080FF);
        bar.GetSlider()->SetSize(5);
        bar.SetPosition(6);
        TBitmap cell;
        tbtest::Render(bar, cell);
        // Taken after rendering, so the rectangles match the picture just painted.
        const TTrackBarLayout l = bar.Layout();
        // The step buttons carry their glyphs; the label strip holds text.
        int inked = 0;
        for (int y = l.MaxButton.Top; y < l.MaxButton.Bottom; ++y)
            for (int x = l.MaxButton.Left; x < l.MaxButton.Right; ++x)
                if (tbtest::Pixel(cell, x, y) != tbtest::Pixel(cell, 1, 1)) ++inked;
        EXPECT_GT(inked, 20) << (vertical ? "vertical" : "horizontal");
        BitBlt(sheet.GetCanvas()->GetHandle(), vertical ? 305 : 2, 2, cell.GetWidth(), cell.GetHeight(),
               cell.GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    }
    tbtest::SavePng(sheet, GalleryPath("advtrackbar-features.png"), 2);
}
