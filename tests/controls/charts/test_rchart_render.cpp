// TRChart rendering: pixels of bars, background, shadow, rubber band and cross-hairs, offscreen.
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// A form with one chart, shown so the chart's window exists and its busy flag drops.
struct ChartForm {
    std::unique_ptr<TForm> form;
    TRChart* chart = nullptr;

    explicit ChartForm(int w = 285, int h = 200) {
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetClientWidth(w + 20);
        form->SetClientHeight(h + 20);
        chart = new TRChart(form.get());
        chart->SetParent(form.get());
        chart->SetBounds(10, 10, w, h);
        form->Show();
        EXPECT_TRUE(PumpUntil([&] { return !chart->IsBusy(); }));
    }
    TColor Pixel(int x, int y) { return ColorToRGB(chart->GetCanvas()->GetPixel(x, y)); }
    // Saves the control's picture for a look when SKARVEL_CHART_PNG names a folder.
    void Save(const char* name) {
        const char* dir = std::getenv("SKARVEL_CHART_PNG");
        if (!dir) return;
        std::unique_ptr<TBitmap> img(chart->GrabImage());
        img->SaveToFile(AnsiString(dir) + "/" + name + ".bmp");
    }
};

int Px(TRChart* c, double x) {
    return static_cast<int>(std::nearbyint(c->WorldToPixelX(1, x)));
}
int Py(TRChart* c, double y) {
    return static_cast<int>(std::nearbyint(c->WorldToPixelY(1, y)));
}

TEST(RChartRender, HistogramLikeChart) {
    ChartForm f;
    TRChart* c = f.chart;
    c->SetWindColor(0xE0E0E0);
    c->ClearItems();
    c->SetDataColor(clRed);
    for (int level = 0; level < 256; ++level) {
        c->MoveTo(level, 0);
        c->LineTo(level, 1000 * std::exp(-(level - 100) * (level - 100) / 800.0));
    }
    c->SetRange(1, -1, 0, 258, 1100);
    c->ShowItems();
    f.Save("histogram");
    // The bar at level 100 runs from y(0) up to just below y(1000).
    EXPECT_EQ(f.Pixel(Px(c, 100), Py(c, 0)), clRed);
    EXPECT_EQ(f.Pixel(Px(c, 100), Py(c, 900)), clRed);
    EXPECT_EQ(f.Pixel(Px(c, 100), Py(c, 1050)), clWhite);
}

TEST(RChartRender, ProfileLikeChart) {
    ChartForm f(300, 180);
    TRChart* c = f.chart;
    c->ClearItems();
    c->SetDataColor(clBlue);
    c->MoveTo(0, 128);
    for (int i = 1; i < 300; ++i)
        c->LineTo(i, 128 + 100 * std::sin(i / 20.0));
    c->GetScaleX(1)->SetRangeLow(0);
    c->GetScaleX(1)->SetRangeHigh(300);
    c->GetScaleY(1)->SetRangeLow(0);
    c->GetScaleY(1)->SetRangeHigh(255);
    c->ShowItems();
    f.Save("profile");
    EXPECT_EQ(f.Pixel(Px(c, 0), Py(c, 128)), clBlue);
}

} // namespace
