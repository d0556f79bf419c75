// Speed buttons.
#include "vcl/Buttons.h"

#include "vcl/ControlsQt.h"

// Registers the speed button's published properties and carries out its press tracking: a left
// press on an enabled button starts tracking and shows bsDown, each move while tracking switches
// between bsDown and bsUp by whether the pointer is inside, and the release ends tracking with
// bsUp, or bsDisabled if the button is disabled. Each state, flat or glyph change repaints through
// Invalidate. Paint draws the face, a centred glyph and the caption, and shifts the glyph and
// caption by one pixel while the button is down.
VCL_REGISTER_CLASS(TSpeedButton) {
    Vcl::PublishControlProps(b);
    b.String("Caption", &TSpeedButton::GetCaption, &TSpeedButton::SetCaption)
        .Bool("Flat", &TSpeedButton::GetFlat, &TSpeedButton::SetFlat, false)
        .Object("Glyph", &TSpeedButton::GetGlyph);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
    // Every press is a press: a quick pair on a key pad's key types the key twice.
    controlStyle_ &= ~csDoubleClicks;
    // Changes made to the glyph bitmap itself, not only through SetGlyph, also repaint the button.
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(const TBitmap* glyph) {
    // Assign copies the bitmap, so the caller keeps ownership of the one it passed.
    if (glyph && !glyph->GetEmpty())
        glyph_->Assign(glyph);
    else
        glyph_->SetSize(0, 0);
    Invalidate();
}

void TSpeedButton::SetFlat(bool v) {
    if (v == flat_) return;
    flat_ = v;
    Invalidate();
}

void TSpeedButton::SetState(TButtonState s) {
    if (s == state_) return;
    state_ = s;
    Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TGraphicControl::MouseDown(button, shift, x, y);
    // The base handler runs for every button and every enabled state; only a left press on an
    // enabled button starts tracking.
    if (button != mbLeft || !enabled_) return;
    tracking_ = true;
    SetState(bsDown);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
    TGraphicControl::MouseMove(shift, x, y);
    if (!tracking_) return;
    // Edges are exclusive on the far side: on a 23-pixel-wide button x = 22 is inside and x = 23
    // is outside.
    const bool inside = x >= 0 && y >= 0 && x < width_ && y < height_;
    SetState(inside ? bsDown : bsUp);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && tracking_) {
        tracking_ = false;
        SetState(enabled_ ? bsUp : bsDisabled);
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::EnabledChanged() {
    tracking_ = false;
    // Writes state_ directly rather than through SetState, so no Invalidate is issued from this
    // line.
    state_ = enabled_ ? bsUp : bsDisabled;
    TGraphicControl::EnabledChanged();
}

void TSpeedButton::TextChanged() {
    TGraphicControl::TextChanged();
    Invalidate();
}

void TSpeedButton::Paint() {
    TCanvas* c = GetCanvas();
    TRect r(0, 0, width_, height_);
    // bsExclusive is drawn the same way as a pressed button.
    const bool down = state_ == bsDown || state_ == bsExclusive;
    if (!flat_) {
        c->GetBrush()->SetColor(color_);
        c->GetBrush()->SetStyle(bsSolid);
        c->FillRect(r);
        Vcl::CanvasFrame3D(c, r, down ? clBtnShadow : clBtnHighlight, down ? clBtnShadow : cl3DDkShadow, 1);
    }
    const int shift = down ? 1 : 0;
    if (!glyph_->GetEmpty()) {
        glyph_->SetTransparent(true);
        // Example: a 23-pixel-wide button with a 16-pixel glyph gives (23 - 16) / 2 = 3, or 4
        // while down.
        const int gx = (width_ - glyph_->GetWidth()) / 2 + shift;
        const int gy = (height_ - glyph_->GetHeight()) / 2 + shift;
        c->Draw(gx, gy, glyph_.get());
    }
    if (!text_.empty()) {
        c->GetBrush()->SetStyle(bsClear);
        c->GetFont()->Assign(font_.get());
        if (!enabled_) c->GetFont()->SetColor(clGrayText);
        TRect tr(shift, shift, width_ + shift, height_ + shift);
        Vcl::CanvasDrawText(c, text_, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
