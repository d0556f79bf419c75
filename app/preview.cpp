// The preview painter: frame conversion into PreviewBitmap, mirroring, zoom, levels, overlay and
// centring of the main window's image.
#include "preview.h"

#include "CMOSDLL.h"
#include "FocusWindow.h"
#include "Histogram.h"
#include "Globals.h"
#include "ImgCalc.h"
#include "kernel/Kernel.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define SKARVEL_X86_EXPAND 1
#include <immintrin.h>
#else
#define SKARVEL_X86_EXPAND 0
#endif

TBitmap* PreviewBitmap = nullptr;
std::int32_t MeasureStartX = -1, MeasureStartY = 0, MeasureEndX = 0, MeasureEndY = 0;
std::int32_t DrawnLineX1 = -1, DrawnLineY1 = 0, DrawnLineX2 = 0, DrawnLineY2 = 0;

namespace {

// Whether PreviewBitmap holds a frame not yet painted: mirroring and the overlay change it in place,
// so they are applied once per converted frame, never twice to the same picture.
bool PreviewFresh = false;

int BytesPerPixel(const TBitmap& bitmap) {
    return bitmap.GetPixelFormat() == pf32bit ? 4 : 3;
}

#if SKARVEL_X86_EXPAND
// Sixteen pixels at a time: three byte shuffles spread them over 48 bytes.
__attribute__((target("ssse3"))) int ExpandMonoRow16(const BYTE* source, BYTE* destination, int width) {
    const __m128i m0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i m1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i m2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        BYTE* out = destination + 3 * x;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(in, m0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(in, m1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_shuffle_epi8(in, m2));
    }
    return x;
}

bool HasByteShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

} // namespace

void ExpandMonoRow(const BYTE* source, BYTE* destination, int width) {
    int x = 0;
#if SKARVEL_X86_EXPAND
    if (HasByteShuffle()) {
        x = ExpandMonoRow16(source, destination, width);
        destination += 3 * x;
    }
#endif
    // Four pixels per three words.
    for (; x + 4 <= width; x += 4) {
        const std::uint32_t a = source[x], b = source[x + 1], c = source[x + 2], d = source[x + 3];
        const std::uint32_t w0 = a * 0x010101u | b << 24;
        const std::uint32_t w1 = b * 0x0101u | c * 0x01010000u;
        const std::uint32_t w2 = c | d * 0x01010100u;
        std::memcpy(destination, &w0, 4);
        std::memcpy(destination + 4, &w1, 4);
        std::memcpy(destination + 8, &w2, 4);
        destination += 12;
    }
    for (; x < width; ++x) {
        destination[0] = destination[1] = destination[2] = source[x];
        destination += 3;
    }
}

void ConvertFrameToBitmap(const ImageLst& frame, bool colour, TBitmap& bitmap) {
    const int w = std::max(frame.Width, 0);
    const int h = std::max(frame.Height, 0);
    if (bitmap.GetPixelFormat() != pf24bit) bitmap.SetPixelFormat(pf24bit);
    if (colour) {
        const int rows = h - 1;
        if (rows < 1 || w == 0) {
            bitmap.SetSize(w, 0);
            return;
        }
        bitmap.SetSize(w, rows);
        const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
        auto* lowest = static_cast<BYTE*>(bitmap.ScanLine(rows - 1));
        if (static_cast<std::size_t>(bitmap.BytesPerRow()) == rowBytes) {
            DebayerImageChecked(frame.Data, lowest, w, rows);
        } else {
            // Rows with padding: interpolate packed, then place row by row.
            std::vector<BYTE> packed(rowBytes * rows);
            DebayerImageChecked(frame.Data, packed.data(), w, rows);
            for (int r = 0; r < rows; ++r)
                std::memcpy(bitmap.ScanLine(rows - 1 - r), packed.data() + rowBytes * r, rowBytes);
        }
        return;
    }
    bitmap.SetSize(w, h);
    for (int r = 0; r < h; ++r)
        ExpandMonoRow(frame.Data + static_cast<std::size_t>(r) * w,
                      static_cast<BYTE*>(bitmap.ScanLine(h - 1 - r)), w);
}

void ConvertFrameToPreview(const ImageLst& frame, bool colour) {
    if (!PreviewBitmap) return;
    ConvertFrameToBitmap(frame, colour, *PreviewBitmap);
    PreviewFresh = true;
}

void MirrorBitmap(TBitmap* bitmap) {
    if (!bitmap) return;
    const int w = bitmap->GetWidth();
    const int bpp = BytesPerPixel(*bitmap);
    for (int y = 0; y < bitmap->GetHeight(); ++y) {
        auto* row = static_cast<BYTE*>(bitmap->ScanLine(y));
        if (!row) continue;
        for (int l = 0, r = w - 1; l < r; ++l, --r)
            std::swap_ranges(row + l * bpp, row + l * bpp + bpp, row + r * bpp);
    }
}

void StretchBitmap(const TBitmap& source, TBitmap& destination, bool levels) {
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    const int bpp = BytesPerPixel(source);
    if (bpp != BytesPerPixel(destination)) return;
    const std::size_t rowBytes = static_cast<std::size_t>(dw) * bpp;

    std::vector<int> columns;
    const bool sameWidth = sw == dw;
    if (!sameWidth) {
        columns.resize(dw);
        for (int x = 0; x < dw; ++x)
            columns[x] = static_cast<int>(static_cast<std::int64_t>(x) * sw / dw) * bpp;
    }
    // A zoomed row is picked from its source row, level-mapped first when asked.
    std::vector<BYTE> mapped;
    if (levels && !sameWidth) mapped.resize(static_cast<std::size_t>(sw) * bpp);
    int lastSourceRow = -1;
    const BYTE* lastRow = nullptr;
    for (int y = 0; y < dh; ++y) {
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * sh / dh);
        auto* out = static_cast<BYTE*>(destination.ScanLine(y));
        if (sy == lastSourceRow) {
            // An enlarged row repeats the row above it.
            std::memcpy(out, lastRow, rowBytes);
            continue;
        }
        const auto* in = static_cast<const BYTE*>(source.ScanLine(sy));
        if (sameWidth) {
            if (levels)
                ApplyContrastTable(in, out, rowBytes);
            else
                std::memcpy(out, in, rowBytes);
            lastSourceRow = sy;
            lastRow = out;
            continue;
        }
        if (levels) {
            ApplyContrastTable(in, mapped.data(), mapped.size());
            in = mapped.data();
        }
        if (bpp == 3) {
            for (int x = 0; x < dw; ++x) {
                const BYTE* p = in + columns[x];
                out[3 * x] = p[0];
                out[3 * x + 1] = p[1];
                out[3 * x + 2] = p[2];
            }
        } else {
            for (int x = 0; x < dw; ++x)
                std::memcpy(out + 4 * x, in + columns[x], 4);
        }
        lastSourceRow = sy;
        lastRow = out;
    }
}

TPREVIEW::TPREVIEW() : TThread(true) {}

TPREVIEW::~TPREVIEW() {
    if (PreviewBitmap) {
        delete PreviewBitmap;
        PreviewBitmap = nullptr;
    }
}

void TPREVIEW::Initialize() {
    if (!PreviewBitmap) PreviewBitmap = new TBitmap();
    PreviewBitmap->SetPixelFormat(pf24bit);
    PreviewFresh = false;
    Zoom = 100;
    Mirror = 0;
    FocusX = -1;
}

void TPREVIEW::PaintFrame() {
    if (PreviewPending == -1) return;
    // However the paint ends, an error in a tool window included (the error goes on to be shown),
    // it is over: the next frame may ask for another.
    struct TPaintEnd {
        ~TPaintEnd() {
            ReleaseSemaphore(PreviewSemaphore, 1, nullptr);
            PreviewPending = -1;
        }
    } paintEnd;
    if (PreviewBitmap) {
        const int zoom = std::max<std::int32_t>(Zoom, 1);
        const int w = PreviewBitmap->GetWidth();
        const int h = PreviewBitmap->GetHeight();
        TBitmap* display = Image ? Image->GetPicture()->GetBitmap() : nullptr;
        const int dw = w * zoom / 100;
        const int dh = h * zoom / 100;
        if (display && (display->GetWidth() != dw || display->GetHeight() != dh)) display->SetSize(dw, dh);

        if (PreviewFresh) {
            if (Mirror) MirrorBitmap(PreviewBitmap);
            DrawOverlayText(PreviewBitmap, GetOverlayText());
            PreviewFresh = false;
        }
        // The levels are mapped on the way into the display bitmap, so the frame keeps its own values
        // and a repaint never maps them twice.
        const bool levels = BlackLevel != 0 || WhiteLevel != 255;
        if (levels) BuildContrastTable(BlackLevel, WhiteLevel);

        try {
            if (display) {
                StretchBitmap(*PreviewBitmap, *display, levels);
                int left = Image->GetLeft();
                int top = Image->GetTop();
                if (ScrollBox) {
                    const int boxWidth = ScrollBox->GetClientWidth();
                    const int boxHeight = ScrollBox->GetClientHeight();
                    // Centred while smaller than the box; back at the origin once it is not.
                    left = boxWidth > dw ? (boxWidth - dw) / 2 : std::min(left, 0);
                    top = boxHeight > dh ? (boxHeight - dh) / 2 : std::min(top, 0);
                }
                Image->SetBounds(left, top, dw, dh);
                // The fresh picture holds no line: draw the current one anew.
                DrawnLineX1 = -1;
                DrawMeasurement();
                Image->Invalidate();
            }
        } catch (const std::exception&) {
            // A failed stretch or repaint loses this paint only.
        }
        if (HistogramForm && HistogramForm->GetVisible())
            HistogramForm->UpdateHistogram(FrameCopyBuffer, w, ColorMode != 0, h);
        if (FocusForm && FocusForm->GetVisible())
            FocusForm->UpdateFocusAid(*this, FrameCopyBuffer, FrameCopyWidth, FrameCopyHeight, w, h,
                                      PreviewBitmap, levels);
    }
}
