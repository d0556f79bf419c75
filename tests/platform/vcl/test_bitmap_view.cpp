// An image control shows its bitmap's memory upright, pixel for pixel: 24- and 32-bit bitmaps, odd
// widths (rows that end inside a padded word, or at the very end of the memory), enlarged by a whole
// factor, and partly scrolled out of view.
#include "common/BareForm.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The colour of pixel (x, y) of the test picture: every pixel differs from its neighbours.
TColor PictureColour(int x, int y) {
    return static_cast<TColor>(RGB((x ^ (7 * y)) & 0xFF, (5 * y + 1) & 0xFF, (17 * x + 3 * y) & 0xFF));
}

// A bitmap of the test picture, written straight into its rows.
std::unique_ptr<TBitmap> Picture(int w, int h, TPixelFormat format) {
    auto bmp = std::make_unique<TBitmap>();
    bmp->SetPixelFormat(format);
    bmp->SetSize(w, h);
    const int bytes = format == pf32bit ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<BYTE*>(bmp->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            const TColor c = PictureColour(x, y);
            row[x * bytes] = GetBValue(c);
            row[x * bytes + 1] = GetGValue(c);
            row[x * bytes + 2] = GetRValue(c);
            if (bytes == 4) row[x * bytes + 3] = 0; // not alpha: the picture is opaque
        }
    }
    return bmp;
}

// Counts the pixels of the shot that differ from the picture, from (left, top) of the picture on,
// enlarged by factor; the first difference goes into first.
int Differences(TBitmap& shot, int w, int h, int factor, int left, int top, std::string& first) {
    int differing = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x) {
            const int px = (x + left) / factor, py = (y + top) / factor;
            if (px >= w || py >= h) continue;
            const TColor got = ColorToRGB(shot.GetCanvas()->GetPixel(x, y));
            if (got != PictureColour(px, py) && differing++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    return differing;
}

struct TCase {
    const char* Name;
    int W, H;
    TPixelFormat Format;
    int Factor;
};

} // namespace

TEST(BitmapView, ImageShowsEveryPixelOfItsBitmapUpright) {
    const TCase cases[] = {
        {"24-bit, row ends inside a padded word", 37, 23, pf24bit, 1},
        {"24-bit, rows without padding", 36, 21, pf24bit, 1},
        {"32-bit", 37, 23, pf32bit, 1},
        {"24-bit enlarged three times", 13, 9, pf24bit, 3},
        {"32-bit enlarged twice", 15, 11, pf32bit, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = MakeForm(200, 120);
        auto* image = new TImage(form.get());
        image->SetParent(form.get());
        image->SetBounds(0, 0, c.W * c.Factor, c.H * c.Factor);
        image->SetStretch(c.Factor != 1);
        auto bmp = Picture(c.W, c.H, c.Format);
        image->GetPicture()->SetBitmap(bmp.get());
        form->Show();
        std::unique_ptr<TBitmap> shot(image->GrabImage());
        ASSERT_EQ(shot->GetWidth(), c.W * c.Factor);
        std::string first;
        EXPECT_EQ(Differences(*shot, c.W, c.H, c.Factor, 0, 0, first), 0) << "first at " << first;
    }
}

TEST(BitmapView, ImageScrolledPartlyOutOfViewShowsTheRightPart) {
    auto form = MakeForm(300, 200);
    auto* box = new TScrollBox(form.get());
    box->SetParent(form.get());
    box->SetBorderStyle(bsNone);
    box->SetBounds(0, 0, 120, 90);
    auto* image = new TImage(form.get());
    image->SetParent(box);
    image->SetBounds(0, 0, 301, 203);
    auto bmp = Picture(301, 203, pf24bit);
    image->GetPicture()->SetBitmap(bmp.get());
    form->Show();
    box->GetHorzScrollBar()->SetPosition(151);
    box->GetVertScrollBar()->SetPosition(77);
    const int left = -image->GetLeft(), top = -image->GetTop();
    ASSERT_GT(left, 0);
    ASSERT_GT(top, 0);
    std::unique_ptr<TBitmap> shot(box->GrabImage());
    const int visibleW = std::min(shot->GetWidth(), box->GetClientWidth());
    const int visibleH = std::min(shot->GetHeight(), box->GetClientHeight());
    TBitmap client;
    client.SetPixelFormat(pf24bit);
    client.SetSize(visibleW, visibleH);
    client.GetCanvas()->CopyRect(TRect(0, 0, visibleW, visibleH), shot->GetCanvas(),
                                 TRect(0, 0, visibleW, visibleH));
    std::string first;
    EXPECT_EQ(Differences(client, 301, 203, 1, left, top, first), 0) << "first at " << first;
}
