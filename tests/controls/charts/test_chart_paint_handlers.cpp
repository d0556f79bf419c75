// Render handlers that change the chart's geometry while it paints: the paint runs to its end and
// is followed by one more paint at most, whether it was asked for at once or by a paint event.
#include "chart_form.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TPaints {
    int Scales = 0, Data = 0;
};

struct THandlerRow {
    const char* Name;
    // Installs a handler that changes the geometry on every call.
    std::function<void(TRChart*, TPaints&)> Install;
    // Checks that the chart took what the last call set.
    std::function<void(TRChart*, const TPaints&)> Check;
};

const THandlerRow kRows[] = {
    {"margin in OnScalesRendered",
     [](TRChart* c, TPaints& n) {
         c->OnScalesRendered = [c, &n](TObject*, TCanvas*&, int, int) {
             ++n.Scales;
             c->SetMarginLeft(30 + n.Scales);
         };
         c->OnDataRendered = [&n](TObject*, TCanvas*&, int, int) { ++n.Data; };
     },
     [](TRChart* c, const TPaints& n) { EXPECT_EQ(c->GetMarginLeft(), 30 + n.Scales); }},
    {"bounds in OnDataRendered",
     [](TRChart* c, TPaints& n) {
         c->OnScalesRendered = [&n](TObject*, TCanvas*&, int, int) { ++n.Scales; };
         c->OnDataRendered = [c, &n](TObject*, TCanvas*&, int, int) {
             ++n.Data;
             c->SetBounds(10, 10, 250 + n.Data, 180 + n.Data);
         };
     },
     [](TRChart* c, const TPaints& n) {
         EXPECT_EQ(c->GetWidth(), 250 + n.Data);
         EXPECT_EQ(c->GetHeight(), 180 + n.Data);
     }},
};

struct TTrigger {
    const char* Name;
    std::function<void(TShownChart&, const TPaints&)> Run;
};

const TTrigger kTriggers[] = {
    {"Repaint", [](TShownChart& s, const TPaints&) { s.chart->Repaint(); }},
    {"paint event",
     [](TShownChart& s, const TPaints& n) {
         s.chart->Invalidate();
         EXPECT_TRUE(PumpUntil([&] { return n.Data > 0; }));
     }},
};

} // namespace

TEST(ChartPaintHandlers, GeometryChangedDuringPaintGivesOneMorePaintAtMost) {
    for (const THandlerRow& row : kRows)
        for (const TTrigger& trigger : kTriggers) {
            SCOPED_TRACE(std::string(row.Name) + ", " + trigger.Name);
            TShownChart s(280, 200);
            TPaints n;
            row.Install(s.chart, n);
            trigger.Run(s, n);
            // Whatever the paints left scheduled runs now.
            for (int i = 0; i < 5; ++i)
                Application->ProcessMessages();
            EXPECT_GE(n.Scales, 1);
            EXPECT_LE(n.Scales, 2) << "one further paint at most";
            EXPECT_EQ(n.Data, n.Scales) << "every paint ran to its end";
            row.Check(s.chart, n);
        }
}
