// The direction indicator: picture loading, recolouring and the arrow layout.
#include "instruments/VrJoypad.h"

#include "instruments/VrSystem.h"

namespace {
constexpr TColor ArrowGrey = 0x808080;
constexpr TColor ArrowSilver = 0xC0C0C0;
} // namespace

VCL_REGISTER_CLASS(TVrJoypad) {
    Vcl::PublishControlProps(b);
    b.Set("Directions", &TVrJoypad::GetDirections, &TVrJoypad::SetDirections,
          {"jdUp", "jdDown", "jdLeft", "jdRight"}, 0u)
        .Set("VisibleArrows", &TVrJoypad::GetVisibleArrows, &TVrJoypad::SetVisibleArrows,
             {"vaUp", "vaDown", "vaLeft", "vaRight"}, VrAllArrows)
        .Int("Spacing", &TVrJoypad::GetSpacing, &TVrJoypad::SetSpacing, 4)
        .Object("Palette", &TVrJoypad::GetPalette)
        .Bool("Transparent", &TVrJoypad::GetTransparent, &TVrJoypad::SetTransparent, false);
}

TVrJoypad::TVrJoypad(TComponent* owner)
    : TVrGraphicImageControl(owner), palette_(std::make_unique<TVrPalette>()) {
    palette_->OnChange = [this](TObject*) {
        LoadBitmaps();
        Redraw();
    };
    SetColor(clBlack);
    SetParentColor(false);
    SetBounds(left_, top_, 55, 55);
    LoadBitmaps();
}

TVrJoypad::~TVrJoypad() = default;

void TVrJoypad::SetDirections(TVrJoypadDirections v) {
    v &= 0xF;
    if (v == directions_) return;
    directions_ = v;
    Redraw();
}

void TVrJoypad::SetVisibleArrows(TVrVisibleArrows v) {
    v &= 0xF;
    if (v == visibleArrows_) return;
    visibleArrows_ = v;
    Redraw();
}

void TVrJoypad::SetSpacing(int v) {
    if (v < 0 || v == spacing_) return;
    spacing_ = v;
    Redraw();
}

void TVrJoypad::LoadBitmaps() {
    if (!on_) on_ = std::make_unique<TBitmap>();
    if (!off_) off_ = std::make_unique<TBitmap>();
    on_->LoadFromResourceName(nullptr, "IMAGESON");
    off_->LoadFromResourceName(nullptr, "IMAGESOFF");
    ChangePaletteColors(on_.get(), palette_.get(), ArrowGrey, ArrowSilver);
    ChangePaletteColors(off_.get(), palette_.get(), ArrowGrey, ArrowSilver);
    cellWidth_ = on_->GetWidth() / 4;
    cellHeight_ = on_->GetHeight();
}

TPoint TVrJoypad::CellOrigin(TVrJoypadDirection d) const {
    const int x0 = (GetClientWidth() - cellWidth_) / 2, y0 = (GetClientHeight() - cellHeight_) / 2;
    const int dy = cellHeight_ / 2 + 3 + spacing_, dx = cellWidth_ / 2 + 3 + spacing_;
    switch (d) {
    case jdUp:
        return TPoint(x0, y0 - dy);
    case jdDown:
        return TPoint(x0, y0 + dy);
    case jdLeft:
        return TPoint(x0 - dx, y0);
    case jdRight:
        return TPoint(x0 + dx, y0);
    }
    return TPoint(x0, y0);
}

void TVrJoypad::PaintImage() {
    FillBackground();
    TCanvas* c = BitmapCanvas();
    HDC dest = c->GetHandle();
    for (int d = jdUp; d <= jdRight; ++d) {
        if (!(visibleArrows_ & (1u << d))) continue;
        TBitmap* source = (directions_ & (1u << d)) ? on_.get() : off_.get();
        const TPoint p = CellOrigin(static_cast<TVrJoypadDirection>(d));
        TransparentBlt(dest, p.x, p.y, cellWidth_, cellHeight_, source->GetCanvas()->GetHandle(),
                       d * cellWidth_, 0, cellWidth_, cellHeight_, static_cast<UINT>(clBlack));
    }
    c->Refresh();
}
