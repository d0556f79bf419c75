// Measuring: the distance text in pixels and arc seconds (zoom and binning), the focal-length
// correction, the line profile and its range hysteresis, and the window's close box.
#include "Measure.h"

#include "editing/AdvEdit.h"
#include "charts/SDL_rchart.h"
#include "office/AdvGlassButton.h"
#include "preview.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "Globals.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One table row for DistanceText. D is the measured length in screen pixels, Arc picks arc seconds
// over pixels, and Expected is the exact text, with the degree sign written as its UTF-8 bytes.
struct DistanceRow {
    const char* Name;
    double D;
    bool Arc;
    double Focal;
    int Zoom, Binning;
    const char* Expected;
};

class DistanceTexts : public testing::TestWithParam<DistanceRow> {};

TEST_P(DistanceTexts, ReadAsThePartSays) {
    const DistanceRow& r = GetParam();
    EXPECT_EQ(DistanceText(r.D, r.Arc, r.Focal, r.Zoom, r.Binning), r.Expected);
}

// The pixel rows echo D whatever the zoom and binning. The arc rows scale D by 100 / Zoom ×
// Binning before converting. 200 px at 200 %, 50 px binned 2 and 400 px at 400 % all reduce to the
// 100 px at 100 % case, so they share one text: 206.265 × 100 × 5.2 / 500 = 214.5 s = 3' 34.5.
INSTANTIATE_TEST_SUITE_P(
    Measuring, DistanceTexts,
    testing::Values(
        DistanceRow{"pixels", 100, false, 500, 100, 1, "Distance 100.0 pixels"},
        DistanceRow{"pixels_keep_zoom", 200, false, 500, 200, 2, "Distance 200.0 pixels"},
        DistanceRow{"arc_100px_500mm", 100, true, 500, 100, 1, "214.5 arc seconds ( 0\xC2\xB0  3' 34.5)"},
        DistanceRow{"arc_200px_at_200pc", 200, true, 500, 200, 1, "214.5 arc seconds ( 0\xC2\xB0  3' 34.5)"},
        DistanceRow{"arc_50px_binned", 50, true, 500, 100, 2, "214.5 arc seconds ( 0\xC2\xB0  3' 34.5)"},
        DistanceRow{"arc_400pc", 400, true, 500, 400, 1, "214.5 arc seconds ( 0\xC2\xB0  3' 34.5)"},
        // Below 10 mm the focal length counts as 1: 206.265 × 10 × 5.2 = 10725.8 s = 2° 58' 45.8.
        DistanceRow{"arc_focal_5", 10, true, 5, 100, 1, "10725.8 arc seconds ( 2\xC2\xB0 58' 45.8)"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A bitmap whose red byte is the column.
std::unique_ptr<TBitmap> Ramp(int w, int h) {
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<BYTE*>(b->ScanLine(y));
        for (int x = 0; x < w; ++x) {
            row[3 * x] = 0;
            row[3 * x + 1] = 0;
            // In a 24-bit scan line the red byte is the third of each three-byte pixel. Widths
            // stay under 256, so the byte cast keeps x unchanged.
            row[3 * x + 2] = static_cast<BYTE>(x);
        }
    }
    return b;
}

// A 20-pixel horizontal line and a 15 × 15 diagonal both give no samples, while a 21-pixel
// horizontal line gives 21.
TEST(LineProfileSamples, ShortLineHasNone) {
    const auto b = Ramp(100, 50);
    EXPECT_TRUE(ProfileSamples(*b, 10, 10, 30, 10).empty());
    EXPECT_TRUE(ProfileSamples(*b, 10, 10, 25, 25).empty());
    // The walk stops once within 1.5 pixels of the end: the end pixel itself is not read.
    EXPECT_EQ(ProfileSamples(*b, 10, 10, 31, 10).size(), 21u);
}

TEST(LineProfileSamples, ReadsTheRedByteAlongTheLine) {
    const auto b = Ramp(100, 50);
    // The line runs 50 columns and 25 rows, so one sample is taken per column. Sample i lies at x
    // = 10 + i and reads red 10 + i.
    const std::vector<int> s = ProfileSamples(*b, 10, 5, 60, 30);
    ASSERT_EQ(s.size(), 50u);
    for (std::size_t i = 0; i < s.size(); ++i)
        EXPECT_EQ(s[i], 10 + static_cast<int>(i));
}

TEST(LineProfileSamples, PointsOutsideTheBitmapReadZero) {
    const auto b = Ramp(40, 30);
    // Sample 0 lies at x = -10 and the last at x = 69, both outside the 40-pixel width, so they
    // read 0. Sample 15 lies at x = 5 and reads red 5.
    const std::vector<int> s = ProfileSamples(*b, -10, 5, 70, 45);
    ASSERT_EQ(s.size(), 80u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[15], 5);
    EXPECT_EQ(s.back(), 0);
}

TEST(ProfileRangeHysteresis, FollowsOnlyAfterThreePassesInARow) {
    TProfileRange r;
    // In every case here the low bound lands on the multiple of 20 at or below the value (30 → 20,
    // 999 → 980). The high bound lands on the next multiple of 20 above (100 → 120, 0 → 20).
    r.Update(30, 100); // unset: takes lo 20, hi 120
    EXPECT_EQ(r.Low, 20);
    EXPECT_EQ(r.High, 120);
    // High rises to 140 (hi 160) for two passes and back: no change.
    r.Update(30, 140);
    r.Update(30, 140);
    r.Update(30, 100);
    EXPECT_EQ(r.High, 120);
    // Three in a row move it.
    r.Update(30, 140);
    r.Update(30, 140);
    EXPECT_EQ(r.High, 120);
    // Only the third successive pass asking for the same new high moves it. The interrupted pair
    // above reset that count.
    r.Update(30, 140);
    EXPECT_EQ(r.High, 160);
    // Downwards the same, each bound on its own.
    r.Update(0, 140);
    r.Update(0, 140);
    r.Update(0, 140);
    EXPECT_EQ(r.Low, 0);
    EXPECT_EQ(r.High, 160);
    // A reset takes the next values at once.
    r.Reset();
    r.Update(100, 200);
    EXPECT_EQ(r.Low, 100);
    EXPECT_EQ(r.High, 220);
}

TEST(ProfileRangeHysteresis, NoProfileWorksOnLow980High20) {
    TProfileRange r;
    r.Update(999, 0);
    EXPECT_EQ(r.Low, 980);
    EXPECT_EQ(r.High, 20);
}

TEST(LineProfileChart, ShortLinePlotsNothing) {
    TRChart chart(nullptr);
    const auto b = Ramp(100, 50);
    ProfileRange.Reset();
    LineProfile(&chart, b.get(), 10, 10, 30, 10);
    EXPECT_EQ(chart.ItemCount(), 0);
    // A short line leaves the range at the 980 and 20 that Update(999, 0) gives.
    EXPECT_EQ(ProfileRange.Low, 980);
    EXPECT_EQ(ProfileRange.High, 20);
}

TEST(LineProfileChart, LongLinePlotsTheProfile) {
    TRChart chart(nullptr);
    const auto b = Ramp(100, 50);
    ProfileRange.Reset();
    LineProfile(&chart, b.get(), 10, 5, 60, 5);
    EXPECT_GT(chart.ItemCount(), 0);
    EXPECT_EQ(chart.GetDataColor(), clRed);
    // Red 10 … 59 along the line becomes the range 0 to 60.
    EXPECT_EQ(ProfileRange.Low, 0);
    EXPECT_EQ(ProfileRange.High, 60);
}

struct MeasureWindow : testing::Test {
    std::unique_ptr<TForm8> form{CreateForm<TForm8>(nullptr)};
};

TEST_F(MeasureWindow, StartsHiddenWithItsControls) {
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->RG->GetItemIndex(), 0);
    EXPECT_EQ(form->RG->GetItems()->Get(0), "Pixels ");
    EXPECT_EQ(form->RG->GetItems()->Get(1), "ArcSeconds");
    EXPECT_FALSE(form->ArcSeconds());
    EXPECT_DOUBLE_EQ(form->FL->GetFloatValue(), 300);
}

TEST_F(MeasureWindow, FocalLengthFiveIsWrittenBackAsOne) {
    form->FL->SetFloatValue(5);
    EXPECT_DOUBLE_EQ(form->TakeFocalLength(), 1.0);
    EXPECT_DOUBLE_EQ(form->FL->GetFloatValue(), 1.0);
    form->FL->SetFloatValue(500);
    EXPECT_DOUBLE_EQ(form->TakeFocalLength(), 500);
}

TEST_F(MeasureWindow, CloseBoxReleasesTheButtonAndEndsTheLine) {
    TAdvGlassButton button(nullptr);
    button.SetDown(true);
    form->MeasureButton = &button;
    // MeasureActive is a global that the close handler must clear.
    MeasureActive = 1;
    form->Show();
    form->Close();
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(button.GetDown());
    EXPECT_EQ(MeasureActive, 0);
}

// The live image with a measuring line: a black 200 × 100 picture, the window shown.
struct MeasuringLine : testing::Test {
    // Members are built in declaration order, so host exists before image and bar are created with
    // it as owner. Host then frees both.
    std::unique_ptr<TForm8> form{CreateForm<TForm8>(nullptr)};
    TForm host{nullptr};
    TImage* image = new TImage(&host);
    TStatusBar* bar = new TStatusBar(&host);
    TPREVIEW preview;
    MeasuringLine() {
        // The free measuring functions reach the window through the global Form8.
        Form8 = form.get();
        image->SetBounds(0, 0, 200, 100);
        TBitmap black;
        black.SetPixelFormat(pf24bit);
        black.SetSize(200, 100);
        black.GetCanvas()->GetBrush()->SetColor(clBlack);
        black.GetCanvas()->FillRect(TRect(0, 0, 200, 100));
        image->GetPicture()->SetGraphic(&black);
        bar->GetPanels()->Add();
        preview.Image = image;
        preview.StatusBar = bar;
        // DrawnLineX1 is global state, so a value left by an earlier test is cleared before this
        // one runs.
        DrawnLineX1 = -1;
        form->Show();
    }
    ~MeasuringLine() override {
        // This runs before the members are destroyed. Form8 stops pointing at the form before the
        // form is freed, and the measuring globals start each test unset.
        Form8 = nullptr;
        MeasureStartX = -1;
        MeasureActive = MeasureDragging = 0;
    }
    TColor At(int x, int y) { return image->GetPicture()->GetBitmap()->GetCanvas()->GetPixel(x, y); }
};

TEST_F(MeasuringLine, DragDrawsAnExclusiveOrLineAndItsDistance) {
    ASSERT_TRUE(StartMeasuring(10, 10));
    DragMeasuring(&preview, 110, 10);
    // On the black picture the drawn line shows red at the midpoint of (10, 10)–(110, 10).
    EXPECT_EQ(At(60, 10), clRed);
    EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetText(), "Distance 100.0 pixels");
    EXPECT_GT(form->RChart1->ItemCount(), 0);
    // Moving the end erases the old line and draws the new one.
    DragMeasuring(&preview, 10, 90);
    // Drawing the old line a second time restores black under it. The new vertical line from (10,
    // 10) to (10, 90) is 80 pixels long.
    EXPECT_EQ(At(60, 10), clBlack);
    EXPECT_EQ(At(10, 50), clRed);
    EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetText(), "Distance 80.0 pixels");
}

TEST_F(MeasuringLine, ArcSecondsReadTheFocalLength) {
    form->RG->SetItemIndex(1);
    form->FL->SetFloatValue(5);
    ASSERT_TRUE(StartMeasuring(10, 10));
    // FL is read when the distance is shown, so the 10 px line gives the same text as the
    // arc_focal_5 row and FL is rewritten as 1.
    DragMeasuring(&preview, 20, 10);
    EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetText(), "10725.8 arc seconds ( 2\xC2\xB0 58' 45.8)");
    EXPECT_DOUBLE_EQ(form->FL->GetFloatValue(), 1.0);
}

TEST_F(MeasuringLine, NothingStartsWhileTheWindowIsClosed) {
    form->Hide();
    EXPECT_FALSE(StartMeasuring(10, 10));
    EXPECT_EQ(MeasureActive, 0);
}

TEST_F(MeasuringLine, ClosedWindowLeavesNoLineOnTheNextPaint) {
    ASSERT_TRUE(StartMeasuring(10, 10));
    DragMeasuring(&preview, 110, 10);
    // A release with the window open stops the drag but keeps the line's start, so the line stays.
    EndMeasuring(bar);
    EXPECT_EQ(MeasureDragging, 0);
    EXPECT_EQ(MeasureStartX, 10);
    form->Close();
    // The next paint: a fresh picture, and the line is not drawn again.
    preview.Initialize();
    // Each 24-bit row is 200 × 3 = 600 bytes, all zeroed to black.
    PreviewBitmap->SetSize(200, 100);
    for (int y = 0; y < 100; ++y)
        std::fill_n(static_cast<BYTE*>(PreviewBitmap->ScanLine(y)), 600, static_cast<BYTE>(0));
    // PaintFrame only paints a frame marked pending.
    PreviewPending = 1;
    preview.PaintFrame();
    EXPECT_EQ(At(60, 10), clBlack);
    EXPECT_EQ(form->RChart1->ItemCount(), 0);
    // The release with the window closed ends the line and clears the text.
    EndMeasuring(bar);
    EXPECT_EQ(MeasureStartX, -1);
    EXPECT_EQ(bar->GetPanels()->GetItem(0)->GetText(), "");
}

} // namespace
