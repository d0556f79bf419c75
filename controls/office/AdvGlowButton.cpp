// The key-tip window: its placement beside a button, its size rule and its painting.
#include "office/AdvGlowButton.h"

#include <algorithm>
#include <cstdio>

// Places, sizes and paints a small key-tip window beside a button, and tells a button's group when
// it is pressed. ShowBeside creates the window on first use, owned by the button and parented to
// the button's parent. It then sets the text, which also resizes the window through SetBounds.
// Next it works out a screen position with ShortCutHintPlacement and converts that to parent
// coordinates. SetBounds keeps the width at least one letter O plus 8 pixels, and Paint draws a
// 16-band gradient, the centred text and a grey rounded border.
VCL_REGISTER_CLASS(TShortCutHintWindow) {}

// Each name is paired with its position in this list, 0 to 16.
std::vector<std::pair<AnsiString, int>> ShortCutHintPosNames() {
    static const char* const names[] = {
        "shpLeft",       "shpTop",         "shpRight",      "shpBottom",    "shpTopLeft",    "shpTopRight",
        "shpBottomLeft", "shpBottomRight", "shpCenter",     "shpAboveLeft", "shpAboveRight", "shpBelowLeft",
        "shpBelowRight", "shpLeftTop",     "shpLeftBottom", "shpRightTop",  "shpRightBottom"};
    std::vector<std::pair<AnsiString, int>> out;
    int i = 0;
    for (const char* n : names)
        out.emplace_back(n, i++);
    return out;
}

// Example: shpTop with p=(100,50), bw=80, tw=20, th=14 gives (130,43), centred across the button
// and straddling its top edge by half the tip's height. Any other position returns current, so the
// window stays where it is.
TPoint ShortCutHintPlacement(TShortCutHintPos pos, const TPoint& p, int bw, int bh, int tw, int th,
                             const TPoint& current) {
    // Integer division truncates toward zero, as the halvings of the placement want.
    switch (pos) {
    case shpLeft:
        return TPoint(p.x - tw / 2, p.y + (bh - th) / 2);
    case shpTop:
        return TPoint(p.x + (bw - tw) / 2, p.y - th / 2);
    case shpRight:
        return TPoint(p.x + bw - tw / 2, p.y + (bh - th) / 2);
    case shpBottom:
        return TPoint(p.x + (bw - tw) / 2, p.y + bh - th / 2);
    default:
        return current;
    }
}

TShortCutHintWindow::TShortCutHintWindow(TComponent* owner) : TCustomControl(owner) {
    SetVisible(false);
}

void TShortCutHintWindow::SetColor1(TColor color) {
    if (color == color1_) return;
    color1_ = color;
    Invalidate();
}

void TShortCutHintWindow::SetColor2(TColor color) {
    if (color == color2_) return;
    color2_ = color;
    Invalidate();
}

int TShortCutHintWindow::MinimumWidth() {
    TBitmap scratch;
    scratch.SetSize(1, 1);
    scratch.GetCanvas()->GetFont()->Assign(GetFont());
    return scratch.GetCanvas()->TextWidth("O") + 8;
}

void TShortCutHintWindow::SetBounds(int left, int top, int width, int height) {
    TCustomControl::SetBounds(left, top, width, height);
    // The inner SetBounds call below comes back here; sizing_ stops that second pass from
    // measuring and resizing again.
    if (sizing_) return;
    sizing_ = true;
    const int least = MinimumWidth();
    if (GetWidth() < least) TCustomControl::SetBounds(GetLeft(), GetTop(), least, GetHeight());
    sizing_ = false;
}

void TShortCutHintWindow::SetText(const AnsiString& text) {
    TCustomControl::SetText(text);
    TBitmap scratch;
    scratch.SetSize(1, 1);
    TCanvas* c = scratch.GetCanvas();
    c->GetFont()->Assign(GetFont());
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures: r grows to the single-line text's extent and nothing is drawn.
    DrawTextA(c->GetHandle(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The width gets 6 pixels of padding and the height is at least one line of O plus 2;
    // SetBounds may still widen it to the minimum.
    SetBounds(GetLeft(), GetTop(), static_cast<int>(r.right - r.left) + 6,
              std::max(c->TextHeight("O"), static_cast<int>(r.bottom - r.top)) + 2);
    Invalidate();
}

void TShortCutHintWindow::Paint() {
    TCanvas* c = GetCanvas();
    const int w = GetClientWidth(), h = GetClientHeight();
    // Vertical gradient in 16 bands; band i takes the colour i/16 of the way from Color1 to Color2.
    const TColor c1 = ColorToRGB(color1_), c2 = ColorToRGB(color2_);
    const int steps = 16;
    c->GetBrush()->SetStyle(bsSolid);
    for (int i = 0; i < steps; ++i) {
        auto mix = [&](int shift) {
            const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
            // Example: a=0, b=255, i=8 gives 0+255*8/16=127. The last band, i=15, reaches only
            // 15/16 of the way to Color2.
            return (a + (b - a) * i / steps) & 0xFF;
        };
        c->GetBrush()->SetColor(static_cast<TColor>(mix(0) | (mix(8) << 8) | (mix(16) << 16)));
        // Integer division spreads h over the bands; when h is under 16 some bands come out empty
        // and are skipped.
        const int top = i * h / steps, bottom = (i + 1) * h / steps;
        if (bottom > top) c->FillRect(TRect(0, top, w, bottom));
    }
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->Assign(GetFont());
    RECT r{0, 0, w, h};
    const AnsiString text = GetText();
    DrawTextA(c->GetHandle(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    c->GetPen()->SetColor(clGray);
    c->RoundRect(0, 0, w, h, 3, 3);
}

void TShortCutHintWindow::ShowBeside(TShortCutHintWindow*& window, TWinControl* button,
                                     const AnsiString& text, TShortCutHintPos pos) {
    TWinControl* parent = button ? button->GetParent() : nullptr;
    if (!parent) return;
    if (!window) {
        // The new window is written back through the reference, so later calls reuse it.
        window = new TShortCutHintWindow(button);
        window->SetParent(parent);
    }
    window->SetText(text);
    const TPoint origin = parent->ClientOrigin();
    // The window's present screen position, which the placement returns unchanged for positions
    // other than the four sides.
    const TPoint current(window->GetLeft() + origin.x, window->GetTop() + origin.y);
    const TPoint at =
        ShortCutHintPlacement(pos, button->ClientToScreen(TPoint(0, 0)), button->GetWidth(),
                              button->GetHeight(), window->GetWidth(), window->GetHeight(), current);
    // The placement is in screen coordinates; subtracting the parent's client origin gives parent
    // coordinates.
    window->SetBounds(at.x - origin.x, at.y - origin.y, window->GetWidth(), window->GetHeight());
    window->BringToFront();
    window->SetVisible(true);
}

void TShortCutHintWindow::HideTip(TShortCutHintWindow* window) {
    if (window) window->SetVisible(false);
}

void AnnounceButtonToGroup(TControl* sender, int groupIndex) {
    TWinControl* parent = sender ? sender->GetParent() : nullptr;
    // Group 0 means no group, so nothing is sent.
    if (groupIndex == 0 || !parent) return;
    // A copy: a receiver may change the parent's list while it handles the message.
    std::vector<TControl*> controls;
    for (int i = 0; i < parent->ControlCount(); ++i)
        controls.push_back(parent->GetControl(i));
    for (TControl* c : controls)
        c->Perform(CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex), reinterpret_cast<LPARAM>(sender));
}

AnsiString VersionText(DWORD v) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (v >> 24) & 0xFFu, (v >> 16) & 0xFFu, (v >> 8) & 0xFFu,
                  v & 0xFFu);
    return text;
}
