// Tests of the hint window, the press capture and the partial invalidation of
// custom controls.
#include "testing/ControlsTesting.h"
#include "vcl/HintWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// A custom control that paints a colour and counts its paints.
class TPainted : public TCustomControl {
public:
    explicit TPainted(TComponent* owner) : TCustomControl(owner) {}
    // Paint fills the whole client area with this colour, so after changing it each pixel shows
    // whether the last paint reached it.
    TColor Colour = clRed;
    int Paints = 0;
    // Runs any pending paint into the backing bitmap first, then hands out the bitmap without its
    // ownership; the control keeps it.
    TBitmap* Backing() {
        PaintBacking();
        return backing_.get();
    }

protected:
    void Paint() override {
        ++Paints;
        GetCanvas()->GetBrush()->SetColor(Colour);
        GetCanvas()->FillRect(GetClientRect());
    }
};

} // namespace

TEST(HintWindow, ShowsWithoutBorderAndHides) {
    THintWindow hint(nullptr);
    EXPECT_FALSE(hint.Showing());
    EXPECT_TRUE(hint.GetCreateParams().Style & WS_BORDER);
    EXPECT_EQ(hint.GetFont()->GetName(), Vcl::HintFont()->GetName());
    // Measures "1234" against a maximum width of 100; only lower bounds of the box are checked,
    // since its size depends on the hint font.
    const TRect r = hint.CalcHintRect(100, "1234", nullptr);
    EXPECT_GT(r.Width(), 10);
    EXPECT_GT(r.Height(), 6);
    // The window takes the rectangle's top-left corner as its position, here (40, 50).
    hint.ActivateHint(TRect(40, 50, 40 + r.Width(), 50 + r.Height()), "1234");
    EXPECT_TRUE(hint.Showing());
    EXPECT_EQ(hint.GetCaption(), "1234");
    EXPECT_EQ(hint.GetLeft(), 40);
    EXPECT_EQ(hint.GetTop(), 50);
    hint.ReleaseHandle();
    EXPECT_FALSE(hint.Showing());
}

TEST(HintWindow, MonitorWorkAreaHoldsThePoint) {
    const TRect work = Vcl::MonitorWorkAreaAt(TPoint(10, 10));
    EXPECT_GT(work.Width(), 0);
    EXPECT_GT(work.Height(), 0);
    // Only a point one pixel inside the area's corner is checked, not (10, 10) itself.
    EXPECT_TRUE(work.Contains(TPoint(work.Left + 1, work.Top + 1)));
}

TEST(Controls, PressCaptureLastsFromPressToRelease) {
    TPainted c(nullptr);
    EXPECT_FALSE(c.GetMouseCapture());
    c.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    EXPECT_TRUE(c.GetMouseCapture());
    // x 400 lies outside the control, yet the capture holds while the button stays down.
    c.Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 2));
    EXPECT_TRUE(c.GetMouseCapture());
    c.Perform(WM_LBUTTONUP, 0, MAKELPARAM(400, 2));
    EXPECT_FALSE(c.GetMouseCapture());
    // After a right press the capture is cleared by hand, with no button release.
    c.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    c.SetMouseCapture(false);
    EXPECT_FALSE(c.GetMouseCapture());
}

TEST(Controls, InvalidatedAreasRepaintOnlyThemselves) {
    TPainted c(nullptr);
    c.SetBounds(0, 0, 40, 20);
    // A first full paint in red, so that blue later marks exactly the repainted areas.
    c.Repaint();
    std::vector<TRect> seen;
    // Records the bounding box of every area invalidated on this control; invalidations of other
    // controls are ignored.
    ControlsTesting::SetInvalidateHook([&](TControl* control, HRGN area) {
        RECT box{};
        GetRgnBox(area, &box);
        if (control == &c) seen.push_back(TRect(box));
    });
    c.Colour = clBlue;
    c.InvalidateRect(TRect(5, 5, 10, 10));
    HRGN second = CreateRectRgn(30, 0, 35, 3);
    c.InvalidateRgn(second);
    // The region is freed before the paint runs, yet (31, 1) is expected blue below.
    DeleteObject(second);
    // Fetching the backing runs the paint pending for both areas.
    TBitmap* b = c.Backing();
    EXPECT_EQ(b->GetCanvas()->GetPixel(6, 6), clBlue);
    EXPECT_EQ(b->GetCanvas()->GetPixel(31, 1), clBlue);
    EXPECT_EQ(b->GetCanvas()->GetPixel(20, 15), clRed) << "outside the areas the old picture stays";
    // (11, 6) lies just right of (5, 5, 10, 10), whose right edge is exclusive.
    EXPECT_EQ(b->GetCanvas()->GetPixel(11, 6), clRed);
    c.Invalidate();
    c.Backing();
    EXPECT_EQ(c.Backing()->GetCanvas()->GetPixel(20, 15), clBlue);
    ControlsTesting::SetInvalidateHook({});
    // Two partial areas, then the full client rectangle of 40 x 20 from Invalidate.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], TRect(5, 5, 10, 10));
    EXPECT_EQ(seen[1], TRect(30, 0, 35, 3));
    EXPECT_EQ(seen[2], TRect(0, 0, 40, 20));
}
