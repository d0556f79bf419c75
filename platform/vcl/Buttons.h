// Speed buttons: flat-capable push buttons without a window handle, showing a glyph and a caption.
#pragma once

#include "vcl/Controls.h"

#include <memory>

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

// A graphic control that behaves as a push button: a left press shows it down, a release inside
// fires OnClick. It owns its glyph (a copy of what is assigned). Subclasses replace Paint to draw
// their own face and read State for the pressed look. User-interface thread only.
class TSpeedButton : public TGraphicControl {
    VCL_DECLARE_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    TBitmap* GetGlyph() const { return glyph_.get(); }
    // Copies the bitmap; null or an empty bitmap empties the glyph.
    void SetGlyph(const TBitmap* glyph);
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v);
    // bsDown while the left button holds it pressed with the pointer over it.
    TButtonState GetState() const { return state_; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void EnabledChanged() override;
    void TextChanged() override;
    void SetState(TButtonState s);

private:
    std::unique_ptr<TBitmap> glyph_;
    bool flat_ = false;
    bool tracking_ = false;
    TButtonState state_ = bsUp;
};
