// The focus aid: patch sampling, read-outs, the surface and the enlarged patch.
#include "FocusWindow.h"

#include "Globals.h"
#include "ImgCalc.h"
#include "charts/SDL_matrix.h"
#include "charts/SDL_plot3d.h"
#include "vcl/Graphics.h"
#include "instruments/VrCounter.h"
#include "instruments/VrDigit.h"
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TFocusForm* FocusForm = nullptr;

namespace {

// The counters' "no measurement yet".
constexpr int NoMeasurement = 999;

} // namespace

// The patch spans display columns fx − 20 to fx + 20 and rows fy − 20 to fy + 20. Worked example:
// with h 480 and fy 50, j 0 reads raw row 450 (the patch's top) and j 40 reads raw row 410. Peak
// starts at 0 and Low at 255, so the first sample sets both.
TFocusPatch SampleFocusPatch(const BYTE* frame, int w, int h, int fx, int fy, bool colour, bool mirror,
                             TFocusGrid& grid) {
    const auto at = [&](int row, int column) -> int {
        // Pixels outside the frame, or every pixel when frame is null, read 0, so a patch that
        // crosses the frame's edge also pulls Low down to 0.
        if (!frame || row < 0 || row >= h || column < 0 || column >= w) return 0;
        return frame[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(column)];
    };
    TFocusPatch patch;
    for (int i = 0; i < FocusPatchSize; ++i) {
        // When mirrored, columns are counted from the right edge. Worked example: w 640 and fx 100
        // give column 560 for i 0 and column 520 for i 40.
        const int c = mirror ? w - fx + 20 - i : fx - 20 + i;
        for (int j = 0; j < FocusPatchSize; ++j) {
            const int r = h - fy + 20 - j;
            const int v =
                colour ? (at(r, c) + at(r, c - 1) + at(r - 1, c) + at(r - 1, c - 1)) >> 2 : at(r, c);
            patch.Peak = std::max(patch.Peak, v);
            patch.Low = std::min(patch.Low, v);
            // Raw values are stored here; UpdateFocusAid takes Low off them afterwards.
            grid[i][j] = v;
        }
    }
    return patch;
}

TColor PeakDigitColor(double v) {
    // Inside 15..247 the colour fades from green to red at half brightness. Worked example: 100
    // gives r 50 and g 77 (155 / 2). Every other value gives full red.
    if (v >= 15 && v <= 247) {
        const int r = static_cast<int>(std::nearbyint(v)) / 2;
        const int g = static_cast<int>(std::nearbyint(255 - v)) / 2;
        return RGB(r, g, 0);
    }
    return RGB(255, 0, 0);
}

TPlotPlace FitSurfacePlot(double viewAngleX, double viewAngleZ, double scaleX, double scaleY, double scaleZ,
                          int width, int height, int labelWidth, int labelHeight) {
    // The frame takes two pixels on each side; two more keep the box off it. A z label starts 11
    // pixels right of its tick's foot (an 8-pixel tick and a 3-pixel gap).
    constexpr int Inset = 4, LabelGap = 11;
    const P3D::TRotation m = P3D::RotationMatrix(viewAngleX, viewAngleZ);
    double left = 0, right = 0, top = 0, bottom = 0;
    // Projects the eight scaled cube corners through the first two rows of the rotation matrix to
    // get the box's screen bounds; k 0 seeds all four bounds.
    for (int k = 0; k < 8; ++k) {
        const P3D::TVec v = P3D::CubeCorner(k);
        const double x = v.x * scaleX, y = v.y * scaleY, z = v.z * scaleZ;
        const double sx = x * m.M[0][0] + y * m.M[0][1] + z * m.M[0][2];
        const double sy = x * m.M[1][0] + y * m.M[1][1] + z * m.M[1][2];
        if (k == 0 || sx < left) left = sx;
        if (k == 0 || sx > right) right = sx;
        if (k == 0 || sy < top) top = sy;
        if (k == 0 || sy > bottom) bottom = sy;
    }
    // Rounds up and treats a negative height as 0. Worked example: 13 gives 7.
    const int halfLabel = (std::max(0, labelHeight) + 1) / 2;
    // Room in whole pixels, one less for the rounding of each projected point.
    const double roomX = width - 2 * Inset - LabelGap - std::max(0, labelWidth) - 1;
    const double roomY = height - 2 * Inset - 2 * halfLabel - 1;
    TPlotPlace place;
    double mag = 0.6;
    // A zero extent is skipped to avoid dividing by it, which leaves the 0.6 limit in force.
    if (right - left > 0) mag = std::min(mag, roomX / (right - left));
    if (bottom - top > 0) mag = std::min(mag, roomY / (bottom - top));
    // The floor of 0.001 keeps the magnification positive even when the room comes out negative in
    // a very small control.
    place.Magnification = std::clamp(mag, 0.001, 0.6);
    const double mx = place.Magnification;
    // The box's left edge falls at Inset plus half of the spare room. Worked example: roomX 240
    // and a projected extent from −150 to 150 give mag 0.6 and a box 180 wide, so CentX = 4 +
    // floor(30 + 90) = 124.
    place.CentX = Inset + static_cast<int>(std::floor((roomX - mx * (right - left)) / 2 - mx * left));
    place.CentY =
        Inset + halfLabel + static_cast<int>(std::floor((roomY - mx * (bottom - top)) / 2 - mx * top));
    return place;
}

VCL_REGISTER_CLASS(TFocusForm) {
    b.Field("FocusPreview", &TFocusForm::FocusPreview)
        .Field("View", &TFocusForm::View)
        .Field("maxbright", &TFocusForm::maxbright)
        .Field("MIN", &TFocusForm::MIN)
        .Field("MAX", &TFocusForm::MAX)
        .Field("Avg", &TFocusForm::Avg)
        .Field("Label1", &TFocusForm::Label1)
        .Field("Label2", &TFocusForm::Label2)
        .Field("Label3", &TFocusForm::Label3)
        .Handler("FormCreate", &TFocusForm::FormCreate)
        .Handler("FormShow", &TFocusForm::FormShow)
        .Handler("FormHide", &TFocusForm::FormHide)
        .Handler("maxbrightChange", &TFocusForm::maxbrightChange);
}

TFocusForm::~TFocusForm() {
    // Clears the shown flag together with the global, so the frame path stops treating a destroyed
    // window as visible.
    if (FocusForm == this) {
        FocusForm = nullptr;
        FocusWindowShown = 0;
    }
}

void TFocusForm::FormCreate(TObject*) {
    // Places the window at the screen's left edge, 30 pixels above the bottom.
    SetTop(Screen->GetHeight() - GetHeight() - 30);
    SetLeft(0);
    // Sizes the matrix to the patch, so UpdateFocusAid's one-based SetElem indices up to 41 stay
    // in range.
    View->GetGridMatrix()->Resize(FocusPatchSize, FocusPatchSize);
}

void TFocusForm::FormShow(TObject*) {
    FocusWindowShown = 1;
    // When a paint is already pending at show time, its frame copy was made before the window
    // showed, so the next UpdateFocusAid skips exactly one update.
    staleCopy_ = PreviewPending != -1;
}

void TFocusForm::FormHide(TObject*) {
    FocusWindowShown = 0;
}

void TFocusForm::maxbrightChange(TObject*) {
    // Sets only the lit colour from the value; UpdateFocusAid sets both palette colours before it
    // sets the value.
    maxbright->GetPalette()->SetHigh(PeakDigitColor(maxbright->GetValue()));
}

void TFocusForm::ApplyScreenLayout(int screenWidth, int screenHeight) {
    // Only exactly 800 × 600 counts as small; every other size gets the surface and the full
    // width.
    const bool small = screenWidth == 800 && screenHeight == 600;
    SetWidth(small ? 297 : 620);
    View->SetVisible(!small);
    View->SetEnabled(!small);
}

TSize TFocusForm::ZLabelSize() {
    // The measuring bitmap is created once; a 1 × 1 canvas is enough for TextExtent.
    if (!labelMeter_) {
        labelMeter_ = std::make_unique<TBitmap>();
        labelMeter_->SetSize(1, 1);
    }
    TFont* font = labelMeter_->GetCanvas()->GetFont();
    font->Assign(View->GetFont());
    font->SetHeight(-11); // 8 points at 96 pixels per inch, as the plot draws its labels
    // The widest label is the high end's: its digits, the point and the decimals.
    const double high = std::max(std::fabs(View->GetRangeZHigh()), std::fabs(View->GetRangeZLow()));
    // Worked example: a range of 265 gives floor(2.42) + 1 = 3 digits, and a negative default
    // decimal place count gives 2, so the sample is "000.00", or "-000.00" when the low end is
    // negative.
    const int digits = high >= 1 ? static_cast<int>(std::floor(std::log10(high))) + 1 : 1;
    const int decimals = View->GetDecPlaceZ() >= 0 ? View->GetDecPlaceZ() : 2;
    AnsiString sample(static_cast<std::size_t>(std::clamp(digits, 1, 15)), '0');
    if (View->GetRangeZLow() < 0) sample = "-" + sample;
    if (decimals > 0) sample += "." + AnsiString(static_cast<std::size_t>(decimals), '0');
    return labelMeter_->GetCanvas()->TextExtent(sample);
}

void TFocusForm::UpdateFocusAid(TPREVIEW& preview, const BYTE* frame, int w, int h, int displayWidth,
                                int displayHeight, const TBitmap* display, bool levels) {
    // A one-shot skip set by FormShow.
    if (staleCopy_) {
        staleCopy_ = false;
        return;
    }
    // A FocusX of −1 means no point has been chosen yet: the point is centred (a 640 × 480 display
    // gives 320, 240) and the counters are marked for a reset.
    if (preview.FocusX == -1) {
        MIN->SetValue(NoMeasurement);
        preview.FocusX = displayWidth / 2;
        preview.FocusY = displayHeight / 2;
    }
    const int fx = preview.FocusX, fy = preview.FocusY;
    const TFocusPatch patch =
        SampleFocusPatch(frame, w, h, fx, fy, preview.ColorMode != 0, preview.Mirror != 0, grid_);
    const int peak = patch.Peak, low = patch.Low;

    // A reset happens on first use or whenever MIN has been set to the marker.
    const bool reset = MIN->GetValue() == NoMeasurement;
    if (reset) {
        MIN->SetValue(peak);
        MAX->SetValue(peak);
        Avg->SetValue(peak);
        // Filling the ring with the first peak makes the average start at that value instead of
        // mixing in earlier readings.
        std::fill(std::begin(preview.PeakRing), std::end(preview.PeakRing), static_cast<std::uint8_t>(peak));
        preview.PeakIndex = 0;
    } else {
        if (peak < MIN->GetValue()) MIN->SetValue(peak);
        if (peak > MAX->GetValue()) MAX->SetValue(peak);
        preview.PeakRing[preview.PeakIndex] = static_cast<std::uint8_t>(peak);
        // The index wraps over 0..4, and the average is the truncated mean of the last five peaks.
        // Worked example: 100, 101, 101, 102 and 102 give 506 / 5 = 101.
        preview.PeakIndex = (preview.PeakIndex + 1) % 5;
        int sum = 0;
        for (std::uint8_t p : preview.PeakRing)
            sum += p;
        Avg->SetValue(sum / 5);
    }
    TColor colour = RGB(192, 192, 0);
    // The colour turns green when the peak exceeds the average by more than a third of the min–max
    // span. Worked example: average 100, min 80 and max 140 give a threshold of 120, so 121 is
    // green. On a reset it is always yellow.
    if (!reset && peak > Avg->GetValue() + (MAX->GetValue() - MIN->GetValue()) / 3) colour = RGB(0, 255, 0);
    maxbright->GetPalette()->SetLow(colour);
    maxbright->GetPalette()->SetHigh(colour);

    if (!preview.NoSurfacePlot) {
        // Element (i + 1, j + 1): the matrix counts from 1. One change notice for the whole grid.
        TMatrix* matrix = View->GetGridMatrix();
        // Detaches the handler during the 1681 SetElem calls, then restores it and fires it once;
        // when no handler is set, nothing fires.
        const TNotifyEvent notice = matrix->OnChange;
        matrix->OnChange = nullptr;
        for (int i = 0; i < FocusPatchSize; ++i)
            for (int j = 0; j < FocusPatchSize; ++j) {
                // Takes the low value off each sample so the surface starts at zero; Grid()
                // returns these offset values.
                grid_[i][j] = std::max(0, grid_[i][j] - low);
                matrix->SetElem(i + 1, j + 1, grid_[i][j]);
            }
        matrix->OnChange = notice;
        if (notice) notice(matrix);
        // Worked example: peak 200 and low 50 put the colour scale's top at 60 and the z range's
        // top at 160.
        View->SetColorScaleHigh((peak - low) * 2 / 5);
        View->SetRangeZHigh(peak - low + 10);
        // The box and its z labels inside the control, whatever its size and view.
        const TSize label = ZLabelSize();
        const int labelWidth = label.cx, labelHeight = label.cy;
        const TPlotPlace place = FitSurfacePlot(
            View->GetViewAngleX(), View->GetViewAngleZ(), View->GetScaleFactX(), View->GetScaleFactY(),
            View->GetScaleFactZ(), View->GetWidth(), View->GetHeight(), labelWidth, labelHeight);
        if (View->GetCentX() != place.CentX) View->SetCentX(place.CentX);
        if (View->GetCentY() != place.CentY) View->SetCentY(place.CentY);
        View->SetMagnification(place.Magnification);
        View->Invalidate();
    }
    maxbright->SetValue(peak);

    // The enlarged patch, mapped through the levels as the live image is; outside the bitmap black.
    if (!display || !FocusPreview) return;
    TBitmap patchBitmap;
    patchBitmap.SetPixelFormat(pf24bit);
    patchBitmap.SetSize(FocusPatchSize, FocusPatchSize);
    const int left = fx - 20, top = fy - 20;
    const int dw = display->GetWidth(), dh = display->GetHeight();
    // From 32-bit source pixels only the first three bytes are kept; any other format is read as
    // three bytes per pixel.
    const int bpp = display->GetPixelFormat() == pf32bit ? 4 : 3;
    for (int y = 0; y < FocusPatchSize; ++y) {
        auto* out = static_cast<BYTE*>(patchBitmap.ScanLine(y));
        // Each row is cleared to black first, so pixels outside the display stay black, and rows
        // above or below the display skip the levels step.
        std::memset(out, 0, FocusPatchSize * 3);
        const int sy = top + y;
        if (sy < 0 || sy >= dh) continue;
        const auto* in = static_cast<const BYTE*>(display->ScanLine(sy));
        for (int x = 0; x < FocusPatchSize; ++x) {
            const int sx = left + x;
            if (sx < 0 || sx >= dw) continue;
            std::memcpy(out + 3 * x, in + bpp * sx, 3);
        }
        // With levels on, the whole row, including its black fill, goes through ApplyContrastTable
        // in place.
        if (levels) ApplyContrastTable(out, out, FocusPatchSize * 3);
    }
    TBitmap* target = FocusPreview->GetPicture()->GetBitmap();
    // When the picture has no bitmap or its size differs from the control's, a control-sized
    // 24-bit bitmap is handed to the picture, and target is then fetched again from the picture.
    if (!target || target->GetWidth() != FocusPreview->GetWidth() ||
        target->GetHeight() != FocusPreview->GetHeight()) {
        TBitmap sized;
        sized.SetPixelFormat(pf24bit);
        sized.SetSize(FocusPreview->GetWidth(), FocusPreview->GetHeight());
        FocusPreview->GetPicture()->SetGraphic(&sized);
        target = FocusPreview->GetPicture()->GetBitmap();
    }
    if (target->GetPixelFormat() != pf24bit) target->SetPixelFormat(pf24bit);
    // Stretches the 41 × 41 patch to the size of the control.
    StretchBitmap(patchBitmap, *target);
    FocusPreview->Invalidate();
}
