// Charts freed by their own handlers while they paint or follow the mouse: each event, each way of
// freeing, leaves nothing that touches the chart or its form afterwards.
#include "charts/SDL_Scale.h"
#include "charts/SDL_plot3d.h"
#include "charts/SDL_rchart.h"

#include "common/FreedInHandler.h"

#include <gtest/gtest.h>

namespace {

// Repaints once the chart's first paint has let it settle.
void Repaint(TRChart* c, TFreeStage& stage) {
    EXPECT_TRUE(PumpUntil([&] { return stage.ControlGone() || !c->IsBusy(); }));
    if (!stage.ControlGone()) c->Repaint();
}

// Leaves the paint to the window system: the handler runs inside the toolkit's paint event.
template <class C> void PaintLater(C* c, TFreeStage& stage) {
    c->Invalidate();
    stage.WaitControlGone();
}

template <class C> void MoveOver(C* c, TFreeStage&) {
    c->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(150, 30));
}

} // namespace

TEST(FreedInHandler, Charts) {
    const auto chart = Made<TRChart>(10, 10, 300, 200);
    const auto scalesRendered = Freeing<TRChart>(&TRChart::OnScalesRendered);
    const std::vector<TFreedRow<TRChart>> rows = {
        {"TRChart.OnScalesRendered, a repaint", chart, scalesRendered, Repaint},
        {"TRChart.OnScalesRendered, a paint event", chart, scalesRendered, PaintLater<TRChart>},
        {"TRChart.OnBeforeRenderData, a repaint", chart, Freeing<TRChart>(&TRChart::OnBeforeRenderData),
         Repaint},
        {"TRChart.OnScaleTickDrawn, a repaint", chart, Freeing<TRChart>(&TRChart::OnScaleTickDrawn), Repaint},
        {"TRChart.OnMouseMove, a move", chart, Freeing<TRChart>(&TRChart::OnMouseMove), MoveOver<TRChart>},
    };
    RunFreedRows(rows);
}

TEST(FreedInHandler, PlotsAndScales) {
    const auto plot = Made<TPlot3D>(10, 10, 300, 200, [](TPlot3D* p) { p->GetGridMatrix()->Resize(4, 4); });
    RunFreedRows(std::vector<TFreedRow<TPlot3D>>{
        {"TPlot3D.OnDataRendered, a paint event", plot, Freeing<TPlot3D>(&TPlot3D::OnDataRendered),
         PaintLater<TPlot3D>},
        {"TPlot3D.OnMouseMoveOverPlot, a move", plot, Freeing<TPlot3D>(&TPlot3D::OnMouseMoveOverPlot),
         MoveOver<TPlot3D>},
    });
    RunFreedRows(std::vector<TFreedRow<TScale>>{
        {"TScale.OnAfterScaleRendered, a paint event", Made<TScale>(10, 10, 300, 60),
         Freeing<TScale>(&TScale::OnAfterScaleRendered), PaintLater<TScale>},
    });
}
