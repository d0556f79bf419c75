// The measurement window's profile update paints its chart once.
#include "Measure.h"

#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LineProfilePaint, OneUpdateIsOnePaint) {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    form->SetClientWidth(320);
    form->SetClientHeight(200);
    auto* chart = new TRChart(form.get());
    chart->SetParent(form.get());
    chart->SetBounds(0, 0, 300, 184);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return !chart->IsBusy(); }));
    int paints = 0;
    chart->OnScalesRendered = [&](TObject*, TCanvas*&, int, int) { ++paints; };
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(200, 40);
    for (int y = 0; y < 40; ++y) {
        auto* row = static_cast<BYTE*>(bitmap->ScanLine(y));
        for (int x = 0; x < 200; ++x)
            row[3 * x + 2] = static_cast<BYTE>(x);
    }
    ProfileRange.Reset();
    for (int i = 0; i < 3; ++i) {
        paints = 0;
        LineProfile(chart, bitmap.get(), 10, 20, 150 + i, 20);
        EXPECT_EQ(paints, 1) << i;
        EXPECT_FALSE(chart->Updating());
    }
    // The profile is on screen: the red line crosses the data area.
    std::unique_ptr<TBitmap> shot(chart->GrabImage());
    int red = 0;
    for (int y = 0; y < shot->GetHeight(); ++y)
        for (int x = 0; x < shot->GetWidth(); ++x)
            red += ColorToRGB(shot->GetCanvas()->GetPixel(x, y)) == 0x0000FF;
    EXPECT_GT(red, 100);
}

} // namespace
