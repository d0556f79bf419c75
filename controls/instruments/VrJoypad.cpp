// The direction indicator: picture loading, recolouring and the arrow layout.
#include "instruments/VrJoypad.h"

#include "instruments/VrSystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {
// The picture colours that ChangePaletteColors maps to the palette's Low and High.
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
    // The pictures are reloaded before recolouring so the new colours replace the resource's grey
    // and silver, not the previous palette's colours.
    palette_->OnChange = [this](TObject*) {
        LoadBitmaps();
        Redraw();
    };
    SetColor(clBlack);
    SetParentColor(false);
    // Keeps the current position and sets the size to 55 by 55.
    SetBounds(left_, top_, 55, 55);
    // Loaded here so the cell size is known before the first paint or CellOrigin call.
    LoadBitmaps();
}

TVrJoypad::~TVrJoypad() = default;

void TVrJoypad::SetDirections(TVrJoypadDirections v) {
    // Only the four direction bits are kept.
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
    if (v < 0) return;
    v = std::min(v, CoordinateLimit); // the arrows stay within the coordinate range
    if (v == spacing_) return;
    spacing_ = v;
    Redraw();
}

void TVrJoypad::LoadBitmaps() {
    // The bitmaps are created once and reused by later reloads.
    if (!on_) on_ = std::make_unique<TBitmap>();
    if (!off_) off_ = std::make_unique<TBitmap>();
    on_->LoadFromResourceName(nullptr, "IMAGESON");
    off_->LoadFromResourceName(nullptr, "IMAGESOFF");
    ChangePaletteColors(on_.get(), palette_.get(), ArrowGrey, ArrowSilver);
    ChangePaletteColors(off_.get(), palette_.get(), ArrowGrey, ArrowSilver);
    // The strip holds four cells side by side in jdUp..jdRight order, which PaintImage picks out
    // at d * cellWidth_. An 80-pixel-wide strip gives 20-pixel cells.
    cellWidth_ = on_->GetWidth() / 4;
    cellHeight_ = on_->GetHeight();
}

TPoint TVrJoypad::CellOrigin(TVrJoypadDirection d) const {
    // The cell is centred, using 64-bit arithmetic so large sizes and spacing cannot overflow.
    // With a 55 by 55 client, 20 by 20 cells and Spacing 4, the centre is (17,17) and the offsets
    // are 17, so Up sits at (17,0) and Right at (34,17).
    const std::int64_t x0 = (std::int64_t(GetClientWidth()) - cellWidth_) / 2,
                       y0 = (std::int64_t(GetClientHeight()) - cellHeight_) / 2;
    const std::int64_t dy = cellHeight_ / 2 + 3 + std::int64_t(spacing_),
                       dx = cellWidth_ / 2 + 3 + std::int64_t(spacing_);
    auto point = [](std::int64_t x, std::int64_t y) {
        auto in = [](std::int64_t v) {
            // Results outside the int range are held at its limits.
            return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
        };
        return TPoint(in(x), in(y));
    };
    switch (d) {
    case jdUp:
        return point(x0, y0 - dy);
    case jdDown:
        return point(x0, y0 + dy);
    case jdLeft:
        return point(x0 - dx, y0);
    case jdRight:
        return point(x0 + dx, y0);
    }
    // A value outside the enum gets the centre cell.
    return point(x0, y0);
}

void TVrJoypad::PaintImage() {
    FillBackground();
    TCanvas* c = BitmapCanvas();
    HDC dest = c->GetHandle();
    const TRect shown = ImageArea();
    for (int d = jdUp; d <= jdRight; ++d) {
        // Arrows missing from VisibleArrows are not drawn, lit or not.
        if (!(visibleArrows_ & (1u << d))) continue;
        TBitmap* source = (directions_ & (1u << d)) ? on_.get() : off_.get();
        const TPoint p = CellOrigin(static_cast<TVrJoypadDirection>(d));
        // An arrow out of sight is not drawn (and its far corner might not be a coordinate).
        if (p.x >= shown.Right || p.y >= shown.Bottom || std::int64_t(p.x) + cellWidth_ <= shown.Left ||
            std::int64_t(p.y) + cellHeight_ <= shown.Top)
            continue;
        // Black in the source is the transparent colour, so only the arrow shape covers the
        // background.
        TransparentBlt(dest, p.x, p.y, cellWidth_, cellHeight_, source->GetCanvas()->GetHandle(),
                       d * cellWidth_, 0, cellWidth_, cellHeight_, static_cast<UINT>(clBlack));
    }
    c->Refresh();
}
