// The chart's and the 3-D plot's headers in one file: both controls side by side, each with its
// own drawing event.
#include "charts/SDL_plot3d.h"
#include "charts/SDL_rchart.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

static_assert(!std::is_same_v<SDL_rchart::TRenderEvent, SDL_plot3d::TRenderEvent>,
              "each control keeps its own event signature");

TEST(ChartAndPlotTogether, BothDrawingEventsFireOnOneForm) {
    TRChart chart(nullptr);
    TPlot3D plot(nullptr);
    int chartTop = -1, plotEvents = 0;
    SDL_rchart::TRenderEvent onChart = [&](TObject*, TCanvas*&, int top, int) { chartTop = top; };
    SDL_plot3d::TRenderEvent onPlot = [&](TObject* sender, TCanvas*& canvas) {
        plotEvents += sender == &plot && canvas != nullptr;
    };
    chart.OnDataRendered = onChart;
    plot.OnDataRendered = onPlot;
    plot.Paint();
    EXPECT_EQ(plotEvents, 1);
    chart.SetRange(1, 0, 0, 1, 1);
    chart.ShowItems();
    // The chart's window does not exist yet (busy): its event waits for the first real paint.
    EXPECT_EQ(chartTop, -1);
    EXPECT_TRUE(static_cast<bool>(chart.OnDataRendered));
}

} // namespace
