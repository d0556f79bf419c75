// The charts of the dark tool windows can be read: the measurement profile's axis labels and the
// focus aid's z labels stand out from the window's background, and the 3-D plot's box and labels
// lie inside the control at its sizes and views (checked on the painted pictures).
#include "FocusWindow.h"
#include "Globals.h"
#include "Measure.h"
#include "preview.h"

#include "charts/SDL_plot3d.h"
#include "charts/SDL_rchart.h"
#include "common/EnvScope.h"
#include "common/PumpUntil.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

double Channel(int v) {
    const double c = v / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(TColor c) {
    const COLORREF rgb = ColorToRGB(c);
    return 0.2126 * Channel(GetRValue(rgb)) + 0.7152 * Channel(GetGValue(rgb)) +
           0.0722 * Channel(GetBValue(rgb));
}

// The contrast ratio of two colours, 1 to 21.
double Contrast(TColor a, TColor b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The highest contrast against background of the pixels in the rectangle (clipped to the picture),
// and how many pixels differ from the background there.
struct TInk {
    double Contrast = 1;
    int Pixels = 0;
};
TInk InkIn(TBitmap& shot, TRect r, TColor background) {
    TInk ink;
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, shot.GetWidth());
    r.Bottom = std::min(r.Bottom, shot.GetHeight());
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const TColor c = shot.GetCanvas()->GetPixel(x, y);
            if (ColorToRGB(c) == ColorToRGB(background)) continue;
            ++ink.Pixels;
            ink.Contrast = std::max(ink.Contrast, Contrast(c, background));
        }
    return ink;
}

TEST(NightCharts, TheProfileAxisLabelsReadAgainstTheWindow) {
    std::unique_ptr<TForm8> form{CreateForm<TForm8>(nullptr)};
    TRChart* chart = form->RChart1;
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return !chart->IsBusy(); }));
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(200, 40);
    for (int y = 0; y < 40; ++y) {
        auto* row = static_cast<BYTE*>(bitmap->ScanLine(y));
        for (int x = 0; x < 200; ++x)
            row[3 * x + 2] = static_cast<BYTE>(x);
    }
    ProfileRange.Reset();
    LineProfile(chart, bitmap.get(), 10, 20, 180, 20);
    chart->Repaint();
    std::unique_ptr<TBitmap> shot(chart->GrabImage());
    const TColor wind = chart->GetWindColor();
    const int w = shot->GetWidth(), h = shot->GetHeight();
    // The y labels left of the data area, the x labels below it.
    const TInk left = InkIn(*shot, TRect(0, 0, chart->GetMarginLeft() - 4, h), wind);
    const TInk below =
        InkIn(*shot, TRect(chart->GetMarginLeft(), h - chart->GetMarginBottom() + 4, w, h), wind);
    EXPECT_GT(left.Pixels, 20);
    EXPECT_GT(below.Pixels, 20);
    EXPECT_GE(left.Contrast, 4.5);
    EXPECT_GE(below.Contrast, 4.5);
    form->Hide();
}

// The focus aid on a large screen, one update with a star at the focus point.
struct SurfacePlot : testing::Test {
    TEnvironmentScope screen{"SKARVEL_SCREEN_SIZE", "1920x1080"};
    std::unique_ptr<TFocusForm> form{CreateForm<TFocusForm>(nullptr)};
    TPREVIEW preview;
    static constexpr int W = 120, H = 100;
    std::vector<BYTE> frame = std::vector<BYTE>(W * H, 40);
    struct TLabelAt {
        std::string Text;
        int X, Y;
    };
    std::vector<TLabelAt> labels;

    void SetUp() override {
        form->ApplyScreenLayout(1920, 1080);
        PreviewPending = -1; // no paint pending: the first update is drawn
        form->Show();
        form->View->OnBeforeDrawScaleLabel = [this](TObject*, TCanvas*&, TP3ScaleKind kind, AnsiString& text,
                                                    int x, int y) {
            if (kind == skZAxis) labels.push_back({text, x, y});
        };
    }
    void TearDown() override { form->Hide(); }

    // A star of the given peak; the plot painted afresh, its picture returned.
    std::unique_ptr<TBitmap> Update(int peak) {
        frame.assign(W * H, 40);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const int v = std::max(40, peak - 12 * (std::abs(dx) + std::abs(dy)));
                frame[static_cast<std::size_t>(H - 50 + dy) * W + 60 + dx] = static_cast<BYTE>(v);
            }
        preview.FocusX = 60;
        preview.FocusY = 50;
        form->UpdateFocusAid(preview, frame.data(), W, H, W, H, nullptr, false);
        labels.clear();
        form->View->Paint();
        return std::unique_ptr<TBitmap>(form->View->GrabImage());
    }

    // Everything drawn (box, surface, ticks, labels) keeps off the control's outer band.
    static std::string DrawnOnTheEdge(TBitmap& shot, TColor background) {
        std::ostringstream out;
        const int w = shot.GetWidth(), h = shot.GetHeight();
        // The frame takes the outer two pixels; the band just inside it stays background.
        for (int x = 2; x < w - 2; ++x)
            for (int y : {2, h - 3})
                if (ColorToRGB(shot.GetCanvas()->GetPixel(x, y)) != ColorToRGB(background))
                    out << "(" << x << "," << y << ") ";
        for (int y = 2; y < h - 2; ++y)
            for (int x : {2, w - 3})
                if (ColorToRGB(shot.GetCanvas()->GetPixel(x, y)) != ColorToRGB(background))
                    out << "(" << x << "," << y << ") ";
        return out.str();
    }

    // Each z label's text lies inside the control and reads against the background.
    std::string LabelFaults(TBitmap& shot) const {
        std::ostringstream out;
        TBitmap meter;
        meter.SetSize(1, 1);
        meter.GetCanvas()->GetFont()->Assign(form->View->GetFont());
        meter.GetCanvas()->GetFont()->SetHeight(-11);
        const TColor background = form->View->GetColorBakGnd();
        for (const TLabelAt& l : labels) {
            const TSize size = meter.GetCanvas()->TextExtent(l.Text);
            const TRect r(l.X + 11, l.Y - size.cy / 2, l.X + 11 + size.cx, l.Y - size.cy / 2 + size.cy);
            if (r.Left < 2 || r.Top < 2 || r.Right > shot.GetWidth() - 2 || r.Bottom > shot.GetHeight() - 2)
                out << "\"" << l.Text << "\" runs out at " << r.Left << "," << r.Top << "-" << r.Right << ","
                    << r.Bottom << "; ";
            const TInk ink = InkIn(shot, r, background);
            if (ink.Contrast < 4.5) out << "\"" << l.Text << "\" contrast " << ink.Contrast << "; ";
        }
        return out.str();
    }
};

TEST_F(SurfacePlot, TheZLabelsReadAgainstTheWindow) {
    std::unique_ptr<TBitmap> shot = Update(150);
    EXPECT_GE(Contrast(form->View->GetColorZCoords(), form->View->GetColorBakGnd()), 4.5);
    EXPECT_GE(labels.size(), 3u);
    EXPECT_EQ(LabelFaults(*shot), "");
}

struct TViewRow {
    const char* Name;
    double AngleX, AngleZ;
    int Width, Height;
};

class SurfacePlotViews : public SurfacePlot, public testing::WithParamInterface<TViewRow> {};

TEST_P(SurfacePlotViews, TheBoxAndItsLabelsStayInsideTheControl) {
    const TViewRow& r = GetParam();
    form->View->SetBounds(form->View->GetLeft(), form->View->GetTop(), r.Width, r.Height);
    form->View->SetViewAngleX(r.AngleX);
    form->View->SetViewAngleZ(r.AngleZ);
    for (int peak : {60, 250}) {
        std::unique_ptr<TBitmap> shot = Update(peak);
        EXPECT_EQ(DrawnOnTheEdge(*shot, form->View->GetColorBakGnd()), "") << "peak " << peak;
        EXPECT_EQ(LabelFaults(*shot), "") << "peak " << peak;
        // Not shrunk to nothing: the box spans most of the control one way or the other.
        const TInk ink = InkIn(*shot, TRect(3, 3, r.Width - 3, r.Height - 3), form->View->GetColorBakGnd());
        EXPECT_GT(ink.Pixels, r.Width * r.Height / 5) << "peak " << peak;
    }
}

INSTANTIATE_TEST_SUITE_P(Views, SurfacePlotViews,
                         testing::Values(TViewRow{"AsItOpens", 60, 15, 318, 260},
                                         TViewRow{"TurnedAbout", 30, 130, 318, 260},
                                         TViewRow{"FromBelow", 250, 200, 318, 260},
                                         TViewRow{"SmallControl", 60, 15, 200, 150},
                                         TViewRow{"NarrowControl", 60, 15, 150, 250}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(FitSurfacePlot, KeepsTheMagnificationWhereTheBoxFits) {
    // A control far larger than the box: the usual magnification, the box centred.
    const TPlotPlace big = FitSurfacePlot(60, 15, 1, 1, 1, 2000, 2000, 40, 13);
    EXPECT_DOUBLE_EQ(big.Magnification, 0.6);
    const TPlotPlace small = FitSurfacePlot(60, 15, 1, 1, 1, 318, 260, 40, 13);
    EXPECT_LT(small.Magnification, 0.6);
    EXPECT_GT(small.Magnification, 0.3);
}

} // namespace
