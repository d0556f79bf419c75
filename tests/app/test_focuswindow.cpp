// The focus aid: patch samples (mono, colour, mirrored, at the frame's edge), the read-outs and
// their colours, the surface grid and the window's place and layout.
#include "FocusWindow.h"

#include "Globals.h"
#include "ImgCalc.h"
#include "charts/SDL_matrix.h"
#include "charts/SDL_plot3d.h"
#include "common/EnvScope.h"
#include "instruments/VrClasses.h"
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "preview.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A frame whose every pixel tells its place.
std::vector<BYTE> Ramp(int w, int h) {
    // Each value is (r * 7 + c * 3) mod 256; for example, row 70, column 30 gives 580 mod 256 =
    // 68.
    std::vector<BYTE> f(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            f[static_cast<std::size_t>(r) * w + c] = static_cast<BYTE>((r * 7 + c * 3) % 256);
    return f;
}

TEST(FocusSamples, MonoColourAndMirroredReadThePartsPixels) {
    const int w = 100, h = 80, fx = 50, fy = 30;
    const std::vector<BYTE> f = Ramp(w, h);
    const auto px = [&](int r, int c) { return static_cast<int>(f[static_cast<std::size_t>(r) * w + c]); };
    struct Row {
        const char* Name;
        bool Colour, Mirror;
    };
    // Colour averages a 2 x 2 block and mirrored reads columns from the right. Each combination is
    // checked against the formula below.
    for (const Row& row : {Row{"mono", false, false}, Row{"colour", true, false},
                           Row{"mirrored", false, true}, Row{"colour_mirrored", true, true}}) {
        SCOPED_TRACE(row.Name);
        TFocusGrid grid{};
        const TFocusPatch patch = SampleFocusPatch(f.data(), w, h, fx, fy, row.Colour, row.Mirror, grid);
        int peak = 0, low = 255;
        for (int i = 0; i < 41; ++i)
            for (int j = 0; j < 41; ++j) {
                // The focus Y is counted from the bottom, so the centre sample (j = 20) is buffer
                // row h - fy. With h 80 and fy 30, j runs from row 70 down to row 30.
                const int r = h - fy + 20 - j;
                // Mirrored, the columns run from the right: with w 100 and fx 50, i = 0 is column
                // 70.
                const int c = row.Mirror ? w - fx + 20 - i : fx - 20 + i;
                const int v =
                    row.Colour ? (px(r, c) + px(r, c - 1) + px(r - 1, c) + px(r - 1, c - 1)) >> 2 : px(r, c);
                ASSERT_EQ(grid[i][j], v) << i << "," << j;
                peak = std::max(peak, v);
                low = std::min(low, v);
            }
        // Peak and Low are the maximum and minimum over all 41 x 41 samples.
        EXPECT_EQ(patch.Peak, peak);
        EXPECT_EQ(patch.Low, low);
    }
    // Spot values: i = 0, j = 0 is row h - fy + 20, column fx - 20.
    TFocusGrid grid{};
    SampleFocusPatch(f.data(), w, h, fx, fy, false, false, grid);
    // Row 70, column 30 holds 68; row 30, column 70 holds 420 mod 256 = 164.
    EXPECT_EQ(grid[0][0], px(70, 30));
    EXPECT_EQ(grid[40][40], px(30, 70));
}

TEST(FocusSamples, PointAtTheEdgeReadsNothingOutside) {
    // A tight buffer: the address sanitizer reports any read past it.
    const int w = 30, h = 24;
    // Exactly w x h bytes with no slack, so any read outside the frame leaves the allocation.
    auto frame = std::make_unique<BYTE[]>(static_cast<std::size_t>(w) * h);
    std::fill_n(frame.get(), w * h, static_cast<BYTE>(200));
    for (int fx : {0, 3, w - 1}) {
        for (int fy : {0, 2, h - 1}) {
            for (bool colour : {false, true}) {
                TFocusGrid grid{};
                const TFocusPatch p = SampleFocusPatch(frame.get(), w, h, fx, fy, colour, false, grid);
                // The patch is 41 columns wide and the frame only 30, so some samples always fall
                // outside and read 0, making Low 0 for every point.
                EXPECT_EQ(p.Low, 0);
                EXPECT_LE(p.Peak, 200);
                // A sample whose row lies below the frame is black.
                const int j = 40;
                // For j = 40 the row is 4 - fy: that is 4 and 2 for fy 0 and 2, but -19 for fy 23,
                // which is the only case checked.
                const int r = h - fy + 20 - j;
                if (r < 0) {
                    EXPECT_EQ(grid[20][j], 0);
                }
            }
        }
    }
}

TEST(FocusPeakColour, LitSegmentsFollowThePeak) {
    struct Row {
        double V;
        TColor Expected;
    };
    // 14/15 and 247/248 straddle the edges of the range where the colour varies; 0, 14 and 248 all
    // give pure red.
    for (const Row& r : {Row{14, RGB(255, 0, 0)}, Row{248, RGB(255, 0, 0)}, Row{128, RGB(64, 63, 0)},
                         Row{15, RGB(7, 120, 0)}, Row{247, RGB(123, 4, 0)}, Row{0, RGB(255, 0, 0)}}) {
        EXPECT_EQ(PeakDigitColor(r.V), r.Expected) << r.V;
    }
}

struct FocusAid : testing::Test {
    // Constructed before form, so the form is created under a fixed 1920 x 1080 screen.
    TEnvironmentScope screen{"SKARVEL_SCREEN_SIZE", "1920x1080"};
    std::unique_ptr<TFocusForm> form{CreateForm<TFocusForm>(nullptr)};
    TPREVIEW preview;
    static constexpr int W = 120, H = 100;
    std::vector<BYTE> frame = std::vector<BYTE>(W * H, 40);

    // One update with a single bright pixel at the focus point.
    void Update(int peak) {
        frame.assign(W * H, 40);
        // Row H - FocusY, column FocusX is the buffer pixel the patch centre reads, so the bright
        // pixel becomes the patch's peak.
        frame[static_cast<std::size_t>(H - preview.FocusY) * W + preview.FocusX] = static_cast<BYTE>(peak);
        form->UpdateFocusAid(preview, frame.data(), W, H, W, H, nullptr, false);
    }
};

TEST_F(FocusAid, PlacedBottomLeftWithItsLayout) {
    EXPECT_EQ(form->GetHeight(), 300);
    // 750 + 300 = 1050, which is the window's bottom edge on the 1080-row screen.
    EXPECT_EQ(form->GetTop(), 750);
    EXPECT_EQ(form->GetLeft(), 0);
    EXPECT_EQ(form->GetCaption(), "FOCUS AID");
    EXPECT_EQ(form->Label1->GetCaption(), "MAX ");
    EXPECT_EQ(form->maxbright->GetDigits(), 3);
    EXPECT_EQ(form->maxbright->GetDecimals(), 0);
    EXPECT_EQ(form->MIN->GetDigits(), 3);
    EXPECT_EQ(form->View->GetGridMatrix()->GetNrOfColumns(), 41);
    EXPECT_EQ(form->View->GetGridMatrix()->GetNrOfRows(), 41);
    // At 600 screen rows the window narrows to 297 and the surface view is hidden and disabled.
    // One more row restores width 620 and shows the view.
    form->ApplyScreenLayout(800, 600);
    EXPECT_EQ(form->GetWidth(), 297);
    EXPECT_FALSE(form->View->GetVisible());
    EXPECT_FALSE(form->View->GetEnabled());
    form->ApplyScreenLayout(800, 601);
    EXPECT_EQ(form->GetWidth(), 620);
    EXPECT_TRUE(form->View->GetVisible());
}

TEST_F(FocusAid, ShowAndHideSetTheSharedFlag) {
    form->Show();
    EXPECT_EQ(FocusWindowShown, 1);
    form->Hide();
    EXPECT_EQ(FocusWindowShown, 0);
}

TEST_F(FocusAid, UnsetFocusPointGoesToTheMiddleAndResets) {
    // -1 marks the focus point as unset. MIN starts at 5 to show that the reset overwrites it.
    preview.FocusX = -1;
    form->MIN->SetValue(5);
    form->UpdateFocusAid(preview, frame.data(), W, H, W, H, nullptr, false);
    EXPECT_EQ(preview.FocusX, W / 2);
    EXPECT_EQ(preview.FocusY, H / 2);
    // Reset: all three take the peak.
    EXPECT_EQ(form->MIN->GetValue(), 40);
    EXPECT_EQ(form->MAX->GetValue(), 40);
}

TEST_F(FocusAid, PeaksAfterAResetGiveMinMaxAverageAndColours) {
    preview.FocusX = 60;
    preview.FocusY = 50;
    // 999 exceeds any 8-bit peak, so the next update starts from a reset.
    form->MIN->SetValue(999);
    Update(100);
    EXPECT_EQ(form->MIN->GetValue(), 100);
    EXPECT_EQ(form->MAX->GetValue(), 100);
    EXPECT_EQ(form->Avg->GetValue(), 100);
    // Just reset: yellow on both, then the changed value's own colour on the lit segments.
    EXPECT_EQ(form->maxbright->GetPalette()->GetLow(), RGB(192, 192, 0));
    EXPECT_EQ(form->maxbright->GetPalette()->GetHigh(), PeakDigitColor(100));
    Update(100);
    // The value did not change, so step 4's colour stays on the lit segments.
    EXPECT_EQ(form->maxbright->GetPalette()->GetHigh(), RGB(192, 192, 0));
    Update(160);
    EXPECT_EQ(form->MIN->GetValue(), 100);
    EXPECT_EQ(form->MAX->GetValue(), 160);
    // This is not the mean of 100, 100 and 160, which would be 120.
    EXPECT_EQ(form->Avg->GetValue(), 112);
    // After a change, the unlit colour is green and the lit segments take PeakDigitColor of the
    // new value.
    EXPECT_EQ(form->maxbright->GetPalette()->GetLow(), RGB(0, 255, 0));
    EXPECT_EQ(form->maxbright->GetPalette()->GetHigh(), PeakDigitColor(160));
    EXPECT_EQ(form->maxbright->GetValue(), 160);
}

TEST_F(FocusAid, SurfaceGridTakesTheLowOffIntoEveryElement) {
    preview.FocusX = 60;
    preview.FocusY = 50;
    const std::vector<BYTE> ramp = Ramp(W, H);
    // Forces a reset, so the update fills the grid from this frame alone.
    form->MIN->SetValue(999);
    form->UpdateFocusAid(preview, ramp.data(), W, H, W, H, nullptr, false);
    TFocusGrid raw{};
    const TFocusPatch p = SampleFocusPatch(ramp.data(), W, H, 60, 50, false, false, raw);
    TMatrix* m = form->View->GetGridMatrix();
    for (int i = 0; i < 41; ++i)
        for (int j = 0; j < 41; ++j)
            ASSERT_EQ(m->GetElem(i + 1, j + 1), raw[i][j] - p.Low) << i << "," << j;
    // The first row and column are filled, not lost.
    EXPECT_EQ(m->GetElem(1, 1), raw[0][0] - p.Low);
    // The colour scale tops out at two fifths of Peak - Low, using integer division, and the Z
    // range at Peak - Low + 10.
    EXPECT_EQ(form->View->GetColorScaleHigh(), (p.Peak - p.Low) * 2 / 5);
    EXPECT_EQ(form->View->GetRangeZHigh(), p.Peak - p.Low + 10);
    // 0.6 where the box fits; here the control is too small for it, so the fitted magnification.
    const TPlotPlace place = FitSurfacePlot(form->View->GetViewAngleX(), form->View->GetViewAngleZ(), 1, 1, 1,
                                            form->View->GetWidth(), form->View->GetHeight(), 0, 0);
    EXPECT_LE(form->View->GetMagnification(), 0.6);
    EXPECT_LE(form->View->GetMagnification(), place.Magnification);
    EXPECT_GT(form->View->GetMagnification(), 0.4);
}

TEST_F(FocusAid, NoSurfacePlotLeavesTheGrid) {
    preview.FocusX = 60;
    preview.FocusY = 50;
    preview.NoSurfacePlot = 1;
    Update(200);
    // Element (21, 21) is the centre sample. With NoSurfacePlot set it stays 0, while the read-out
    // still shows 200.
    EXPECT_EQ(form->View->GetGridMatrix()->GetElem(21, 21), 0);
    EXPECT_EQ(form->maxbright->GetValue(), 200);
}

TEST_F(FocusAid, EnlargedPatchIsLevelMappedAndBlackOutside) {
    TBitmap display;
    display.SetPixelFormat(pf24bit);
    display.SetSize(W, H);
    for (int y = 0; y < H; ++y) {
        auto* row = static_cast<BYTE*>(display.ScanLine(y));
        for (int x = 0; x < W * 3; ++x)
            row[x] = 100;
    }
    // The patch spans columns -15 to 25 here.
    preview.FocusX = 5; // 15 columns of the patch lie left of the bitmap
    preview.FocusY = 50;
    // A global level table. The last statement restores the full range so later tests see unmapped
    // levels.
    BuildContrastTable(50, 150);
    form->UpdateFocusAid(preview, frame.data(), W, H, W, H, &display, true);
    TBitmap* shown = form->FocusPreview->GetPicture()->GetBitmap();
    ASSERT_NE(shown, nullptr);
    const int sw = shown->GetWidth();
    // The shown bitmap is exactly as wide as the control.
    ASSERT_EQ(sw, form->FocusPreview->GetWidth());
    const auto* mid = static_cast<const BYTE*>(shown->ScanLine(shown->GetHeight() / 2));
    // Left edge: outside the bitmap, black. Right edge: 100 mapped through 50..150 to about 128.
    EXPECT_EQ(mid[0], 0);
    EXPECT_NEAR(mid[(sw - 1) * 3], 128, 2);
    BuildContrastTable(0, 255);
}

TEST_F(FocusAid, PaintFillsTheShownWindowFromTheFrameCopy) {
    preview.Initialize();
    PreviewBitmap->SetSize(W, H);
    std::fill_n(FrameCopyBuffer, W * H, static_cast<BYTE>(30));
    FrameCopyWidth = W;
    FrameCopyHeight = H;
    // The middle of the display: the unset focus point goes there.
    FrameCopyBuffer[static_cast<std::size_t>(H - H / 2) * W + W / 2] = 222;
    FocusForm = form.get();
    form->Show();
    // Marks a paint as pending; PaintFrame sets the flag back to -1 once it has painted.
    PreviewPending = 1;
    preview.PaintFrame();
    EXPECT_EQ(form->maxbright->GetValue(), 222);
    EXPECT_EQ(PreviewPending, -1);
    // Hidden, it is left alone.
    form->Hide();
    FrameCopyBuffer[static_cast<std::size_t>(H - H / 2) * W + W / 2] = 111;
    PreviewPending = 1;
    // With the form hidden, the 111 peak is not read and the read-out keeps 222.
    preview.PaintFrame();
    EXPECT_EQ(form->maxbright->GetValue(), 222);
    // The global must not keep pointing at form once the unique_ptr destroys it.
    FocusForm = nullptr;
}

} // namespace
