// TCustomImageList: pictures kept as 24-bit bitmaps with a key colour, drawn by TransparentBlt.
#include "vcl/ImgList.h"

VCL_REGISTER_CLASS(TCustomImageList) {}

VCL_REGISTER_CLASS(TImageList) {
    using T = TImageList;
    b.Int("Width", &T::GetWidth, &T::SetWidth, 16).Int("Height", &T::GetHeight, &T::SetHeight, 16);
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}
TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed() {
    if (OnChange) OnChange(this);
}

void TCustomImageList::SetWidth(int value) {
    if (value < 1 || value == width_) return;
    width_ = value;
    Clear();
}

void TCustomImageList::SetHeight(int value) {
    if (value < 1 || value == height_) return;
    height_ = value;
    Clear();
}

void TCustomImageList::Clear() {
    images_.clear();
    Changed();
}

int TCustomImageList::Add(TBitmap* image, TBitmap*) {
    if (!image || image->GetEmpty()) return -1;
    return AddMasked(image, image->GetCanvas()->GetPixel(0, image->GetHeight() - 1));
}

int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
    if (!image || image->GetEmpty()) return -1;
    auto copy = std::make_unique<TBitmap>();
    copy->SetPixelFormat(pf24bit);
    copy->SetSize(width_, height_);
    TCanvas* c = copy->GetCanvas();
    c->GetBrush()->SetColor(ColorToRGB(maskColor));
    c->FillRect(TRect(0, 0, width_, height_));
    BitBlt(c->GetHandle(), 0, 0, width_, height_, image->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    images_.push_back(TImage{std::move(copy), ColorToRGB(maskColor)});
    Changed();
    return GetCount() - 1;
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    if (!canvas || index < 0 || index >= GetCount()) return;
    TImage& image = images_[static_cast<std::size_t>(index)];
    TBitmap* source = image.Picture.get();
    TBitmap grey;
    if (!enabled) {
        // Greyed: the luminance lifted halfway to white; the key colour stays the key.
        grey.SetPixelFormat(pf24bit);
        grey.SetSize(width_, height_);
        for (int row = 0; row < height_; ++row) {
            const auto* in = static_cast<const BYTE*>(source->ScanLine(row));
            auto* out = static_cast<BYTE*>(grey.ScanLine(row));
            for (int col = 0; col < width_; ++col) {
                const BYTE b = in[3 * col], g = in[3 * col + 1], r = in[3 * col + 2];
                const TColor pixel = static_cast<TColor>(r | (g << 8) | (b << 16));
                BYTE v[3] = {b, g, r};
                if (pixel != image.Key) {
                    const int lum = (r * 30 + g * 59 + b * 11) / 100;
                    v[0] = v[1] = v[2] = static_cast<BYTE>((lum + 255) / 2);
                }
                out[3 * col] = v[0];
                out[3 * col + 1] = v[1];
                out[3 * col + 2] = v[2];
            }
        }
        source = &grey;
    }
    TransparentBlt(canvas->GetHandle(), x, y, width_, height_, source->GetCanvas()->GetHandle(), 0, 0, width_,
                   height_, static_cast<UINT>(image.Key));
}
