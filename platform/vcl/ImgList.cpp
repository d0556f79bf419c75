// Image lists and alpha-masked bitmap drawing.
#include "vcl/ImgList.h"

#include <algorithm>
#include <cstring>

namespace {
// This assumes a 32-bit pixel format with 4 bytes per pixel, and does no bounds check. Every
// caller converts to pf32bit first.
BYTE* Pixel(const TBitmap* b, int x, int y) {
    return static_cast<BYTE*>(b->ScanLine(y)) + x * 4;
}

// A 32-bit copy of (sx, sy, w, h) of a picture; alpha 0 where `transparent` says so.
std::unique_ptr<TBitmap> Cut(TBitmap* image, int sx, int sy, int w, int h,
                             const std::function<bool(int, int, TColor)>& transparent) {
    // Pixels past the source's right or bottom edge become all zero, including alpha, so they are
    // transparent. The picture is copied and converted to 32 bits on each call, which leaves the
    // caller's bitmap untouched.
    auto out = std::make_unique<TBitmap>();
    out->SetPixelFormat(pf32bit);
    out->SetSize(w, h);
    TBitmap source;
    source.Assign(image);
    source.SetPixelFormat(pf32bit);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inside = sx + x < source.GetWidth() && sy + y < source.GetHeight();
            BYTE* d = Pixel(out.get(), x, y);
            if (!inside) {
                std::memset(d, 0, 4);
                continue;
            }
            const BYTE* s = Pixel(&source, sx + x, sy + y);
            // Memory order is blue, green, red, so the colour is rebuilt with red in the low byte
            // to compare against a TColor.
            const TColor c = static_cast<TColor>(s[2] | (s[1] << 8) | (s[0] << 16));
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = transparent(sx + x, sy + y, c) ? 0 : 0xFF;
        }
    }
    return out;
}
} // namespace

// Alpha is treated as on or off: any nonzero alpha byte draws the pixel fully opaque, with no
// blending. A bitmap that is not 32-bit is copied as it is, with no transparency.
void DrawAlphaBitmap(TCanvas* canvas, int x, int y, TBitmap* bitmap) {
    if (!canvas || !bitmap || bitmap->GetEmpty()) return;
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (bitmap->GetPixelFormat() != pf32bit) {
        BitBlt(canvas->GetHandle(), x, y, w, h, bitmap->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
        return;
    }
    // A mask white where the alpha byte is set; MaskBlt keeps the destination elsewhere.
    TBitmap mask;
    mask.SetPixelFormat(pf32bit);
    mask.SetSize(w, h);
    for (int row = 0; row < h; ++row) {
        const BYTE* s = static_cast<const BYTE*>(bitmap->ScanLine(row));
        auto* d = static_cast<std::uint32_t*>(mask.ScanLine(row));
        for (int col = 0; col < w; ++col)
            d[col] = s[col * 4 + 3] ? 0xFFFFFFFFu : 0xFF000000u;
    }
    const DWORD keepDest = 0x00AA0029;
    HDC dc = canvas->GetHandle();
    if (!MaskBlt(dc, x, y, w, h, bitmap->GetCanvas()->GetHandle(), 0, 0, mask.GetHandle(), 0, 0,
                 MAKEROP4(SRCCOPY, keepDest))) {
        // A destination that is not a memory bitmap: the transparent pixels by a key colour that
        // no opaque pixel has.
        TBitmap keyed;
        keyed.SetPixelFormat(pf24bit);
        keyed.SetSize(w, h);
        // Colours are grouped into 4096 buckets by the top 4 bits of blue, green and red. Each
        // channel of the key has a low nibble of zero, so any opaque pixel equal to the key would
        // land in the key's own bucket. An unused bucket therefore matches no opaque pixel.
        std::vector<bool> used(4096, false);
        for (int row = 0; row < h; ++row) {
            const BYTE* s = static_cast<const BYTE*>(bitmap->ScanLine(row));
            for (int col = 0; col < w; ++col)
                if (s[col * 4 + 3])
                    used[((s[col * 4] >> 4) << 8) | ((s[col * 4 + 1] >> 4) << 4) | (s[col * 4 + 2] >> 4)] =
                        true;
        }
        int key = 0;
        while (key < 4095 && used[static_cast<std::size_t>(key)])
            ++key;
        // For example, key 0 gives black, and key 1 gives red 16, green 0, blue 0.
        const BYTE kb = static_cast<BYTE>((key >> 8) << 4), kg = static_cast<BYTE>(((key >> 4) & 15) << 4),
                   kr = static_cast<BYTE>((key & 15) << 4);
        for (int row = 0; row < h; ++row) {
            const BYTE* s = static_cast<const BYTE*>(bitmap->ScanLine(row));
            BYTE* d = static_cast<BYTE*>(keyed.ScanLine(row));
            for (int col = 0; col < w; ++col) {
                const bool opaque = s[col * 4 + 3] != 0;
                d[col * 3] = opaque ? s[col * 4] : kb;
                d[col * 3 + 1] = opaque ? s[col * 4 + 1] : kg;
                d[col * 3 + 2] = opaque ? s[col * 4 + 2] : kr;
            }
        }
        TransparentBlt(dc, x, y, w, h, keyed.GetCanvas()->GetHandle(), 0, 0, w, h,
                       static_cast<UINT>(kr | (kg << 8) | (kb << 16)));
    }
}

VCL_REGISTER_CLASS(TCustomImageList) {}

VCL_REGISTER_CLASS(TImageList) {
    using T = TImageList;
    // Both sizes are streamed with a default of 16.
    b.Int("Width", &T::GetWidth, &T::SetWidth, 16).Int("Height", &T::GetHeight, &T::SetHeight, 16);
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed() {
    if (OnChange) OnChange(this);
}

// The stored cells have the old size, so a new width discards all images and fires OnChange
// through Clear. Values below 1, or equal to the current width, are ignored.
void TCustomImageList::SetWidth(int v) {
    if (v < 1 || v == width_) return;
    width_ = v;
    Clear();
}

void TCustomImageList::SetHeight(int v) {
    if (v < 1 || v == height_) return;
    height_ = v;
    Clear();
}

void TCustomImageList::Clear() {
    images_.clear();
    Changed();
}

// The image is cut into cells of width_ along its first row only. With width_ 16, a 40-pixel strip
// gives 2 cells and drops the last 8 columns. A 10-pixel image still gives 1 cell, whose columns
// 10 to 15 are transparent. A mask pixel with any nonzero colour makes that image pixel
// transparent, and pixels outside the mask stay opaque. The return value is the index of the first
// added cell, or -1 for a null or empty image.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
    if (!image || image->GetEmpty()) return -1;
    const int first = Count();
    std::unique_ptr<TBitmap> maskCopy;
    if (mask && !mask->GetEmpty()) {
        maskCopy = std::make_unique<TBitmap>();
        maskCopy->Assign(mask);
        maskCopy->SetPixelFormat(pf32bit);
    }
    const int n = std::max(1, image->GetWidth() / width_);
    for (int i = 0; i < n; ++i) {
        images_.push_back(Cut(image, i * width_, 0, width_, height_, [&](int x, int y, TColor) {
            if (!maskCopy || x >= maskCopy->GetWidth() || y >= maskCopy->GetHeight()) return false;
            const BYTE* m = Pixel(maskCopy.get(), x, y);
            return (m[0] | m[1] | m[2]) != 0;
        }));
    }
    Changed();
    return first;
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
    if (!image || image->GetEmpty()) return -1;
    const int first = Count();
    // ColorToRGB turns a system colour into plain RGB, and the mask keeps the 24 colour bits for
    // an exact comparison with each pixel.
    const TColor key = ColorToRGB(maskColor) & 0xFFFFFF;
    const int n = std::max(1, image->GetWidth() / width_);
    for (int i = 0; i < n; ++i)
        images_.push_back(
            Cut(image, i * width_, 0, width_, height_, [key](int, int, TColor c) { return c == key; }));
    Changed();
    return first;
}

bool TCustomImageList::GetBitmap(int index, TBitmap* destination) const {
    if (!destination || index < 0 || index >= Count()) return false;
    destination->Assign(images_[static_cast<std::size_t>(index)].get());
    return true;
}

// Out-of-range indices draw nothing.
void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    if (!canvas || index < 0 || index >= Count()) return;
    TBitmap* image = images_[static_cast<std::size_t>(index)].get();
    if (enabled) {
        DrawAlphaBitmap(canvas, x, y, image);
        return;
    }
    // Greyed: the luminance lifted halfway to white.
    TBitmap grey;
    grey.Assign(image);
    grey.SetPixelFormat(pf32bit);
    for (int row = 0; row < grey.GetHeight(); ++row) {
        BYTE* p = static_cast<BYTE*>(grey.ScanLine(row));
        for (int col = 0; col < grey.GetWidth(); ++col, p += 4) {
            // The alpha byte is left alone, so the transparency survives. For example, black turns
            // into 127, white stays 255, and pure red gives l = 76 and then 165.
            const int l = (p[2] * 30 + p[1] * 59 + p[0] * 11) / 100;
            const BYTE v = static_cast<BYTE>((l + 255) / 2);
            p[0] = p[1] = p[2] = v;
        }
    }
    DrawAlphaBitmap(canvas, x, y, &grey);
}
