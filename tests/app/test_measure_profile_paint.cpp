// The measurement window's profile update paints its chart once, and a failed update holds back
// no later paint.
#include "Measure.h"

#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A picture whose reading fails while Failing is set (part-way through the update: after the
// chart's items were cleared).
class TFailingBitmap : public TBitmap {
public:
    bool Failing = false;
    int GetWidth() const override {
        if (Failing) throw Exception("The picture cannot be read");
        return TBitmap::GetWidth();
    }
};

// A shown chart that counts its paints, and a 200 × 40 picture whose red rises along x.
struct LineProfilePaint : testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TRChart* chart = new TRChart(form.get());
    TFailingBitmap bitmap;
    int paints = 0;
    void SetUp() override {
        form->SetClientWidth(320);
        form->SetClientHeight(200);
        chart->SetParent(form.get());
        chart->SetBounds(0, 0, 300, 184);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return !chart->IsBusy(); }));
        chart->OnScalesRendered = [&](TObject*, TCanvas*&, int, int) { ++paints; };
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(200, 40);
        for (int y = 0; y < 40; ++y) {
            auto* row = static_cast<BYTE*>(bitmap.ScanLine(y));
            for (int x = 0; x < 200; ++x)
                row[3 * x + 2] = static_cast<BYTE>(x);
        }
        ProfileRange.Reset();
    }
    // Red pixels of the chart on screen: the profile's line crosses the data area.
    int RedOnScreen() {
        std::unique_ptr<TBitmap> shot(chart->GrabImage());
        int red = 0;
        for (int y = 0; y < shot->GetHeight(); ++y)
            for (int x = 0; x < shot->GetWidth(); ++x)
                red += ColorToRGB(shot->GetCanvas()->GetPixel(x, y)) == 0x0000FF;
        return red;
    }
};

TEST_F(LineProfilePaint, OneUpdateIsOnePaint) {
    for (int i = 0; i < 3; ++i) {
        paints = 0;
        LineProfile(chart, &bitmap, 10, 20, 150 + i, 20);
        EXPECT_EQ(paints, 1) << i;
        EXPECT_FALSE(chart->Updating());
    }
    EXPECT_GT(RedOnScreen(), 100);
}

TEST_F(LineProfilePaint, FailedUpdateHoldsBackNoLaterPaint) {
    bitmap.Failing = true;
    EXPECT_THROW(LineProfile(chart, &bitmap, 10, 20, 150, 20), Exception);
    EXPECT_FALSE(chart->Updating());
    bitmap.Failing = false;
    for (int i = 0; i < 2; ++i) {
        paints = 0;
        LineProfile(chart, &bitmap, 10, 20, 150 + i, 20);
        EXPECT_EQ(paints, 1) << i;
        EXPECT_FALSE(chart->Updating());
    }
    EXPECT_GT(RedOnScreen(), 100);
}

} // namespace
