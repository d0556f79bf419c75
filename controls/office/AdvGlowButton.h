// Shared by the glass and glow buttons: the picture layouts, the group and key-tip messages, the
// key-tip positions and the key-tip window TShortCutHintWindow with its placement.
#pragma once

#include "vcl/Controls.h"

// Where the picture sits against the caption (shared with the glow button).
enum TButtonLayout {
    blGlyphLeft,
    blGlyphTop,
    blGlyphRight,
    blGlyphBottom,
    blGlyphLeftAdjusted,
    blGlyphRightAdjusted,
    blGlyphTopAdjusted,
    blGlyphBottomAdjusted
};

// Messages the buttons exchange: a group member announces that it went down (wParam the group
// index, lParam the sending control), and the key-tip request (wParam 1; lParam 1 shows, 0 hides).
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;

// Where a button shows its key tip. The four sides centre the tip on that edge of the button; the
// other positions leave the tip where it was last shown.
enum TShortCutHintPos {
    shpLeft,
    shpTop,
    shpRight,
    shpBottom,
    shpTopLeft,
    shpTopRight,
    shpBottomLeft,
    shpBottomRight,
    shpCenter,
    shpAboveLeft,
    shpAboveRight,
    shpBelowLeft,
    shpBelowRight,
    shpLeftTop,
    shpLeftBottom,
    shpRightTop,
    shpRightBottom
};

// The identifiers of TShortCutHintPos in value order, for property tables.
std::vector<std::pair<AnsiString, int>> ShortCutHintPosNames();

// Screen position of a tip of size (tipWidth, tipHeight) beside a button whose top-left corner is
// at buttonScreen; `current` is returned for the positions that keep the last place.
TPoint ShortCutHintPlacement(TShortCutHintPos pos, const TPoint& buttonScreen, int buttonWidth,
                             int buttonHeight, int tipWidth, int tipHeight, const TPoint& current);

// The small borderless window that shows a button's ShortCutHint text beside it: a vertical
// gradient in 16 bands from Color1 to Color2, the text centred on one line, a grey rounded frame.
// Created on demand and owned by its button; it sits in the button's parent, above the siblings.
// User-interface thread only.
class TShortCutHintWindow : public TCustomControl {
    VCL_DECLARE_CLASS(TShortCutHintWindow, TCustomControl)
public:
    explicit TShortCutHintWindow(TComponent* owner);

    TColor GetColor1() const { return color1_; }
    void SetColor1(TColor color);
    TColor GetColor2() const { return color2_; }
    void SetColor2(TColor color);
    // Never narrower than the letter "O" plus 8 pixels.
    void SetBounds(int left, int top, int width, int height) override;
    // Takes the size a hint window gives its text: the text's extent plus 6 by 2 pixels.
    void SetText(const AnsiString& text) override;
    // The least width: the width of "O" in the window's font plus 8.
    int MinimumWidth();

    // Shows the tip with `text` beside `button` at `pos` (nothing when the button has no parent);
    // creates the window on first use, owned by the button.
    static void ShowBeside(TShortCutHintWindow*& window, TWinControl* button, const AnsiString& text,
                           TShortCutHintPos pos);
    static void HideTip(TShortCutHintWindow* window);

protected:
    void Paint() override;

private:
    TColor color1_ = 0;
    TColor color2_ = 0;
    bool sizing_ = false;
};
