// Drawing events that throw while a chart, a scale or a 3-D plot repaints at once: the caller
// goes on, the exception reaches the application's exception handling, the control paints again.
#include "charts/SDL_Scale.h"
#include "charts/SDL_plot3d.h"
#include "charts/SDL_rchart.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One captured report: the sender and the exception's text, copied into a std::string so it stays
// readable after the exception object is gone.
struct TReport {
    TObject* Sender;
    std::string Text;
};

// Collects what reaches the application's exception handling while alive.
class TReports {
public:
    // The handler captures this, so a TReports must stay at one address while alive; every report
    // lands in List in arrival order.
    TReports() {
        Application->OnException = [this](TObject* s, const std::exception& e) {
            List.push_back({s, e.what()});
        };
    }
    // Clearing the handler on destruction keeps a later exception from writing into a List that no
    // longer exists; the first test makes a fresh TReports on each row for this reason.
    ~TReports() { Application->OnException = nullptr; }
    // Pumps messages until at least one report has arrived and returns what PumpUntil reports; the
    // tests assert it is true before reading List.
    bool Wait() {
        return PumpUntil([this] { return !List.empty(); });
    }
    std::vector<TReport> List;
};

// form is declared before chart, so form.get() is already valid when the chart's initialiser runs;
// the chart sits at (10, 10) with 280 x 200 pixels on a borderless 300 x 220 form.
struct ShownChart {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TRChart* chart = new TRChart(form.get());
    // One switch arms both handlers: while true they count and then throw, once false they only
    // count.
    bool failing = true;
    int scalePaints = 0, dataPaints = 0;
    ShownChart() {
        form->SetBorderStyle(bsNone);
        form->SetClientWidth(300);
        form->SetClientHeight(220);
        chart->SetParent(form.get());
        chart->SetBounds(10, 10, 280, 200);
        form->Show();
        // The handlers are installed only after the first paint has finished, so neither counter
        // includes it and that paint never throws.
        EXPECT_TRUE(PumpUntil([&] { return !chart->IsBusy(); }));
        // Each handler counts before it throws, so a rise in either counter proves the event ran
        // even on a failing paint.
        chart->OnScalesRendered = [this](TObject*, TCanvas*&, int, int) {
            ++scalePaints;
            if (failing) throw std::runtime_error("scales event failed");
        };
        chart->OnDataRendered = [this](TObject*, TCanvas*&, int, int) {
            ++dataPaints;
            if (failing) throw std::runtime_error("data event failed");
        };
    }
};

struct TriggerRow {
    const char* Name;
    std::function<void(TRChart*, int)> Run;
};

// Each row triggers a repaint; k differs between the two runs so the second call sets a new value
// (SetRange's upper X is 11, then 12; the colour is clWhite for k = 1 and the other colour for k =
// 2).
const TriggerRow kTriggers[] = {
    {"SetRange", [](TRChart* c, int k) { c->SetRange(1, 0, 0, 10 + k, 10); }},
    {"RangeHigh of an axis", [](TRChart* c, int k) { c->GetScaleY(1)->SetRangeHigh(50 + k); }},
    {"Repaint", [](TRChart* c, int) { c->Repaint(); }},
    {"chart colour", [](TRChart* c, int k) { c->SetChartColor(k % 2 ? clWhite : 0xE0F0FF); }},
    {"ShowItems",
     [](TRChart* c, int k) {
         // Adds a MoveTo / LineTo pair so ShowItems has items to draw.
         c->MoveTo(0, k);
         c->LineTo(5, 5);
         c->ShowItems();
     }},
};

TEST(ChartPaintExceptions, SynchronousRepaintsDoNotThrowIntoTheCaller) {
    for (const TriggerRow& row : kTriggers) {
        SCOPED_TRACE(row.Name);
        TReports reports;
        ShownChart s;
        // The sum of both counters is the baseline, because a row may reach either event first.
        const int before = s.scalePaints + s.dataPaints;
        // The handler's throw must not leave the setter, Repaint or ShowItems.
        EXPECT_NO_THROW(row.Run(s.chart, 1));
        EXPECT_GT(s.scalePaints + s.dataPaints, before) << "the event ran";
        // The report must not arrive while the call is still running; it comes through the message
        // pump in Wait.
        EXPECT_TRUE(reports.List.empty()) << "reported inside the caller";
        ASSERT_TRUE(reports.Wait());
        // Exactly one report per triggering call, although both events are armed.
        ASSERT_EQ(reports.List.size(), 1u);
        EXPECT_EQ(reports.List[0].Sender, s.chart);
        // Either handler's text matches, since both messages end in "event failed".
        EXPECT_NE(reports.List[0].Text.find("event failed"), std::string::npos);
        // Nothing held back: the chart is neither busy nor updating, and paints again.
        EXPECT_FALSE(s.chart->IsBusy());
        EXPECT_FALSE(s.chart->Updating());
        // With the handlers disarmed, the second run with k = 2 checks that the chart still paints
        // and nothing stays blocked.
        s.failing = false;
        const int again = s.scalePaints + s.dataPaints;
        EXPECT_NO_THROW(row.Run(s.chart, 2));
        EXPECT_GT(s.scalePaints + s.dataPaints, again);
        // After one more pump the count is still 1: the successful paint adds no report and the
        // failed one is not reported twice.
        Application->ProcessMessages();
        EXPECT_EQ(reports.List.size(), 1u);
    }
}

// An update ended by a destructor while an exception is on its way: the held repaint runs, its
// event throws, and the program neither terminates nor loses the first exception.
TEST(ChartPaintExceptions, UpdateEndedInADestructorDuringAnException) {
    TReports reports;
    ShownChart s;
    // THeld's destructor calls EndUpdate during stack unwinding; if the held repaint's exception
    // left this implicitly noexcept destructor, std::terminate would end the program.
    struct THeld {
        TRChart* Chart;
        ~THeld() { Chart->EndUpdate(); }
    };
    try {
        // held is built before BeginUpdate, so its destructor runs on every path out of the block,
        // including the throw below.
        THeld held{s.chart};
        s.chart->BeginUpdate();
        // This change falls inside the update, so its repaint is held until EndUpdate.
        s.chart->SetRange(1, 0, 0, 20, 20);
        throw std::logic_error("update failed");
    } catch (const std::logic_error& e) {
        // What arrives here is the original logic_error, not the handler's runtime_error.
        EXPECT_STREQ(e.what(), "update failed");
    }
    EXPECT_FALSE(s.chart->Updating());
    // Because the scale paint counter rose, the held repaint ran inside the destructor.
    EXPECT_GE(s.scalePaints, 1) << "the held repaint ran";
    // The handler's exception is not lost: it reaches OnException after the catch.
    ASSERT_TRUE(reports.Wait());
    EXPECT_EQ(reports.List[0].Sender, s.chart);
}

TEST(ChartPaintExceptions, StandaloneScaleSetterDoesNotThrow) {
    TReports reports;
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 120);
    auto* scale = new TScale(&form);
    scale->SetParent(&form);
    scale->SetBounds(10, 10, 260, 60);
    form.Show();
    // A single pump lets the first paint happen before the handler exists, so paints counts only
    // the setter's repaints.
    Application->ProcessMessages();
    bool failing = true;
    int paints = 0;
    scale->OnBeforeScaleRendered = [&](TObject*, TCanvas*) {
        ++paints;
        if (failing) throw std::runtime_error("scale event failed");
    };
    // The setter's own repaint throws inside the handler, yet the call must return normally and
    // keep the new value.
    EXPECT_NO_THROW(scale->SetRangeHigh(500));
    EXPECT_GE(paints, 1);
    EXPECT_DOUBLE_EQ(scale->GetRangeHigh(), 500);
    ASSERT_TRUE(reports.Wait());
    EXPECT_EQ(reports.List[0].Sender, scale);
    // Only one handler is installed, so the report's text is compared exactly.
    EXPECT_EQ(reports.List[0].Text, "scale event failed");
    failing = false;
    const int before = paints;
    EXPECT_NO_THROW(scale->SetRangeHigh(600));
    EXPECT_GT(paints, before);
}

TEST(ChartPaintExceptions, PlotSetterDoesNotThrow) {
    TReports reports;
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 260);
    auto* plot = new TPlot3D(&form);
    plot->SetParent(&form);
    plot->SetBounds(10, 10, 260, 220);
    form.Show();
    Application->ProcessMessages();
    bool failing = true;
    int paints = 0;
    plot->OnDataRendered = [&](TObject*, TCanvas*&) {
        ++paints;
        if (failing) throw std::runtime_error("plot event failed");
    };
    // The 3-D plot follows the same pattern: a throwing OnDataRendered during the background
    // colour setter, then a second setter once the handler no longer throws.
    EXPECT_NO_THROW(plot->SetColorBakGnd(clYellow));
    EXPECT_GE(paints, 1);
    EXPECT_EQ(plot->GetColorBakGnd(), clYellow);
    ASSERT_TRUE(reports.Wait());
    EXPECT_EQ(reports.List[0].Sender, plot);
    failing = false;
    const int before = paints;
    EXPECT_NO_THROW(plot->SetColorBakGnd(clAqua));
    EXPECT_GT(paints, before);
}

} // namespace
