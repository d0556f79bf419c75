// A custom control as wide as a coordinate can be paints the part of it that can be seen, in its
// own client coordinates, into a backing bitmap no larger than that part; a control partly outside
// its parent shows the same pixels as when all of it is inside.
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Paints bands measured from both ends of its client area: red for x < 40, blue from 40 on,
// green in the last 60 columns, a black line along row 5 and a yellow pixel at (45, 12).
class TBands : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int Paints = 0;
    TSize Backing() const { return TSize(backing_->GetWidth(), backing_->GetHeight()); }

protected:
    void Paint() override {
        ++Paints;
        TCanvas* c = GetCanvas();
        const int w = GetClientWidth(), h = GetClientHeight();
        c->GetBrush()->SetColor(clRed);
        c->FillRect(TRect(0, 0, 40, h));
        c->GetBrush()->SetColor(clBlue);
        c->FillRect(TRect(40, 0, w - 60, h));
        c->GetBrush()->SetColor(clLime);
        c->FillRect(TRect(w - 60, 0, w, h));
        c->GetPen()->SetColor(clBlack);
        c->MoveTo(0, 5);
        c->LineTo(w, 5);
        c->SetPixel(45, 12, clYellow);
    }
};

TColor At(const TBitmap& b, int x, int y) {
    const auto* p = static_cast<const BYTE*>(b.ScanLine(y)) + 3 * x;
    return static_cast<TColor>(RGB(p[2], p[1], p[0]));
}

struct TFormWithBands {
    TForm Form{nullptr};
    TBands* Bands;
    TFormWithBands(int left, int width) {
        Form.SetClientWidth(200);
        Form.SetClientHeight(60);
        Form.SetColor(clWhite);
        Bands = new TBands(&Form);
        Bands->SetParent(&Form);
        Bands->SetBounds(left, 10, width, 30);
    }
    std::unique_ptr<TBitmap> Grab() { return std::unique_ptr<TBitmap>(Form.GrabImage()); }
};

} // namespace

TEST(HugeControlPaint, TheVisiblePartOfTheWidestControlPaints) {
    TFormWithBands f(10, CoordinateLimit);
    ASSERT_EQ(f.Bands->GetWidth(), CoordinateLimit);
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot = f.Grab());
    EXPECT_GT(f.Bands->Paints, 0);
    EXPECT_LE(f.Bands->Backing().cx, 200) << "the backing holds only what the form shows";
    EXPECT_EQ(At(*shot, 10 + 20, 10 + 15), clRed);
    EXPECT_EQ(At(*shot, 10 + 100, 10 + 15), clBlue);
    EXPECT_EQ(At(*shot, 10 + 45, 10 + 12), clYellow);
    EXPECT_EQ(At(*shot, 199, 10 + 5), clBlack) << "the line runs to the form's edge";
    EXPECT_EQ(At(*shot, 5, 10 + 15), clWhite) << "left of the control";
    EXPECT_EQ(At(*shot, 100, 41), clWhite) << "below the control";
}

TEST(HugeControlPaint, ItsFarEndPaintsInItsOwnCoordinates) {
    // Moved left so that only its last 150 columns lie inside the form.
    TFormWithBands f(150 - CoordinateLimit, CoordinateLimit);
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot = f.Grab());
    EXPECT_LE(f.Bands->Backing().cx, 200);
    EXPECT_EQ(At(*shot, 50, 10 + 15), clBlue);
    EXPECT_EQ(At(*shot, 95, 10 + 15), clLime) << "the last 60 columns";
    EXPECT_EQ(At(*shot, 149, 10 + 15), clLime);
    EXPECT_EQ(At(*shot, 150, 10 + 15), clWhite) << "past the control's right edge";
    EXPECT_EQ(At(*shot, 0, 10 + 5), clBlack);
}

TEST(HugeControlPaint, APartlyHiddenControlShowsTheSamePixels) {
    // Inside: the whole control at x 10..179; hidden: moved so its first 70 columns are left of the form.
    TFormWithBands inside(10, 170), hidden(-60, 170);
    std::unique_ptr<TBitmap> a = inside.Grab(), b = hidden.Grab();
    EXPECT_EQ(inside.Bands->Backing().cx, 170) << "a control in full view keeps a backing of its size";
    EXPECT_EQ(hidden.Bands->Backing().cx, 110);
    int differ = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 0; x < 110; ++x)
            differ += At(*b, x, y) != At(*a, x + 70, y);
    EXPECT_EQ(differ, 0);
    // Moved back into view: the whole picture again.
    hidden.Bands->SetLeft(10);
    std::unique_ptr<TBitmap> c = hidden.Grab();
    differ = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            differ += At(*c, x, y) != At(*a, x, y);
    EXPECT_EQ(differ, 0);
}
