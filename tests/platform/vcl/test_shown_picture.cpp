// FitShownPicture: a control's picture of its shown area is a 24-bit bitmap of that area's size,
// replaced only when the size changes, kept when a replacement cannot be made, and drawn on in
// client coordinates.
#include "common/PartlyShown.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using partly::PixelAt;

struct TFitStep {
    const char* Name;
    TRect Area;
    bool Fresh; // a new bitmap in place of the one before
};

// Applied one after another to the same picture, starting from none.
const TFitStep Steps[] = {
    {"FromNone", TRect(100, 200, 140, 230), true},   {"SameSizeElsewhere", TRect(-5, -7, 35, 23), false},
    {"SameSizeAgain", TRect(-5, -7, 35, 23), false}, {"Wider", TRect(0, 0, 64, 30), true},
    {"Taller", TRect(10, 20, 74, 70), true},         {"OnePixel", TRect(3, 4, 4, 5), true},
};

} // namespace

TEST(ShownPicture, FitsTheAreaAndTakesClientCoordinates) {
    std::unique_ptr<TBitmap> picture;
    for (const TFitStep& s : Steps) {
        SCOPED_TRACE(s.Name);
        const TBitmap* before = picture.get();
        EXPECT_EQ(FitShownPicture(picture, s.Area), s.Fresh);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture.get() != before, s.Fresh);
        EXPECT_EQ(picture->GetPixelFormat(), pf24bit);
        ASSERT_EQ(picture->GetWidth(), s.Area.Width());
        ASSERT_EQ(picture->GetHeight(), s.Area.Height());
        TCanvas* c = picture->GetCanvas();
        c->GetBrush()->SetColor(clWhite);
        c->FillRect(s.Area);
        c->SetPixel(s.Area.Right - 1, s.Area.Bottom - 1, clBlue);
        c->SetPixel(s.Area.Left, s.Area.Top, clRed);
        EXPECT_EQ(PixelAt(*picture, 0, 0), clRed) << "the area's top-left corner";
        const TColor last = s.Area.Width() * s.Area.Height() > 1 ? clBlue : clRed;
        EXPECT_EQ(PixelAt(*picture, s.Area.Width() - 1, s.Area.Height() - 1), last)
            << "the area's bottom-right corner";
        if (s.Area.Width() > 2) {
            EXPECT_EQ(PixelAt(*picture, 1, s.Area.Height() - 1), clWhite) << "the fill covers the area";
        }
    }
}

TEST(ShownPicture, APictureThatCannotBeMadeLeavesTheOldOne) {
    std::unique_ptr<TBitmap> picture;
    FitShownPicture(picture, TRect(0, 0, 64, 48));
    const TBitmap* before = picture.get();
    // 2^29 pixels: more than a bitmap may hold.
    EXPECT_THROW(FitShownPicture(picture, TRect(0, 0, 1 << 15, 1 << 14)), EInvalidGraphic);
    EXPECT_EQ(picture.get(), before);
    EXPECT_EQ(picture->GetWidth(), 64);
    EXPECT_EQ(picture->GetHeight(), 48);
}
