// The direction indicator TVrJoypad: four arrows around a centre, each lit or unlit.
#pragma once

#include "instruments/VrClasses.h"
#include "instruments/VrControls.h"

#include <memory>

enum TVrJoypadDirection { jdUp, jdDown, jdLeft, jdRight };
// Sets of directions and of visible arrows: bit (1 << value).
using TVrJoypadDirections = unsigned;
enum TVrVisibleArrow { vaUp, vaDown, vaLeft, vaRight };
using TVrVisibleArrows = unsigned;
inline constexpr TVrVisibleArrows VrAllArrows = 0xF;

// A passive indicator: arrows in Directions are drawn from the lit picture "IMAGESON", the others
// from "IMAGESOFF", both recoloured with Palette (grey becomes Low, silver High); black around the
// arrows is left out. Owns its palette and pictures. User-interface thread only.
class TVrJoypad : public TVrGraphicImageControl {
    VCL_DECLARE_CLASS(TVrJoypad, TVrGraphicImageControl)
public:
    explicit TVrJoypad(TComponent* owner);
    ~TVrJoypad() override;

    TVrJoypadDirections GetDirections() const { return directions_; }
    void SetDirections(TVrJoypadDirections v);
    TVrVisibleArrows GetVisibleArrows() const { return visibleArrows_; }
    void SetVisibleArrows(TVrVisibleArrows v);
    int GetSpacing() const { return spacing_; }
    void SetSpacing(int v); // negative values are refused, large ones held at the coordinate range
    TVrPalette* GetPalette() const { return palette_.get(); }
    void SetPalette(const TVrPalette* v) { palette_->Assign(v); }

    // Reloads both pictures and recolours them with Palette.
    virtual void LoadBitmaps();
    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // Where the cell of an arrow is drawn in the control.
    TPoint CellOrigin(TVrJoypadDirection d) const;
    // The recoloured pictures (lit and unlit), four cells each.
    TBitmap* LitImage() const { return on_.get(); }
    TBitmap* UnlitImage() const { return off_.get(); }

protected:
    void PaintImage() override;

private:
    TVrJoypadDirections directions_ = 0;
    TVrVisibleArrows visibleArrows_ = VrAllArrows;
    int spacing_ = 4;
    std::unique_ptr<TVrPalette> palette_;
    std::unique_ptr<TBitmap> on_;
    std::unique_ptr<TBitmap> off_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
};
