// Gradient fill: a graphic control that fills its rectangle with a stepped colour gradient of
// NrColors bands in one of nine shapes, optionally rastered and framed.
//
// User-interface thread only. The picture is drawn into a bitmap of the control's size, kept until
// a property or the size changes, and copied to the control on every paint.
#pragma once

#include "charts/SDL_sdlbase.h"

#include <memory>

enum TGradType {
    gtHoriz,
    gtVert,
    gtMidBandHoriz,
    gtMidBandVert,
    gtEllipticFull,
    gtEllipticFit,
    gtRadial,
    gtDiagGrid,
    gtRect
};
enum TGridMode { gmNone, gmHoriz, gmVert, gmBoth };

namespace SDL {
// a x b / c rounded to the nearest integer, ties to the even one (c must not be 0).
int MulDivRounded(int a, int b, int c);
} // namespace SDL

class TGradFill : public TGraphicControl {
    VCL_DECLARE_CLASS(TGradFill, TGraphicControl)
public:
    explicit TGradFill(TComponent* owner);
    ~TGradFill() override;

    // While ColorFlipped is on, ColorFirst shows the remembered last colour and ColorLast the
    // remembered first; setting either updates the remembered colour it stands for.
    TColor GetColorFirst() const { return colorFirst_; }
    void SetColorFirst(TColor v);
    TColor GetColorLast() const { return colorLast_; }
    void SetColorLast(TColor v);
    bool GetColorFlipped() const { return flipped_; }
    void SetColorFlipped(bool v);
    TGradType GetFillType() const { return fillType_; }
    void SetFillType(TGradType v);
    TFrameStyle GetFrameStyle() const { return frameStyle_; }
    void SetFrameStyle(TFrameStyle v);
    TColor GetGridColor() const { return gridColor_; }
    void SetGridColor(TColor v);
    TGridMode GetGridMode() const { return gridMode_; }
    void SetGridMode(TGridMode v);
    int GetNrColors() const { return nrColors_; }
    void SetNrColors(int v); // clamped to 1..255

    // Paints the picture (gradient, raster, frame) of a width x height area onto a canvas at (0, 0).
    void DrawGradient(TCanvas* canvas, int width, int height) const;

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
    void Resize() override;

private:
    void Changed();
    TColor colorFirst_ = 0x000080;
    TColor colorLast_ = 0x00FFFF;
    TColor rememberedFirst_ = 0x000080;
    TColor rememberedLast_ = 0x00FFFF;
    bool flipped_ = false;
    TGradType fillType_ = gtHoriz;
    TFrameStyle frameStyle_ = fsNone;
    TColor gridColor_ = 0x800000;
    TGridMode gridMode_ = gmNone;
    int nrColors_ = 16;
    std::unique_ptr<TBitmap> picture_; // null when stale
};
