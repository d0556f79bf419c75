// Image lists: pictures kept as 32-bit bitmaps whose alpha byte marks what is drawn.
#include "vcl/ImgList.h"

#include <algorithm>

VCL_REGISTER_CLASS(TCustomImageList) {}

VCL_REGISTER_CLASS(TImageList) {
    b.Int("Width", &TImageList::GetWidth, &TImageList::SetWidth, 16)
        .Int("Height", &TImageList::GetHeight, &TImageList::SetHeight, 16)
        .Event("OnChange", &TImageList::OnChange);
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed() {
    if (OnChange) OnChange(this);
}

void TCustomImageList::SetWidth(int v) {
    v = std::max(1, v);
    if (v == width_) return;
    width_ = v;
    images_.clear();
    Changed();
}

void TCustomImageList::SetHeight(int v) {
    v = std::max(1, v);
    if (v == height_) return;
    height_ = v;
    images_.clear();
    Changed();
}

namespace {
// The pixel at (x, y) of a bitmap as 0x00BBGGRR, or clNone outside it.
TColor PixelOf(const TBitmap* bitmap, int x, int y) {
    if (!bitmap || x >= bitmap->GetWidth() || y >= bitmap->GetHeight()) return clNone;
    const auto* row = static_cast<const BYTE*>(bitmap->ScanLine(y));
    const int step = bitmap->GetPixelFormat() == pf32bit ? 4 : 3;
    const BYTE* p = row + x * step;
    return static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16));
}
} // namespace

int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) {
    TImage entry;
    entry.Picture = std::make_unique<TBitmap>();
    entry.Picture->SetPixelFormat(pf32bit);
    entry.Picture->SetSize(width_, height_);
    for (int y = 0; y < height_; ++y) {
        auto* row = static_cast<BYTE*>(entry.Picture->ScanLine(y));
        for (int x = 0; x < width_; ++x) {
            const TColor c = PixelOf(image, x, y);
            const TColor m = PixelOf(mask, x, y);
            const bool shown = c != clNone && (m == clNone || (m & 0xFFFFFF) == 0);
            BYTE* p = row + x * 4;
            p[0] = static_cast<BYTE>((c >> 16) & 0xFF);
            p[1] = static_cast<BYTE>((c >> 8) & 0xFF);
            p[2] = static_cast<BYTE>(c & 0xFF);
            p[3] = shown ? 255 : 0;
        }
    }
    images_.push_back(std::move(entry));
    Changed();
    return GetCount() - 1;
}

int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) {
    const int index = Add(image, nullptr);
    const TColor key = ColorToRGB(maskColor);
    TBitmap* picture = images_.back().Picture.get();
    for (int y = 0; y < height_; ++y) {
        auto* row = static_cast<BYTE*>(picture->ScanLine(y));
        for (int x = 0; x < width_; ++x) {
            BYTE* p = row + x * 4;
            if ((p[2] | (p[1] << 8) | (p[0] << 16)) == key) p[3] = 0;
        }
    }
    return index;
}

void TCustomImageList::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    images_.erase(images_.begin() + index);
    Changed();
}

void TCustomImageList::Clear() {
    if (images_.empty()) return;
    images_.clear();
    Changed();
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    if (!canvas || index < 0 || index >= GetCount()) return;
    const TBitmap* picture = images_[static_cast<std::size_t>(index)].Picture.get();
    for (int py = 0; py < height_; ++py) {
        const auto* row = static_cast<const BYTE*>(picture->ScanLine(py));
        for (int px = 0; px < width_; ++px) {
            const BYTE* p = row + px * 4;
            if (!p[3]) continue;
            TColor c = static_cast<TColor>(p[2] | (p[1] << 8) | (p[0] << 16));
            if (!enabled) {
                // Greyed: the brightness moved two thirds of the way toward white.
                const int grey = (p[2] * 30 + p[1] * 59 + p[0] * 11) / 100;
                const int light = grey + (255 - grey) * 2 / 3;
                c = static_cast<TColor>(light | (light << 8) | (light << 16));
            }
            canvas->SetPixel(x + px, y + py, c);
        }
    }
}
