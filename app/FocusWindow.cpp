// The focus aid: patch sampling, read-outs, the surface and the enlarged patch.
#include "FocusWindow.h"

#include "Globals.h"
#include "ImgCalc.h"
#include "charts/SDL_matrix.h"
#include "charts/SDL_plot3d.h"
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

TFocusPatch SampleFocusPatch(const BYTE* frame, int w, int h, int fx, int fy, bool colour, bool mirror,
                             TFocusGrid& grid) {
    const auto at = [&](int row, int column) -> int {
        if (!frame || row < 0 || row >= h || column < 0 || column >= w) return 0;
        return frame[static_cast<std::size_t>(row) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(column)];
    };
    TFocusPatch patch;
    for (int i = 0; i < FocusPatchSize; ++i) {
        const int c = mirror ? w - fx + 20 - i : fx - 20 + i;
        for (int j = 0; j < FocusPatchSize; ++j) {
            const int r = h - fy + 20 - j;
            const int v =
                colour ? (at(r, c) + at(r, c - 1) + at(r - 1, c) + at(r - 1, c - 1)) >> 2 : at(r, c);
            patch.Peak = std::max(patch.Peak, v);
            patch.Low = std::min(patch.Low, v);
            grid[i][j] = v;
        }
    }
    return patch;
}

TColor PeakDigitColor(double v) {
    if (v >= 15 && v <= 247) {
        const int r = static_cast<int>(std::nearbyint(v)) / 2;
        const int g = static_cast<int>(std::nearbyint(255 - v)) / 2;
        return RGB(r, g, 0);
    }
    return RGB(255, 0, 0);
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
    if (FocusForm == this) {
        FocusForm = nullptr;
        FocusWindowShown = 0;
    }
}

void TFocusForm::FormCreate(TObject*) {
    SetTop(Screen->GetHeight() - GetHeight() - 30);
    SetLeft(0);
    View->GetGridMatrix()->Resize(FocusPatchSize, FocusPatchSize);
}

void TFocusForm::FormShow(TObject*) {
    FocusWindowShown = 1;
    staleCopy_ = PreviewPending != -1;
}

void TFocusForm::FormHide(TObject*) {
    FocusWindowShown = 0;
}

void TFocusForm::maxbrightChange(TObject*) {
    maxbright->GetPalette()->SetHigh(PeakDigitColor(maxbright->GetValue()));
}

void TFocusForm::ApplyScreenLayout(int screenWidth, int screenHeight) {
    const bool small = screenWidth == 800 && screenHeight == 600;
    SetWidth(small ? 297 : 620);
    View->SetVisible(!small);
    View->SetEnabled(!small);
}

void TFocusForm::UpdateFocusAid(TPREVIEW& preview, const BYTE* frame, int w, int h, int displayWidth,
                                int displayHeight, const TBitmap* display, bool levels) {
    if (staleCopy_) {
        staleCopy_ = false;
        return;
    }
    if (preview.FocusX == -1) {
        MIN->SetValue(NoMeasurement);
        preview.FocusX = displayWidth / 2;
        preview.FocusY = displayHeight / 2;
    }
    const int fx = preview.FocusX, fy = preview.FocusY;
    const TFocusPatch patch =
        SampleFocusPatch(frame, w, h, fx, fy, preview.ColorMode != 0, preview.Mirror != 0, grid_);
    const int peak = patch.Peak, low = patch.Low;

    const bool reset = MIN->GetValue() == NoMeasurement;
    if (reset) {
        MIN->SetValue(peak);
        MAX->SetValue(peak);
        Avg->SetValue(peak);
        std::fill(std::begin(preview.PeakRing), std::end(preview.PeakRing), static_cast<std::uint8_t>(peak));
        preview.PeakIndex = 0;
    } else {
        if (peak < MIN->GetValue()) MIN->SetValue(peak);
        if (peak > MAX->GetValue()) MAX->SetValue(peak);
        preview.PeakRing[preview.PeakIndex] = static_cast<std::uint8_t>(peak);
        preview.PeakIndex = (preview.PeakIndex + 1) % 5;
        int sum = 0;
        for (std::uint8_t p : preview.PeakRing)
            sum += p;
        Avg->SetValue(sum / 5);
    }
    TColor colour = RGB(192, 192, 0);
    if (!reset && peak > Avg->GetValue() + (MAX->GetValue() - MIN->GetValue()) / 3) colour = RGB(0, 255, 0);
    maxbright->GetPalette()->SetLow(colour);
    maxbright->GetPalette()->SetHigh(colour);

    if (!preview.NoSurfacePlot) {
        // Element (i + 1, j + 1): the matrix counts from 1. One change notice for the whole grid.
        TMatrix* matrix = View->GetGridMatrix();
        const TNotifyEvent notice = matrix->OnChange;
        matrix->OnChange = nullptr;
        for (int i = 0; i < FocusPatchSize; ++i)
            for (int j = 0; j < FocusPatchSize; ++j) {
                grid_[i][j] = std::max(0, grid_[i][j] - low);
                matrix->SetElem(i + 1, j + 1, grid_[i][j]);
            }
        matrix->OnChange = notice;
        if (notice) notice(matrix);
        View->SetColorScaleHigh((peak - low) * 2 / 5);
        View->SetRangeZHigh(peak - low + 10);
        View->SetMagnification(0.6);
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
    const int bpp = display->GetPixelFormat() == pf32bit ? 4 : 3;
    for (int y = 0; y < FocusPatchSize; ++y) {
        auto* out = static_cast<BYTE*>(patchBitmap.ScanLine(y));
        std::memset(out, 0, FocusPatchSize * 3);
        const int sy = top + y;
        if (sy < 0 || sy >= dh) continue;
        const auto* in = static_cast<const BYTE*>(display->ScanLine(sy));
        for (int x = 0; x < FocusPatchSize; ++x) {
            const int sx = left + x;
            if (sx < 0 || sx >= dw) continue;
            std::memcpy(out + 3 * x, in + bpp * sx, 3);
        }
        if (levels) ApplyContrastTable(out, out, FocusPatchSize * 3);
    }
    TBitmap* target = FocusPreview->GetPicture()->GetBitmap();
    if (!target || target->GetWidth() != FocusPreview->GetWidth() ||
        target->GetHeight() != FocusPreview->GetHeight()) {
        TBitmap sized;
        sized.SetPixelFormat(pf24bit);
        sized.SetSize(FocusPreview->GetWidth(), FocusPreview->GetHeight());
        FocusPreview->GetPicture()->SetGraphic(&sized);
        target = FocusPreview->GetPicture()->GetBitmap();
    }
    if (target->GetPixelFormat() != pf24bit) target->SetPixelFormat(pf24bit);
    StretchBitmap(patchBitmap, *target);
    FocusPreview->Invalidate();
}
