// Pen styles on a bitmap canvas: dashes and dots along lines, rectangles and circles at width 1 and
// wider; psClear draws nothing; psInsideFrame stays inside the shape's box.
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr TColor kInk = clBlack;
constexpr TColor kPaper = clWhite;

std::unique_ptr<TBitmap> Paper(int w, int h) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(kPaper);
    c->GetBrush()->SetStyle(bsSolid);
    c->FillRect(TRect(0, 0, w, h));
    return b;
}

void UsePen(TCanvas* c, TPenStyle style, int width) {
    c->GetPen()->SetColor(kInk);
    c->GetPen()->SetStyle(style);
    c->GetPen()->SetWidth(width);
    c->GetBrush()->SetStyle(bsClear);
}

// Ink along a sequence of samples: the on count and the number of separate gaps between inked parts.
struct TTrace {
    int On = 0;
    int Samples = 0;
    int Gaps = 0;
};

TTrace Trace(const std::vector<bool>& samples, bool closed) {
    TTrace t;
    t.Samples = static_cast<int>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i]) ++t.On;
        const bool next = i + 1 < samples.size() ? samples[i + 1] : (closed ? samples[0] : samples[i]);
        if (samples[i] && !next) ++t.Gaps;
    }
    if (!closed && !samples.empty() && !samples.back() && t.Gaps > 0) --t.Gaps; // ink ending early
    if (t.On == t.Samples) t.Gaps = 0;
    return t;
}

// A horizontal line's middle row from x0 to x1 (ink anywhere across the pen's width counts).
TTrace LineTrace(TCanvas* c, int x0, int x1, int y, int width) {
    std::vector<bool> s;
    for (int x = x0; x < x1; ++x) {
        bool ink = false;
        for (int dy = -width; dy <= width; ++dy)
            ink = ink || c->GetPixel(x, y + dy) == kInk;
        s.push_back(ink);
    }
    return Trace(s, false);
}

// Around a circle: for each of 720 directions, ink anywhere along the radius near the outline.
TTrace CircleTrace(TCanvas* c, double cx, double cy, double r, int width) {
    std::vector<bool> s;
    for (int i = 0; i < 720; ++i) {
        const double a = i * std::numbers::pi / 360.0;
        bool ink = false;
        for (double rr = r - width - 1.5; rr <= r + 1.5; rr += 0.25) {
            const int x = static_cast<int>(std::floor(cx + rr * std::cos(a)));
            const int y = static_cast<int>(std::floor(cy - rr * std::sin(a)));
            // A thin ring steps diagonally: a ray can pass between two pixels that touch at a corner.
            ink = ink || c->GetPixel(x, y) == kInk || c->GetPixel(x + 1, y) == kInk ||
                  c->GetPixel(x, y + 1) == kInk;
        }
        s.push_back(ink);
    }
    return Trace(s, true);
}

struct TPenCase {
    const char* Name;
    TPenStyle Style;
    int Width;
    double OnFraction; // of the line's length, from the style's pattern
    int MinLineGaps;   // over 180 pixels
    int MinCircleGaps; // around a circle of radius 50
};

void PrintTo(const TPenCase& c, std::ostream* os) {
    *os << c.Name;
}

class PenStyles : public testing::TestWithParam<TPenCase> {};

TEST_P(PenStyles, LineFollowsThePattern) {
    const TPenCase& pc = GetParam();
    auto b = Paper(220, 60);
    TCanvas* c = b->GetCanvas();
    UsePen(c, pc.Style, pc.Width);
    c->MoveTo(20, 30);
    c->LineTo(200, 30);
    const TTrace t = LineTrace(c, 20, 200, 30, pc.Width);
    EXPECT_NEAR(static_cast<double>(t.On) / t.Samples, pc.OnFraction, 0.08);
    EXPECT_GE(t.Gaps, pc.MinLineGaps);
    if (pc.MinLineGaps == 0) {
        EXPECT_EQ(t.Gaps, 0);
    }
}

TEST_P(PenStyles, CircleShowsGapsAlongIt) {
    const TPenCase& pc = GetParam();
    auto b = Paper(140, 140);
    TCanvas* c = b->GetCanvas();
    UsePen(c, pc.Style, pc.Width);
    c->Ellipse(20, 20, 120, 120); // centre (70, 70), radius 50
    const TTrace t = CircleTrace(c, 70.0, 70.0, 50.0, pc.Width);
    if (pc.OnFraction == 0) {
        EXPECT_EQ(t.On, 0);
        return;
    }
    EXPECT_GE(t.Gaps, pc.MinCircleGaps);
    if (pc.MinCircleGaps == 0) {
        EXPECT_EQ(t.Gaps, 0);
    }
    // The share of the solid ring's pixels that the style inks.
    auto solid = Paper(140, 140);
    UsePen(solid->GetCanvas(), psSolid, pc.Width);
    solid->GetCanvas()->Ellipse(20, 20, 120, 120);
    int inked = 0, solidInked = 0;
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 140; ++x) {
            inked += c->GetPixel(x, y) == kInk;
            solidInked += solid->GetCanvas()->GetPixel(x, y) == kInk;
        }
    }
    EXPECT_NEAR(static_cast<double>(inked) / solidInked, pc.OnFraction, 0.1);
    // Nothing outside the box, whatever the style (the ring lies inside the shape).
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 140; ++x)
            if (x < 20 || y < 20 || x >= 120 || y >= 120) {
                ASSERT_EQ(c->GetPixel(x, y), kPaper) << x << "," << y;
            }
}

TEST_P(PenStyles, RectangleOutlineFollowsThePattern) {
    const TPenCase& pc = GetParam();
    auto b = Paper(220, 100);
    TCanvas* c = b->GetCanvas();
    UsePen(c, pc.Style, pc.Width);
    c->Rectangle(20, 20, 200, 80);
    // The top edge (the pen's middle lies on the box's edge, inside for psInsideFrame).
    std::vector<bool> top;
    for (int x = 40; x < 180; ++x) {
        bool ink = false;
        for (int y = 20 - pc.Width; y <= 20 + pc.Width; ++y)
            ink = ink || c->GetPixel(x, y) == kInk;
        top.push_back(ink);
    }
    const TTrace t = Trace(top, false);
    if (pc.OnFraction == 0) {
        EXPECT_EQ(t.On, 0);
        return;
    }
    if (pc.MinLineGaps == 0) {
        EXPECT_EQ(t.Gaps, 0);
    } else {
        EXPECT_GE(t.Gaps, pc.MinLineGaps / 2);
    }
    if (pc.Style == psInsideFrame) {
        for (int x = 0; x < 220; ++x) {
            ASSERT_EQ(c->GetPixel(x, 19), kPaper) << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PenStyles,
    testing::Values(
        TPenCase{"Solid1", psSolid, 1, 1.0, 0, 0}, TPenCase{"Dash1", psDash, 1, 0.75, 7, 8},
        TPenCase{"Dot1", psDot, 1, 0.5, 25, 30}, TPenCase{"DashDot1", psDashDot, 1, 0.5, 12, 15},
        TPenCase{"DashDotDot1", psDashDotDot, 1, 0.625, 18, 20}, TPenCase{"Clear1", psClear, 1, 0.0, 0, 0},
        TPenCase{"InsideFrame1", psInsideFrame, 1, 1.0, 0, 0}, TPenCase{"Solid3", psSolid, 3, 1.0, 0, 0},
        TPenCase{"Dash3", psDash, 3, 0.75, 12, 15}, TPenCase{"Dot3", psDot, 3, 0.5, 25, 30},
        TPenCase{"DashDot3", psDashDot, 3, 0.667, 16, 20},
        TPenCase{"DashDotDot3", psDashDotDot, 3, 0.625, 18, 20}, TPenCase{"Clear3", psClear, 3, 0.0, 0, 0},
        TPenCase{"InsideFrame3", psInsideFrame, 3, 1.0, 0, 0}),
    [](const testing::TestParamInfo<TPenCase>& info) { return std::string(info.param.Name); });

// The Roddier aid's picture: a dotted circle over a dark image keeps the image in its gaps.
TEST(PenStyles, DottedCircleOverAPictureKeepsThePictureInTheGaps) {
    auto b = Paper(140, 140);
    TCanvas* c = b->GetCanvas();
    c->GetBrush()->SetColor(clNavy);
    c->FillRect(TRect(0, 0, 140, 140));
    c->GetPen()->SetColor(clYellow);
    c->GetPen()->SetStyle(psDot);
    c->GetPen()->SetWidth(1);
    c->GetBrush()->SetStyle(bsClear);
    c->Ellipse(20, 20, 120, 120);
    int yellow = 0, navyOnOutline = 0;
    for (int i = 0; i < 720; ++i) {
        const double a = i * std::numbers::pi / 360.0;
        const int x = static_cast<int>(std::floor(70.0 + 49.6 * std::cos(a)));
        const int y = static_cast<int>(std::floor(70.0 - 49.6 * std::sin(a)));
        const TColor px = c->GetPixel(x, y);
        if (px == clYellow) ++yellow;
        if (px == clNavy) ++navyOnOutline;
    }
    EXPECT_GT(yellow, 100);
    EXPECT_GT(navyOnOutline, 100);
}

} // namespace
