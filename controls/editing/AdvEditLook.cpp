// The typed edit's look: flat style, text rectangle, prompt, error marker, drop caret, borders,
// hover and the attached label.
#include "editing/AdvEdit.h"

#include <algorithm>

using AdvEditText::Length;

// Works out the label's top-left corner from the edit's bounds rectangle and the chosen side. Left
// placements subtract the text width (or, for the ...Left variants, the label width) plus the
// margin from the edit's left edge. Top and Bottom placements stack the label height plus the
// margin above or below. Center placements halve the spare space. Example: edit (100,50,200,71),
// label 40×13, margin 3, lpLeftCenter gives x = 100-40-3 = 57 and y = 50+(21-13)/2 = 54. A
// position matching no case leaves the edit's own corner.
TPoint AdvEditLabelOrigin(TLabelPosition position, const TRect& edit, int labelWidth, int labelHeight,
                          int textWidth, int margin) {
    // Sums of extreme coordinates stay exact in 64 bits; the result is cut to the platform's range.
    const long long l = edit.Left, t = edit.Top, w = static_cast<long long>(edit.Right) - edit.Left,
                    h = static_cast<long long>(edit.Bottom) - edit.Top, lw = labelWidth, lh = labelHeight,
                    tw = textWidth, m = margin;
    const long long middle = t + (h - lh) / 2;
    const long long bottom = t + h - lh;
    long long x = l, y = t;
    switch (position) {
    case lpLeftTop:
        x = l - tw - m, y = t;
        break;
    case lpLeftCenter:
        x = l - tw - m, y = middle;
        break;
    case lpLeftBottom:
        x = l - tw - m, y = bottom;
        break;
    case lpTopLeft:
        x = l, y = t - lh - m;
        break;
    case lpBottomLeft:
        x = l, y = t + h + m;
        break;
    // The label's right edge ends the margin left of the edit.
    case lpLeftTopLeft:
        x = l - lw - m, y = t;
        break;
    case lpLeftCenterLeft:
        x = l - lw - m, y = middle;
        break;
    case lpLeftBottomLeft:
        x = l - lw - m, y = bottom;
        break;
    case lpTopCenter:
        x = l + (w - lw) / 2, y = t - lh - m;
        break;
    case lpBottomCenter:
        x = l + (w - lw) / 2, y = t + h + m;
        break;
    case lpRightTop:
        x = l + w + m, y = t;
        break;
    case lpRightCenter:
        x = l + w + m, y = middle;
        break;
    case lpRighBottom:
        x = l + w + m, y = bottom;
        break;
    }
    // Both coordinates are clamped to ±CoordinateLimit before narrowing, so the int casts cannot
    // wrap even when the margin pushes the label far outside.
    const long long limit = CoordinateLimit;
    return TPoint(static_cast<int>(std::clamp(x, -limit, limit)),
                  static_cast<int>(std::clamp(y, -limit, limit)));
}

// ---------------------------------------------------------------------------------------------
// Flat look and text rectangle

void TAdvEdit::ApplyTextRect() {
    // The client size excludes the bevel, and the text rectangle is then shifted back by the
    // bevel's left and top insets. Example: a 100×21 control with 2-pixel insets gives cw=96 and
    // ch=17. Flat mode yields (4,3,92,13), which is set as (6,5,94,15).
    const TRect b = BevelInsets();
    const int cw = GetWidth() - b.Left - b.Right, ch = GetHeight() - b.Top - b.Bottom;
    TRect r = flat_ ? TRect(4, 3, cw - 4, ch - 4) : TRect(0, 0, cw, ch);
    SetTextRect(TRect(b.Left + r.Left, b.Top + r.Top, b.Left + r.Right, b.Top + r.Bottom));
}

void TAdvEdit::SetFlat(bool v) {
    if (v == flat_) return;
    flat_ = v;
    // While loading, only the flag is stored. The color and border swap below is skipped, so
    // loading never overwrites the saved color or border style.
    if (IsLoading()) return;
    if (v) {
        // Entering flat mode saves the current color and border style, so leaving it restores
        // exactly those values. The control takes the parent's color only when flatParentColor_ is
        // set and a parent exists.
        normalColor_ = GetColor();
        TControl::SetColor(flatParentColor_ && GetParent() ? GetParent()->GetColor() : normalColor_);
        savedBorderStyle_ = GetBorderStyle();
        SetBorderStyle(bsNone);
    } else {
        TControl::SetColor(normalColor_);
        SetBorderStyle(savedBorderStyle_);
    }
    ApplyTextRect();
    Invalidate();
}

void TAdvEdit::SetFlatLineColor(TColor v) {
    if (v == flatLineColor_) return;
    flatLineColor_ = v;
    Invalidate();
}

void TAdvEdit::SetFlatParentColor(bool v) {
    if (v == flatParentColor_) return;
    flatParentColor_ = v;
    Invalidate();
}

void TAdvEdit::SetSoftBorder(bool v) {
    if (v == softBorder_) return;
    softBorder_ = v;
    Invalidate();
}

void TAdvEdit::SetTransparent(bool v) {
    if (v == GetTransparentBackground()) return;
    SetTransparentBackground(v);
    Invalidate();
}

void TAdvEdit::SetFocusBorder(bool v) {
    focusBorder_ = v;
    Invalidate();
}

void TAdvEdit::SetFocusBorderColor(TColor v) {
    focusBorderColor_ = v;
    Invalidate();
}

void TAdvEdit::SetDisabledColor(TColor v) {
    disabledColor_ = v;
    // A disabled control shows the new color at once. An enabled one only stores it for the next
    // disable in SetEnabled.
    if (!GetEnabled() && !IsLoading()) TControl::SetColor(v);
    Invalidate();
}

void TAdvEdit::SetDisabledBorder(bool v) {
    disabledBorder_ = v;
    Invalidate();
}

void TAdvEdit::SetEmptyText(const AnsiString& v) {
    emptyText_ = v;
    Invalidate();
}

// Character positions: no text has more characters than a coordinate can count.
void TAdvEdit::SetErrorMarkerPos(int v) {
    // Negative positions become 0. An unchanged value returns before repainting.
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == errorMarkerPos_) return;
    errorMarkerPos_ = v;
    Invalidate();
}

void TAdvEdit::SetErrorMarkerLen(int v) {
    v = std::clamp(v, 0, CoordinateLimit);
    if (v == errorMarkerLen_) return;
    errorMarkerLen_ = v;
    Invalidate();
}

void TAdvEdit::SetColor(TColor c) {
    TControl::SetColor(c);
    enabledColor_ = c;
    // While focused or in error, the stored normal color keeps its earlier value. Only
    // enabledColor_ follows the new color.
    if (!focused_ && !error_) normalColor_ = c;
}

void TAdvEdit::SetEnabled(bool v) {
    const bool was = GetEnabled();
    TCustomEdit::SetEnabled(v);
    // Colors swap only on a real enabled/disabled transition outside loading. The current color is
    // saved on disable and put back on enable.
    if (was != v && !IsLoading()) {
        if (!v) {
            enabledColor_ = GetColor();
            TControl::SetColor(disabledColor_);
        } else {
            TControl::SetColor(enabledColor_);
        }
    }
    // The label follows the enabled state unless labelAlwaysEnabled_ keeps it enabled.
    if (label_ && !labelAlwaysEnabled_) label_->SetEnabled(v);
}

void TAdvEdit::SetVisible(bool v) {
    TCustomEdit::SetVisible(v);
    if (label_) label_->SetVisible(v);
}

void TAdvEdit::SetParent(TWinControl* parent) {
    TCustomEdit::SetParent(parent);
    if (label_) {
        // The label shares the edit's parent, so UpdateLabel can place it in the same coordinate
        // space.
        label_->SetParent(parent);
        UpdateLabel();
    }
}

void TAdvEdit::SetBounds(int left, int top, int width, int height) {
    // The label sits beside the edit and the focus widens it: both add to these.
    left = std::clamp(left, -CoordinateLimit, CoordinateLimit);
    top = std::clamp(top, -CoordinateLimit, CoordinateLimit);
    width = std::clamp(width, 0, CoordinateLimit);
    height = std::clamp(height, 0, CoordinateLimit);
    // During loading, a height that differs from the current one is remembered in loadedHeight_.
    if (IsLoading() && height != GetHeight()) loadedHeight_ = height;
    TCustomEdit::SetBounds(left, top, width, height);
    // Any resize or move recomputes the text rectangle and repositions the label.
    ApplyTextRect();
    UpdateLabel();
}

// ---------------------------------------------------------------------------------------------
// Painting

void TAdvEdit::PaintOverlay(TCanvas* canvas) {
    TCustomEdit::PaintOverlay(canvas);
    const int w = GetWidth(), h = GetHeight();
    const TRect r = GetTextRect();
    // Flat mode without a focus border draws its own line. The soft border is a closed outline
    // around the text area. Otherwise only a bottom underline is drawn. A disabled control draws
    // it in gray.
    if (flat_ && !focusBorder_) {
        canvas->GetPen()->SetStyle(psSolid);
        canvas->GetPen()->SetWidth(1);
        canvas->GetPen()->SetColor(GetEnabled() ? flatLineColor_ : clGray);
        if (softBorder_) {
            const TPoint outline[] = {TPoint(r.Left - 4, h - 1), TPoint(w - 1, h - 1),
                                      TPoint(w - 1, r.Top - 3), TPoint(r.Left - 4, r.Top - 3),
                                      TPoint(r.Left - 4, h - 1)};
            canvas->Polyline(outline, 5);
        } else {
            canvas->MoveTo(r.Left - 2, h - 1);
            canvas->LineTo(w, h - 1);
        }
    }
    // A negative x means no drop caret. The caret is a vertical line one text height tall.
    if (dropCaret_.x >= 0) {
        const int fh = canvas->TextHeight("gh");
        canvas->GetPen()->SetColor(clBlack);
        canvas->MoveTo(dropCaret_.x, dropCaret_.y);
        canvas->LineTo(dropCaret_.x, dropCaret_.y + fh);
    }
    // The prompt text appears only when a prompt is set, the text is empty and the control is
    // unfocused.
    if (!emptyText_.empty() && GetText().empty() && !focused_) {
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetFont()->SetColor(static_cast<TColor>(0x808080));
        canvas->TextOut(2, 2, emptyText_);
        canvas->GetBrush()->SetStyle(bsSolid);
    }
    // The red zigzag marks errorMarkerLen_ characters starting errorMarkerPos_ characters after
    // the prefix. Indices past the end map to 4 pixels beyond the last character.
    if (!focused_ && errorMarkerLen_ >= 1) {
        const int pl = Length(prefix_);
        const int length = Length(GetWindowText());
        auto xAt = [&](int index) {
            return index > length ? PosFromChar(length).x + 4 : PosFromChar(index).x;
        };
        // Only the part over the control is drawn, however long the text (whole zigzags skipped).
        int x0 = xAt(pl + errorMarkerPos_);
        // The start jumps forward by whole 6-pixel cycles (one up and one down step) so the
        // zigzag's phase is kept. Example: x0=-20 gives 14/6*6 = 12, so x0 becomes -8.
        if (x0 < -6) x0 += (-6 - x0) / 6 * 6;
        const int x1 = std::min(xAt(pl + errorMarkerPos_ + errorMarkerLen_), w + 6);
        // The line sits 3 pixels below the bottom of the first character's text line. Points
        // alternate between y and y-3 every 3 pixels.
        const int y = PosFromChar(0).y + canvas->TextHeight("gh") - 1 + 3;
        std::vector<TPoint> zigzag;
        bool up = false;
        // Looping to max(x0, x1) always emits at least one point. A single point is not drawn.
        for (int x = x0; x <= std::max(x0, x1); x += 3) {
            zigzag.emplace_back(x, up ? y - 3 : y);
            up = !up;
        }
        if (zigzag.size() >= 2) {
            canvas->GetPen()->SetColor(clRed);
            canvas->GetPen()->SetWidth(2);
            canvas->Polyline(zigzag);
            canvas->GetPen()->SetWidth(1);
        }
    }
    PaintBorder(canvas);
}

void TAdvEdit::PaintBorder(TCanvas* canvas) {
    // Checks run in order: disabled, then an explicit focus color, then the focus border. The
    // first that applies decides the frame.
    if (flat_ && !focusBorder_) return;
    const TRect all(0, 0, GetWidth(), GetHeight());
    auto frame = [&](const TRect& r, TColor c) {
        canvas->GetBrush()->SetColor(c);
        canvas->FrameRect(r);
    };
    if (!GetEnabled()) {
        // The platform stands for a current system: its common controls draw this frame.
        if (disabledBorder_) frame(all, clSilver);
        return;
    }
    // With a focus color set, only a single frame is drawn, and only while focused.
    if (focusBorderColor_ != clNone) {
        if (focused_) frame(all, focusBorderColor_);
        return;
    }
    if (!focusBorder_) return;
    if (hovered_ || focused_) {
        TRect r = all;
        frame(r, clBtnShadow);
        r.Left++, r.Top++;
        frame(r, clBtnHighlight);
        r = TRect(1, 1, GetWidth() - 1, GetHeight() - 1);
        frame(r, clBtnFace);
    } else {
        const TColor parentColor = GetParent() ? GetParent()->GetColor() : clBtnFace;
        frame(all, parentColor);
        frame(TRect(1, 1, GetWidth() - 1, GetHeight() - 1), parentColor);
    }
}

void TAdvEdit::MouseEnter() {
    // With autoFocus_, merely hovering takes the focus if the control can accept it.
    if (autoFocus_ && CanFocus()) SetFocus();
    if (GetEnabled()) {
        hovered_ = true;
        if (focusBorder_) Invalidate();
    }
    if (hintShowLargeText_) {
        // The hint shows the full text only when its end lies past the control's width. Otherwise
        // the hint is cleared and hidden.
        const TPoint end = PosFromChar(Length(GetWindowText()));
        SetHint(end.x > GetWidth() ? GetText() : AnsiString());
        SetShowHint(end.x > GetWidth());
    }
    TCustomEdit::MouseEnter();
}

void TAdvEdit::MouseLeave() {
    hovered_ = false;
    if (focusBorder_) Invalidate();
    TCustomEdit::MouseLeave();
}

void TAdvEdit::ChangeNotice() {
    // A transparent edit repaints on every change so the background behind it shows through.
    if (GetTransparent()) Invalidate();
    UpdateURLLook();
}

// ---------------------------------------------------------------------------------------------
// Label

AnsiString TAdvEdit::GetLabelCaption() const {
    return label_ ? label_->GetCaption() : AnsiString();
}

void TAdvEdit::SetLabelCaption(const AnsiString& v) {
    // The label is created on the first caption and owned by label_. Its clicks are forwarded with
    // the edit as the sender.
    if (!label_) {
        label_ = std::make_unique<TLabel>(nullptr);
        label_->SetParent(GetParent());
        label_->SetFocusControl(this);
        label_->SetParentFont(GetParentFont());
        if (!GetParentFont()) label_->GetFont()->Assign(labelFont_.get());
        label_->OnClick = [this](TObject*) {
            if (OnLabelClick) OnLabelClick(this);
        };
        label_->OnDblClick = [this](TObject*) {
            if (OnLabelDblClick) OnLabelDblClick(this);
        };
        // A new label starts enabled if the edit is enabled or labelAlwaysEnabled_ is set.
        label_->SetEnabled(GetEnabled() || labelAlwaysEnabled_);
    }
    label_->SetCaption(v);
    UpdateLabel();
}

void TAdvEdit::SetLabelPosition(TLabelPosition v) {
    labelPosition_ = v;
    UpdateLabel();
}

void TAdvEdit::SetLabelMargin(int v) {
    labelMargin_ = std::clamp(v, -CoordinateLimit, CoordinateLimit);
    UpdateLabel();
}

void TAdvEdit::SetLabelTransparent(bool v) {
    labelTransparent_ = v;
    UpdateLabel();
}

void TAdvEdit::SetLabelAlwaysEnabled(bool v) {
    labelAlwaysEnabled_ = v;
    if (v && label_) label_->SetEnabled(true);
    // Turning the option off leaves the label's current enabled state until the next SetEnabled.
    Invalidate();
}

void TAdvEdit::FontChanged() {
    TCustomEdit::FontChanged();
    if (label_ && GetParentFont()) label_->GetFont()->Assign(GetFont());
    UpdateLabel();
}

void TAdvEdit::UpdateLabel() {
    if (!label_) return;
    label_->SetTransparent(labelTransparent_);
    // The font is reassigned on every update, so the bold style added for focus is dropped again
    // once focus leaves.
    label_->GetFont()->Assign(GetParentFont() ? GetFont() : labelFont_.get());
    if (focusLabel_ && focused_) label_->GetFont()->SetStyle(label_->GetFont()->GetStyle() << fsBold);
    // The label's own width is passed both as the label width and as the text width.
    const TPoint at = AdvEditLabelOrigin(labelPosition_, GetBoundsRect(), label_->GetWidth(),
                                         label_->GetHeight(), label_->GetWidth(), labelMargin_);
    label_->SetBounds(at.x, at.y, label_->GetWidth(), label_->GetHeight());
    label_->SetVisible(GetVisible());
}
