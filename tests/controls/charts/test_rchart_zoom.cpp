// A chart zoomed far into its data: segments running thousands of pixels beyond the data area
// still cross it where they should.
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

TEST(ChartDeepZoom, SteepSegmentsCrossTheDataAreaAtTheirWorldPositions) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetClientWidth(420);
    form->SetClientHeight(220);
    auto* c = new TRChart(form.get());
    c->SetParent(form.get());
    c->SetBounds(10, 10, 400, 200);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return !c->IsBusy(); }));
    // A zigzag between 28 and 228 every 100 samples, seen through a Y window 1000 times narrower
    // than its height, round 128.
    c->ClearItems();
    c->SetDataColor(clBlue);
    c->MoveTo(0, 28);
    for (int i = 1; i <= 3000; ++i)
        c->LineTo(i, (i / 100) % 2 ? 228 - (i % 100) * 2 : 28 + (i % 100) * 2);
    c->SetRange(1, 0, 128 - 0.1, 3000, 128 + 0.1);
    c->ShowItems();
    if (const char* dir = std::getenv("SKARVEL_CHART_PNG")) {
        std::unique_ptr<TBitmap> img(c->GrabImage());
        img->SaveToFile(AnsiString(dir) + "/zoomed.bmp");
    }
    TBitmap* data = c->DataImage();
    auto blueIn = [&](int x) {
        int n = 0;
        for (int y = 1; y < data->GetHeight() - 1; ++y)
            n += ColorToRGB(data->GetCanvas()->GetPixel(x, y)) == 0xFF0000;
        return n;
    };
    // Each ramp passes 128 at its middle (i = 50, 150, ...): a nearly vertical line there, and
    // nothing of the data colour half-way between two crossings.
    int crossings = 0;
    for (int k = 0; k < 30; ++k) {
        const int x =
            static_cast<int>(std::nearbyint(c->WorldToPixelX(1, 50 + 100 * k))) - c->GetMarginLeft();
        int near = 0;
        for (int dx = -1; dx <= 1; ++dx)
            near += blueIn(x + dx);
        crossings += near >= data->GetHeight() - 4;
        const int between =
            static_cast<int>(std::nearbyint(c->WorldToPixelX(1, 100 + 100 * k))) - c->GetMarginLeft();
        if (k < 29) {
            EXPECT_EQ(blueIn(between), 0) << "between crossings " << k;
        }
    }
    EXPECT_EQ(crossings, 30);
}

} // namespace
