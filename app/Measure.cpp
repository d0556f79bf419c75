// The measurement window, the distance text, the line profile and its range.
#include "Measure.h"

#include "editing/AdvEdit.h"
#include "editing/Lucombo.h"
#include "Globals.h"
#include "charts/SDL_rchart.h"
#include "office/AdvGlassButton.h"
#include "preview.h"
#include "vcl/ComCtrls.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Set by StartMeasuring and cleared by FormHide and by EndMeasuring once the window is closed.
std::uint8_t MeasureActive = 0;
std::uint8_t MeasureDragging = 0;
std::int32_t MeasureDistanceX = 0, MeasureDistanceY = 0;
// Starts with both bounds unset, and DragMeasuring unsets them again before each redraw.
TProfileRange ProfileRange;
TForm8* Form8 = nullptr;

namespace {

constexpr double PixelSizeMicrons = 5.2;

// A bound moves to value after three passes in a row beyond it; a pass on the other side (or on
// it) clears that direction's count.
void Follow(std::int32_t& bound, int value, int& up, int& down) {
    if (value > bound) {
        down = 0;
        // Example: with a bound of 100, three passes of 120 move it to 120 on the third pass; a
        // pass of 80 in between starts the count again from zero.
        if (++up >= 3) {
            bound = value;
            up = 0;
        }
    } else if (value < bound) {
        up = 0;
        if (++down >= 3) {
            bound = value;
            down = 0;
        }
    } else {
        up = down = 0;
    }
}

int RedAt(const TBitmap& bitmap, int x, int y) {
    // Points outside the bitmap read 0, as does a missing scan line.
    if (x < 0 || y < 0 || x >= bitmap.GetWidth() || y >= bitmap.GetHeight()) return 0;
    const int bpp = bitmap.GetPixelFormat() == pf32bit ? 4 : 3;
    const auto* row = static_cast<const BYTE*>(bitmap.ScanLine(y));
    // Takes the third byte of each 3- or 4-byte pixel, the red one in blue-green-red order.
    return row ? row[x * bpp + 2] : 0;
}

} // namespace

double EffectiveFocalLength(double focalLength) {
    // Example: 8 gives 1.0, and 10 stays 10.
    return focalLength < 10 ? 1.0 : focalLength;
}

AnsiString DistanceText(double d, bool arcSeconds, double focalLength, int zoom, int binning) {
    if (!arcSeconds) return Format("Distance %3.1f pixels", {d});
    // A zoom of 0 or less counts as 1, and binning is clamped to a factor of 1, 2 or 4. Example: d
    // 10, zoom 100, binning 2 gives 10 × 100 / 100 × 2 = 20 sensor pixels.
    const double sensor =
        d * 100.0 / std::max(zoom, 1) * static_cast<double>(1 << std::clamp(binning - 1, 0, 2));
    // Example: 20 sensor pixels of 5.2 µm at 1000 mm give 206.265 × 104 / 1000 ≈ 21.5 arc seconds.
    const double a = 206.265 * sensor * PixelSizeMicrons / EffectiveFocalLength(focalLength);
    // Example: a = 3725.5 gives 1°, trunc(62.09) % 60 = 2', and 3725.5 − 3600 − 120 = 5.5".
    const int deg = static_cast<int>(std::trunc(a / 3600));
    const int min = static_cast<int>(std::trunc(a / 60)) % 60;
    const double sec = a - deg * 3600.0 - min * 60.0;
    return Format("%5.1f arc seconds (%2d\xC2\xB0 %2d' %2.1f)", {a, deg, min, sec});
}

std::vector<int> ProfileSamples(const TBitmap& bitmap, int x1, int y1, int x2, int y2) {
    std::vector<int> samples;
    const int dx = x2 - x1, dy = y2 - y1;
    const int length = std::max(std::abs(dx), std::abs(dy));
    if (length <= 20) return samples;
    // The longer axis moves one pixel per step and the shorter axis a fraction, so each step reads
    // one sample.
    const double sx = static_cast<double>(dx) / length, sy = static_cast<double>(dy) / length;
    samples.reserve(static_cast<std::size_t>(length) + 1);
    samples.push_back(RedAt(bitmap, x1, y1));
    for (int i = 1; i <= length; ++i) {
        const double x = std::nearbyint(x1 + i * sx), y = std::nearbyint(y1 + i * sy);
        samples.push_back(RedAt(bitmap, static_cast<int>(x), static_cast<int>(y)));
        // The step before the last is already within 1.5 pixels on both axes, so the loop ends
        // there.
        if (std::fabs(x - x2) < 1.5 && std::fabs(y - y2) < 1.5) break;
    }
    return samples;
}

void TProfileRange::Update(int low, int high) {
    // Bounds snap to bands of 20, and the top is always one band up. Example: low 37 gives 20,
    // high 37 gives 40, and high 40 gives 60.
    const int lo = static_cast<int>(std::trunc(low / 20.0)) * 20;
    const int hi = (static_cast<int>(std::trunc(high / 20.0)) + 1) * 20;
    // While a bound is unset, the new values are taken at once, with no three-pass lag, and all
    // counts are cleared.
    if (High == 999 || Low == 999) {
        if (High == 999) High = hi;
        if (Low == 999) Low = lo;
        LowUp = LowDown = HighUp = HighDown = 0;
        return;
    }
    Follow(High, hi, HighUp, HighDown);
    Follow(Low, lo, LowUp, LowDown);
}

void LineProfile(TRChart* chart, const TBitmap* bitmap, int x1, int y1, int x2, int y2) {
    if (!chart) return;
    // Items, ranges and the showing of the items: one paint of the chart. The update ends
    // whatever happens in it, or the chart would hold back every later paint.
    const TChartUpdate held(chart);
    chart->ClearItems();
    std::vector<int> samples;
    if (bitmap) samples = ProfileSamples(*bitmap, x1, y1, x2, y2);
    // With no samples, the Y range falls back to these values and the X range is 1..1.
    int low = 999, high = 0, n = 1;
    if (!samples.empty()) {
        chart->SetDataColor(clRed);
        low = high = samples[0];
        chart->MoveTo(1, samples[0]);
        for (std::size_t i = 1; i < samples.size(); ++i) {
            low = std::min(low, samples[i]);
            high = std::max(high, samples[i]);
            chart->LineTo(static_cast<double>(i), samples[i]);
        }
        n = static_cast<int>(samples.size());
    }
    ProfileRange.Update(low, high);
    chart->SetRange(1, 0, ProfileRange.Low, n, ProfileRange.High);
    chart->ShowItems();
}

VCL_REGISTER_CLASS(TForm8) {
    b.Field("RG", &TForm8::RG)
        .Field("LUEdit2", &TForm8::LUEdit2)
        .Field("FL", &TForm8::FL)
        .Field("RChart1", &TForm8::RChart1)
        .Handler("FormCreate", &TForm8::FormCreate)
        .Handler("FormHide", &TForm8::FormHide);
}

TForm8::~TForm8() {
    // Clears the global, so later calls see no form instead of a destroyed one.
    if (Form8 == this) Form8 = nullptr;
}

void TForm8::FormCreate(TObject*) {
    Hide();
}

void TForm8::FormHide(TObject*) {
    // Hiding ends any measuring and releases the main window's button.
    MeasureActive = 0;
    if (MeasureButton) MeasureButton->SetDown(false);
}

bool TForm8::ArcSeconds() const {
    return RG->GetItemIndex() == 1;
}

double TForm8::TakeFocalLength() {
    const double f = FL->GetFloatValue();
    // Writes 1 back, so the field shows the value the arithmetic uses.
    if (f < 10) FL->SetFloatValue(1.0);
    return EffectiveFocalLength(f);
}

// ---------------------------------------------------------------------------------------------
// The line on the live image and the mouse steps that make it

void TPREVIEW::DrawMeasurement() {
    TRChart* chart = Form8 ? Form8->RChart1 : nullptr;
    // A start of −1 means no line, so the chart is emptied.
    if (MeasureStartX == -1 || !MeasureActive) {
        if (chart) chart->ClearItems();
        return;
    }
    if (!Image) return;
    TCanvas* canvas = Image->GetCanvas();
    // The XOR pen makes a second drawing of the same line restore the pixels. That is how the
    // previous line is erased here; a DrawnLineX1 of −1 means nothing is on screen.
    canvas->GetPen()->SetMode(pmXor);
    canvas->GetPen()->SetColor(clRed);
    canvas->GetPen()->SetWidth(1);
    if (DrawnLineX1 != -1) {
        canvas->MoveTo(DrawnLineX1, DrawnLineY1);
        canvas->LineTo(DrawnLineX2, DrawnLineY2);
        DrawnLineX1 = -1;
    }
    // While the window is hidden, the old line is erased but no new one is drawn.
    if (!Form8 || !Form8->GetVisible()) {
        canvas->GetPen()->SetMode(pmCopy);
        return;
    }
    // The profile is read before the new XOR line is drawn, so the line's own pixels stay out of
    // the samples.
    LineProfile(chart, Image->GetPicture()->GetBitmap(), MeasureStartX, MeasureStartY, MeasureEndX,
                MeasureEndY);
    DrawnLineX1 = MeasureStartX;
    DrawnLineY1 = MeasureStartY;
    DrawnLineX2 = MeasureEndX;
    DrawnLineY2 = MeasureEndY;
    canvas->MoveTo(DrawnLineX1, DrawnLineY1);
    canvas->LineTo(DrawnLineX2, DrawnLineY2);
    canvas->GetPen()->SetMode(pmCopy);
    Image->Invalidate();

    const double d = std::hypot(static_cast<double>(MeasureEndX - MeasureDistanceX),
                                static_cast<double>(MeasureEndY - MeasureDistanceY));
    const bool arc = Form8->ArcSeconds();
    // The focal length is read only in arc-second mode; otherwise the 0 is ignored.
    const AnsiString text = DistanceText(d, arc, arc ? Form8->TakeFocalLength() : 0, Zoom, Binning);
    if (StatusBar && StatusBar->GetPanels()->Count() > 0) StatusBar->GetPanels()->GetItem(0)->SetText(text);
}

bool StartMeasuring(int x, int y) {
    // Returns false while the window is hidden, leaving the press to the caller.
    if (!Form8 || !Form8->GetVisible()) return false;
    MeasureActive = 1;
    MeasureDragging = 1;
    Form8->Show();
    // Start, end and distance origin all sit at the press point, so the line starts at zero
    // length.
    MeasureStartX = MeasureEndX = MeasureDistanceX = x;
    MeasureStartY = MeasureEndY = MeasureDistanceY = y;
    return true;
}

void DragMeasuring(TPREVIEW* preview, int x, int y) {
    if (!Form8 || !Form8->GetVisible() || !MeasureDragging) return;
    // Because of this reset, the first Update after each drag takes the new line's range at once.
    // The three-pass lag applies only to other calls of DrawMeasurement.
    ProfileRange.Reset();
    MeasureEndX = x;
    MeasureEndY = y;
    if (preview) preview->DrawMeasurement();
}

void EndMeasuring(TStatusBar* statusBar) {
    if (!Form8) return;
    MeasureDragging = 0;
    // While the window shows, the line stays and only the drag ends.
    if (Form8->GetVisible()) return;
    MeasureActive = 0;
    // A start of −1 makes DrawMeasurement empty the chart and draw nothing.
    MeasureStartX = -1;
    if (statusBar && statusBar->GetPanels()->Count() > 0) statusBar->GetPanels()->GetItem(0)->SetText("");
}
