// Chart controls under extreme integers from a form description: every integer property (margins,
// rims, scale settings), at the ends of its type and of the coordinate bound, lays out and paints.
#include "charts/SDL_rchart.h"
#include "charts/SDL_rchart.h"
#include "chart_form.h"
#include "common/ExtremeProps.h"
#include "vcl/FormReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ChartExtremeProperties : public ::testing::TestWithParam<const char*> {};

TEST_P(ChartExtremeProperties, LayOutAndPaint) {
    ExtremeProps::Sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartExtremeProperties,
                         ::testing::Values("TRChart", "TScale", "TGradFill", "TPlot3D"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return AnsiString(info.param);
                         });

// Margins and scale positions that a description gives beyond what the chart can lay out are
// bounded on reading, and the chart still paints at a sensible size.
TEST(ChartExtremeValues, MarginsAndScalePositionsAreBounded) {
    struct TCase {
        const char* name;
        const char* props;
        std::function<int(TRChart*)> read;
        int expected;
    };
    const TCase cases[] = {
        {"left margin at int's end", "MarginLeft = 2147483647", [](TRChart* c) { return c->GetMarginLeft(); },
         65535},
        {"negative top margin", "MarginTop = -2147483648", [](TRChart* c) { return c->GetMarginTop(); }, 0},
        {"scale position", "Scale1X.ScalePos = 2147483647",
         [](TRChart* c) { return c->ScaleX(1)->GetScalePos(); }, CoordinateLimit},
        {"negative scale position", "Scale1Y.ScalePos = -2147483648",
         [](TRChart* c) { return c->ScaleY(1)->GetScalePos(); }, -CoordinateLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm form(nullptr);
        const AnsiString text =
            "object Form1: TForm\n  object Chart: TRChart\n    " + AnsiString(c.props) + "\n  end\nend\n";
        ASSERT_NO_THROW(ReadFormDescription(&form, text, "Chart.form"));
        auto* chart = static_cast<TRChart*>(form.FindComponent("Chart"));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(c.read(chart), c.expected);
    }
}

namespace {
// Collects what escapes paints and handlers while it lives.
struct TEscapes {
    std::vector<std::string> Seen;
    TEscapes() {
        Application->OnException = [this](TObject*, const std::exception& e) { Seen.push_back(e.what()); };
    }
    ~TEscapes() { Application->OnException = nullptr; }
};
TColor At(TBitmap& b, int x, int y) {
    return b.GetCanvas()->GetPixel(x, y);
}
} // namespace

// The largest margins raise the chart far beyond its form by the minimum-size rule: it still
// resizes and paints, its pictures hold only what the form shows, and margins set back take effect.
TEST(ChartExtremeValues, LargestMarginsThenResizeAndBack) {
    TEscapes escapes;
    TShownChart s(300, 200);
    TRChart* c = s.chart;
    for (auto set : {&TRChart::SetMarginLeft, &TRChart::SetMarginRight, &TRChart::SetMarginTop,
                     &TRChart::SetMarginBottom})
        ASSERT_NO_THROW((c->*set)(65535));
    ASSERT_NO_THROW(c->SetBounds(10, 10, 300, 200));
    EXPECT_GE(c->GetWidth(), 2 * 65535 + 80);
    EXPECT_GE(c->GetHeight(), 2 * 65535 + 20);
    ASSERT_NO_THROW(c->Repaint());
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot.reset(s.form->GrabImage()));
    EXPECT_LE(c->ControlImage()->GetWidth(), s.form->GetClientWidth());
    EXPECT_LE(c->ControlImage()->GetHeight(), s.form->GetClientHeight());
    EXPECT_LE(c->DataImage()->GetWidth(), 1) << "no data pixel shows";
    // The form shows the chart's window colour: all of it lies in the left and top margins.
    EXPECT_EQ(ColorToRGB(At(*shot, 100, 100)), ColorToRGB(c->GetColor()));

    for (auto set : {&TRChart::SetMarginLeft, &TRChart::SetMarginRight, &TRChart::SetMarginTop,
                     &TRChart::SetMarginBottom})
        ASSERT_NO_THROW((c->*set)(20));
    ASSERT_NO_THROW(c->SetBounds(10, 10, 300, 200));
    EXPECT_EQ(c->GetWidth(), 300);
    EXPECT_EQ(c->GetHeight(), 200);
    ASSERT_NO_THROW(c->Repaint());
    EXPECT_EQ(c->DataImage()->GetWidth(), c->DataWidth() + 1);
    EXPECT_EQ(c->DataImage()->GetHeight(), c->DataHeight() + 1);
    ASSERT_NO_THROW(shot.reset(s.form->GrabImage()));
    // The data area's background where the margins now end.
    EXPECT_EQ(ColorToRGB(At(*shot, 10 + 20 + 50, 10 + 20 + 50)), ColorToRGB(c->GetChartColor()));
    EXPECT_TRUE(escapes.Seen.empty()) << escapes.Seen.front();
}

// A chart as wide as a coordinate can be keeps pictures of the part its form shows.
TEST(ChartExtremeValues, TheWidestChartPaintsWhatShows) {
    TEscapes escapes;
    TShownChart s(300, 200);
    TRChart* c = s.chart;
    ASSERT_NO_THROW(c->SetBounds(10, 10, CoordinateLimit, 200));
    const int wide = c->GetWidth();
    EXPECT_GT(wide, 10000000);
    ASSERT_NO_THROW(c->Repaint());
    EXPECT_LE(c->ControlImage()->GetWidth(), s.form->GetClientWidth());
    EXPECT_LE(c->DataImage()->GetWidth(), s.form->GetClientWidth());
    std::unique_ptr<TBitmap> shot;
    ASSERT_NO_THROW(shot.reset(s.form->GrabImage()));
    const int l = c->GetMarginLeft(), t = c->GetMarginTop();
    EXPECT_EQ(ColorToRGB(At(*shot, 10 + l + 30, 10 + t + 30)), ColorToRGB(c->GetChartColor()));
    // Moved so that only its right end shows: the data area ends where the right margin starts.
    ASSERT_NO_THROW(c->SetBounds(320 - wide, 10, wide, 200));
    ASSERT_EQ(c->GetLeft() + c->GetWidth(), 320);
    ASSERT_NO_THROW(c->Repaint());
    ASSERT_NO_THROW(shot.reset(s.form->GrabImage()));
    const int right = 320 - c->GetMarginRight() - c->GetShadowWidth();
    EXPECT_EQ(ColorToRGB(At(*shot, right - 20, 10 + t + 30)), ColorToRGB(c->GetChartColor()));
    EXPECT_NE(ColorToRGB(At(*shot, right + 5, 10 + t + 30)), ColorToRGB(c->GetChartColor()));
    EXPECT_TRUE(escapes.Seen.empty()) << escapes.Seen.front();
}
