// Chart controls under extreme integers from a form description: every integer property (margins,
// rims, scale settings), at the ends of its type and of the coordinate bound, lays out and paints.
#include "charts/SDL_rchart.h"
#include "charts/SDL_rchart.h"
#include "common/ExtremeProps.h"
#include "vcl/FormReader.h"

#include <gtest/gtest.h>

#include <functional>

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
