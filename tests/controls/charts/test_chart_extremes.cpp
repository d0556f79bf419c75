// Chart controls under extreme integers from a form description: every integer property (margins,
// rims, scale settings), at the ends of its type and of the coordinate bound, lays out and paints.
#include "charts/SDL_rchart.h"
#include "common/ExtremeProps.h"

#include <gtest/gtest.h>

class ChartExtremeProperties : public ::testing::TestWithParam<const char*> {};

TEST_P(ChartExtremeProperties, LayOutAndPaint) {
    ExtremeProps::Sweep(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartExtremeProperties,
                         ::testing::Values("TRChart", "TScale", "TGradFill", "TPlot3D"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return AnsiString(info.param);
                         });
