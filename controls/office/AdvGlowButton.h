// The glow button TAdvCustomGlowButton with its appearance, colour routines and pure layout rules;
// and what it shares with the glass button: the picture layouts, the group and key-tip messages,
// the key-tip positions, the key-tip window TShortCutHintWindow and the parent-background routine.
//
// Sections: 1 shared with the glass button - 2 colours and appearance - 3 pure rules of the face
// - 4 the glow button.
#pragma once

#include "office/AdvGDIP.h"
#include "office/AdvHintInfo.h"
#include "office/AdvStyleIF.h"
#include "office/GDIPicture.h"

#include "vcl/Controls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/Timer.h"

#include <functional>
#include <memory>

// ---------------------------------------------------------------------------------------------
// 1. Shared with the glass button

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

// A push button, or a check button that stays down until pressed again.
enum TAdvToolButtonStyle { tasButton, tasCheck };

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

// Sends CM_BUTTONPRESSED (wParam the group, lParam the sender) to every control of the sender's
// parent; nothing for group 0 or a sender without a parent.
void AnnounceButtonToGroup(TControl* sender, int groupIndex);
// A packed version (major, minor, release, build; highest byte first) as "a.b.c.d".
AnsiString VersionText(DWORD packed);

// ---------------------------------------------------------------------------------------------
// 2. Colours and appearance

enum TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };
enum TFocusType { ftBorder, ftHot, ftHotBorder, ftNone };
enum TButtonPosition { bpStandalone, bpLeft, bpMiddle, bpRight };
enum TGlowButtonState { gsNormal, gsHot, gsDown };
enum TDropDownDirection { ddDown, ddRight };
enum TDropDownPosition { dpRight, dpBottom };

// Each non-zero channel of the RGB-resolved colour becomes round(min(100 + change, 100) / 100 x
// channel); a zero channel becomes the change when positive, else 0. Changes are in percent.
TColor ChangeColorBrightness(TColor color, int redChange, int greenChange, int blueChange);
// percent >= 100: colour 1; < 1: colour 2; otherwise each channel p x c1 + (1 - p) x c2, rounded.
TColor BlendColor(TColor color1, TColor color2, int percent);

// The face colours of a glow button per state (normal, hot, down, checked, disabled; each with a
// mirror half, a border and gradient kinds). Every change fires OnChange. Owned by its button (or
// by a selector as its SelectionAppearance). User-interface thread only.
class TGlowButtonAppearance : public TPersistent {
    VCL_DECLARE_CLASS(TGlowButtonAppearance, TPersistent)
public:
    TGlowButtonAppearance();
    // Copies every property through its setter from another appearance.
    void Assign(const TPersistent* source) override;

#define GLOW_APPEARANCE_PROP(Type, Name)                                                                     \
    Type Get##Name() const {                                                                                 \
        return Name##_;                                                                                      \
    }                                                                                                        \
    void Set##Name(Type value) {                                                                             \
        if (value == Name##_) return;                                                                        \
        Name##_ = value;                                                                                     \
        Changed();                                                                                           \
    }
    GLOW_APPEARANCE_PROP(TColor, BorderColor)
    GLOW_APPEARANCE_PROP(TColor, BorderColorHot)
    GLOW_APPEARANCE_PROP(TColor, BorderColorDown)
    GLOW_APPEARANCE_PROP(TColor, BorderColorChecked)
    GLOW_APPEARANCE_PROP(TColor, BorderColorDisabled)
    GLOW_APPEARANCE_PROP(TColor, Color)
    GLOW_APPEARANCE_PROP(TColor, ColorTo)
    GLOW_APPEARANCE_PROP(TColor, ColorHot)
    GLOW_APPEARANCE_PROP(TColor, ColorHotTo)
    GLOW_APPEARANCE_PROP(TColor, ColorMirror)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorTo)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorHot)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorHotTo)
    GLOW_APPEARANCE_PROP(TColor, ColorDown)
    GLOW_APPEARANCE_PROP(TColor, ColorDownTo)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorDown)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorDownTo)
    GLOW_APPEARANCE_PROP(TColor, ColorChecked)
    GLOW_APPEARANCE_PROP(TColor, ColorCheckedTo)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorChecked)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorCheckedTo)
    GLOW_APPEARANCE_PROP(TColor, ColorDisabled)
    GLOW_APPEARANCE_PROP(TColor, ColorDisabledTo)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorDisabled)
    GLOW_APPEARANCE_PROP(TColor, ColorMirrorDisabledTo)
    GLOW_APPEARANCE_PROP(TGDIPGradient, Gradient)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientMirror)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientHot)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientMirrorHot)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientDown)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientMirrorDown)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientChecked)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientMirrorChecked)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientDisabled)
    GLOW_APPEARANCE_PROP(TGDIPGradient, GradientMirrorDisabled)
    GLOW_APPEARANCE_PROP(bool, SystemFont)
#undef GLOW_APPEARANCE_PROP

    TNotifyEvent OnChange;

protected:
    virtual void Changed();

private:
    TColor BorderColor_ = clSilver, BorderColorHot_ = 0xFF0000, BorderColorDown_ = 0x800000,
           BorderColorChecked_ = 0xFF0000, BorderColorDisabled_ = clGray;
    TColor Color_ = clWhite, ColorTo_ = clWhite, ColorHot_ = 0xF5F0E1, ColorHotTo_ = 0xF9D2B2;
    TColor ColorMirror_ = clSilver, ColorMirrorTo_ = clWhite, ColorMirrorHot_ = 0xF5C8AD,
           ColorMirrorHotTo_ = 0xFFF8F4;
    TColor ColorDown_ = 0, ColorDownTo_ = 0, ColorMirrorDown_ = 0, ColorMirrorDownTo_ = 0;
    TColor ColorChecked_ = 0, ColorCheckedTo_ = 0, ColorMirrorChecked_ = 0, ColorMirrorCheckedTo_ = 0;
    TColor ColorDisabled_ = 0, ColorDisabledTo_ = 0, ColorMirrorDisabled_ = 0, ColorMirrorDisabledTo_ = 0;
    TGDIPGradient Gradient_ = ggVertical, GradientMirror_ = ggVertical, GradientHot_ = ggRadial,
                  GradientMirrorHot_ = ggRadial, GradientDown_ = ggRadial, GradientMirrorDown_ = ggRadial,
                  GradientChecked_ = ggRadial, GradientMirrorChecked_ = ggVertical,
                  GradientDisabled_ = ggRadial, GradientMirrorDisabled_ = ggRadial;
    bool SystemFont_ = true;
};

// Registers the published colour properties of an appearance (shared by its descendants).
template <class T> void PublishGlowAppearance(TClassBuilder<T>& b);

// ---------------------------------------------------------------------------------------------
// 3. Pure rules of the face (no window needed)

// One colour set of a paint: the upper (face) and lower (mirror) halves, the border, the
// gradient kinds and whether the face looks pressed.
struct TGlowColorSet {
    TColor Color = 0, ColorTo = 0, ColorMirror = 0, ColorMirrorTo = 0, BorderColor = 0;
    TGDIPGradient Gradient = ggVertical, GradientMirror = ggVertical;
    bool PressedLook = false;
    bool operator==(const TGlowColorSet&) const = default;
};

enum TGlowSetKind { gskNormal, gskHot, gskDown, gskChecked, gskDisabled };
TGlowColorSet GlowColorSetOf(const TGlowButtonAppearance& a, TGlowSetKind kind);

// The state a paint reads: drawing state (0 normal, 1 disabled, 2 pressed, 4 down), flags and
// fade levels.
struct TGlowPaintState {
    bool Enabled = true;
    bool ShowDisabled = true;
    int DrawState = 0;
    bool CheckStyle = false;
    int GroupIndex = 0;
    bool HotDrawing = false;
    bool MouseIn = false;
    bool FadeRunning = false;
    int HotLevel = 0;
    int DownLevel = 0;
    bool Pressed = false;
    bool Transparent = false;
    bool Standalone = true;
    bool PressStarted = false;
    bool Focused = false;
    TFocusType FocusType = ftBorder;
};

// The colour set of a paint with its fades applied.
TGlowColorSet GlowPaintColors(const TGlowButtonAppearance& a, const TGlowPaintState& s);

// Whether (x, y) lies in the drop-down part: the last `size` pixels on the right (dpRight) or at
// the bottom (dpBottom) of a W x H button. A press uses 13 pixels, the hover marking 12.
bool GlowInDropDownArea(int x, int y, int W, int H, TDropDownPosition position, int size);

// Auto size: the button's size from the content size (cw, ch) the measuring run reported.
TSize GlowAutoSize(int cw, int ch, int spacing, int marginHorz, int marginVert, bool dropDownButton,
                   TDropDownPosition position);

// The top-left corner of a picture pw x ph drawn without a caption on a W2 x H2 face.
TPoint GlowCentredPicture(int W2, int H2, int pw, int ph, bool dropDownButton, TDropDownPosition position);

// ---------------------------------------------------------------------------------------------
// 4. The glow button

class TAdvCustomGlowButton;

// The glow button's link to an action: Checked drives Down, GroupIndex the button's GroupIndex,
// each while it equals the button's value. Owned by its button.
class TAdvGlowButtonActionLink : public TControlActionLink {
public:
    explicit TAdvGlowButtonActionLink(TAdvCustomGlowButton* client);
    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetChecked(bool value) override;
    void SetGroupIndex(int value) override;

private:
    TAdvCustomGlowButton* button_;
};

using TGlowButtonDrawEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& Rect, TGlowButtonState State)>;

// A push button drawn with GDI+ as two gradient halves per state, with hover and press fades,
// repeat clicks, a drop-down part and down groups. Base of the office selectors. Owns its
// appearance, pictures, hint data, notes, notes font, key-tip window and its two timers; image
// lists and the drop-down menu are references cleared when those components go. User-interface
// thread only.
class TAdvCustomGlowButton : public TCustomControl, public IComponentStyle {
    VCL_DECLARE_CLASS(TAdvCustomGlowButton, TCustomControl)
public:
    explicit TAdvCustomGlowButton(TComponent* owner);
    ~TAdvCustomGlowButton() override;

    // IComponentStyle: the counts follow the component's own lifetime.
    LONG QueryInterface(const TGUID& iid, void** object) override;
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // 0-9 load a preset of appearance colours; 8 keeps the colours; every value repaints.
    void SetComponentStyle(BYTE style) override;

    // Copies the published settings of another glow button.
    void Assign(const TPersistent* source) override;

#define GLOW_PROP(Type, Name, field)                                                                         \
    Type Get##Name() const {                                                                                 \
        return field;                                                                                        \
    }                                                                                                        \
    void Set##Name(Type value);
    GLOW_PROP(TAntiAlias, AntiAlias, antiAlias_)
    GLOW_PROP(bool, AutoSize, autoSize_)
    GLOW_PROP(TBorderStyle, BorderStyle, borderStyle_)
    GLOW_PROP(bool, Default, default_)
    GLOW_PROP(int, ImageIndex, imageIndex_)
    GLOW_PROP(int, MarginVert, marginVert_)
    GLOW_PROP(int, MarginHorz, marginHorz_)
    GLOW_PROP(TButtonPosition, Position, position_)
    GLOW_PROP(bool, Rounded, rounded_)
    GLOW_PROP(bool, ShowCaption, showCaption_)
    GLOW_PROP(bool, ShowDisabled, showDisabled_)
    GLOW_PROP(int, Spacing, spacing_)
    GLOW_PROP(bool, Transparent, transparent_)
    GLOW_PROP(StringTrimming, Trimming, trimming_)
    GLOW_PROP(bool, WordWrap, wordWrap_)
    GLOW_PROP(TButtonLayout, Layout, layout_)
    GLOW_PROP(bool, DropDownButton, dropDownButton_)
    GLOW_PROP(bool, DropDownSplit, dropDownSplit_)
    GLOW_PROP(bool, Down, down_)
    GLOW_PROP(int, GroupIndex, groupIndex_)
    GLOW_PROP(TDropDownPosition, DropDownPosition, dropDownPosition_)
#undef GLOW_PROP
    bool GetCancel() const {
        return cancel_;
    }
    void SetCancel(bool v) {
        cancel_ = v;
    }
    int GetModalResult() const {
        return modalResult_;
    }
    void SetModalResult(int v) {
        modalResult_ = v;
    }
    TFocusType GetFocusType() const {
        return focusType_;
    }
    void SetFocusType(TFocusType v) {
        focusType_ = v;
    }
    int GetInitRepeatPause() const {
        return initRepeatPause_;
    }
    void SetInitRepeatPause(int v) {
        initRepeatPause_ = v;
    }
    int GetRepeatPause() const {
        return repeatPause_;
    }
    void SetRepeatPause(int v) {
        repeatPause_ = v;
    }
    bool GetRepeatClick() const {
        return repeatClick_;
    }
    void SetRepeatClick(bool v) {
        repeatClick_ = v;
    }
    const AnsiString& GetShortCutHint() const {
        return shortCutHint_;
    }
    void SetShortCutHint(const AnsiString& v) {
        shortCutHint_ = v;
    }
    TShortCutHintPos GetShortCutHintPos() const {
        return shortCutHintPos_;
    }
    void SetShortCutHintPos(TShortCutHintPos v) {
        shortCutHintPos_ = v;
    }
    bool GetAllowAllUp() const {
        return allowAllUp_;
    }
    void SetAllowAllUp(bool v) {
        allowAllUp_ = v;
    }
    TAdvToolButtonStyle GetStyle() const {
        return style_;
    }
    void SetStyle(TAdvToolButtonStyle v) {
        style_ = v;
    }
    TDropDownDirection GetDropDownDirection() const {
        return dropDownDirection_;
    }
    void SetDropDownDirection(TDropDownDirection v) {
        dropDownDirection_ = v;
    }

    TCustomImageList* GetImages() const {
        return images_;
    }
    void SetImages(TCustomImageList* v);
    TCustomImageList* GetDisabledImages() const {
        return disabledImages_;
    }
    void SetDisabledImages(TCustomImageList* v);
    TCustomImageList* GetHotImages() const {
        return hotImages_;
    }
    void SetHotImages(TCustomImageList* v);
    TPopupMenu* GetDropDownMenu() const {
        return dropDownMenu_;
    }
    void SetDropDownMenu(TPopupMenu* v);

    TGDIPPicture* GetPicture() const {
        return picture_.get();
    }
    void SetPicture(const TGDIPPicture* v) {
        picture_->Assign(v);
    }
    TGDIPPicture* GetDisabledPicture() const {
        return disabledPicture_.get();
    }
    void SetDisabledPicture(const TGDIPPicture* v) {
        disabledPicture_->Assign(v);
    }
    TGDIPPicture* GetHotPicture() const {
        return hotPicture_.get();
    }
    void SetHotPicture(const TGDIPPicture* v) {
        hotPicture_->Assign(v);
    }
    TAdvHintInfo* GetOfficeHint() const {
        return officeHint_.get();
    }
    void SetOfficeHint(const TAdvHintInfo* v) {
        officeHint_->Assign(v);
    }
    TStringList* GetNotes() const {
        return notes_.get();
    }
    void SetNotes(const TStrings* v) {
        notes_->Assign(v);
    }
    TFont* GetNotesFont() const {
        return notesFont_.get();
    }
    void SetNotesFont(const TFont* v) {
        notesFont_->Assign(v);
    }
    TGlowButtonAppearance* GetAppearance() const {
        return appearance_.get();
    }
    void SetAppearance(const TGlowButtonAppearance* v) {
        appearance_->Assign(v);
    }

    // The four bytes of GetVersionNr joined by points; writes are ignored.
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}
    virtual DWORD GetVersionNr() const;
    virtual bool HasDropDown() const {
        return false;
    }
    virtual bool HasBorder() const {
        return borderStyle_ == bsSingle;
    }
    virtual bool ShowFocusBorder() const;

    void Click() override;
    // The drop-down routine (F4, accelerators): opens the DropDownMenu.
    void DoDropDown();
    // One fade step (the fade timer's tick, every 30 ms while a fade runs).
    void FadeTick();
    // The repeat timer's tick.
    virtual void RepeatTimerTick();
    // Return while active default, or Escape with Cancel: true when the button took the key.
    bool DialogKey(WORD key, TShiftState shift);
    void WndProc(TMessage& msg) override;

    // Run-time state, for descendants and tests.
    int GetDrawState() const {
        return drawState_;
    }
    bool GetHot() const {
        return hot_;
    }
    bool GetMouseIn() const {
        return mouseIn_;
    }
    bool GetHotDrawing() const {
        return hotDrawing_;
    }
    bool GetPressed() const {
        return pressed_;
    }
    bool GetTracking() const {
        return tracking_;
    }
    int GetHotLevel() const {
        return hotLevel_;
    }
    int GetDownLevel() const {
        return downLevel_;
    }
    int GetFadeStep() const {
        return fadeStep_;
    }
    int GetFadePhase() const {
        return fadePhase_;
    }
    bool GetInDropDownArea() const {
        return inDropDownArea_;
    }
    bool GetActiveDefault() const {
        return activeDefault_;
    }
    TTimer* GetFadeTimer() const {
        return fadeTimer_;
    }
    TTimer* GetRepeatTimer() const {
        return repeatTimer_;
    }
    TShortCutHintWindow* GetShortCutHintWindow() const {
        return hintWindow_;
    }
    // The colour set the next paint uses.
    TGlowColorSet CurrentColors() const;
    TGlowPaintState PaintState() const;
    // Caption placed beside a descendant's glyph (set by the colour selector's glyph).
    bool GetCaptionBesideGlyph() const {
        return captionBesideGlyph_;
    }
    void SetCaptionBesideGlyph(bool v) {
        captionBesideGlyph_ = v;
    }

    TNotifyEvent OnDropDown;
    TGlowButtonDrawEvent OnDrawButton;

protected:
    void Loaded() override;
    void Notification(TComponent* component, bool removing) override;
    void Paint() override;
    virtual void AfterPaint() {}
    // Descendants size the bitmap and draw the selected item into it (a 32-bit bitmap whose
    // untouched pixels stay transparent).
    virtual void DrawGlyph(TBitmap*) {}
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoEnter() override;
    void DoExit() override;
    void EnabledChanged() override;
    void TextChanged() override;
    void ActionChange(TBasicAction* sender, bool checkDefaults) override;
    TControlActionLink* CreateActionLink() override;

    // Draws the face onto a canvas of the client size; measuring only reports the content size.
    void DrawGlow(TCanvas* canvas, bool measuring, TSize* content);
    void StartFadeTimer();
    void HotRecheck();
    void SetDrawState(int state) {
        drawState_ = state;
    }
    void SetDropDownShowing(bool v) {
        dropDownShowing_ = v;
    }
    bool GetDropDownShowing() const {
        return dropDownShowing_;
    }
    void ClearPressed() {
        pressed_ = pressStarted_ = false;
    }

    // Whether a press at (x, y) goes to the drop-down part.
    bool PressGoesToDropDown(int x, int y) const;
    // The keyboard press routine (Return while default, Escape while Cancel, space).
    void KeyboardPress();

private:
    friend class TAdvGlowButtonActionLink;
    void Changed();
    void AutoSizeChanged();
    void AnnounceToGroup();
    void ButtonPressed(TMessage& msg);
    void FocusChanged(TMessage& msg);
    bool DialogChar(WORD charCode);
    bool Inside(int x, int y) const;
    void PopupDropDownMenu();

    TAntiAlias antiAlias_ = aaClearType;
    bool autoSize_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    bool cancel_ = false;
    bool default_ = false;
    int imageIndex_ = -1;
    TCustomImageList* images_ = nullptr;
    TCustomImageList* disabledImages_ = nullptr;
    TCustomImageList* hotImages_ = nullptr;
    TFocusType focusType_ = ftBorder;
    int marginVert_ = 1, marginHorz_ = 1;
    int modalResult_ = 0;
    TButtonPosition position_ = bpStandalone;
    int initRepeatPause_ = 400, repeatPause_ = 100;
    bool repeatClick_ = false;
    bool rounded_ = true;
    AnsiString shortCutHint_;
    TShortCutHintPos shortCutHintPos_ = shpTop;
    bool showCaption_ = true;
    bool showDisabled_ = true;
    int spacing_ = 2;
    bool transparent_ = false;
    StringTrimming trimming_ = StringTrimmingNone;
    bool wordWrap_ = true;
    TButtonLayout layout_ = blGlyphLeft;
    bool dropDownButton_ = false, dropDownSplit_ = true;
    bool down_ = false, downLoaded_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    TAdvToolButtonStyle style_ = tasButton;
    TPopupMenu* dropDownMenu_ = nullptr;
    TDropDownDirection dropDownDirection_ = ddDown;
    TDropDownPosition dropDownPosition_ = dpRight;

    std::unique_ptr<TGDIPPicture> picture_, disabledPicture_, hotPicture_;
    std::unique_ptr<TAdvHintInfo> officeHint_;
    std::unique_ptr<TStringList> notes_;
    std::unique_ptr<TFont> notesFont_;
    std::unique_ptr<TGlowButtonAppearance> appearance_;
    TShortCutHintWindow* hintWindow_ = nullptr; // owned as a component
    TTimer* fadeTimer_ = nullptr;               // owned; exists while a fade runs
    TTimer* repeatTimer_ = nullptr;             // owned; from the first repeat press on

    int drawState_ = 0;
    bool hot_ = false, mouseIn_ = false, hotDrawing_ = false;
    bool captured_ = false; // a press holds the mouse until its release
    bool pressed_ = false, pressStarted_ = false, leftWhilePressed_ = false, tracking_ = false;
    int hotLevel_ = 0, downLevel_ = 0, fadeStep_ = 0, fadePhase_ = 2;
    bool inDropDownArea_ = false, dropDownShowing_ = false;
    bool activeDefault_ = false, focused_ = false;
    bool painting_ = false;
    bool autoSizePending_ = true;
    bool captionBesideGlyph_ = false;
};

// A glow button as a form places it.
class TAdvGlowButton : public TAdvCustomGlowButton {
    VCL_DECLARE_CLASS(TAdvGlowButton, TAdvCustomGlowButton)
public:
    explicit TAdvGlowButton(TComponent* owner) : TAdvCustomGlowButton(owner) {}
};

template <class T> void PublishGlowAppearance(TClassBuilder<T>& b) {
    b.Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, clSilver)
        .Color("BorderColorHot", &T::GetBorderColorHot, &T::SetBorderColorHot, 0xFF0000)
        .Color("BorderColorDown", &T::GetBorderColorDown, &T::SetBorderColorDown, 0x800000)
        .Color("BorderColorChecked", &T::GetBorderColorChecked, &T::SetBorderColorChecked, 0xFF0000)
        .Color("BorderColorDisabled", &T::GetBorderColorDisabled, &T::SetBorderColorDisabled, clGray)
        .Color("Color", &T::GetColor, &T::SetColor, clWhite)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clWhite)
        .Color("ColorChecked", &T::GetColorChecked, &T::SetColorChecked)
        .Color("ColorCheckedTo", &T::GetColorCheckedTo, &T::SetColorCheckedTo)
        .Color("ColorDisabled", &T::GetColorDisabled, &T::SetColorDisabled)
        .Color("ColorDisabledTo", &T::GetColorDisabledTo, &T::SetColorDisabledTo)
        .Color("ColorDown", &T::GetColorDown, &T::SetColorDown)
        .Color("ColorDownTo", &T::GetColorDownTo, &T::SetColorDownTo)
        .Color("ColorHot", &T::GetColorHot, &T::SetColorHot, 0xF5F0E1)
        .Color("ColorHotTo", &T::GetColorHotTo, &T::SetColorHotTo, 0xF9D2B2)
        .Color("ColorMirror", &T::GetColorMirror, &T::SetColorMirror, clSilver)
        .Color("ColorMirrorTo", &T::GetColorMirrorTo, &T::SetColorMirrorTo, clWhite)
        .Color("ColorMirrorHot", &T::GetColorMirrorHot, &T::SetColorMirrorHot, 0xF5C8AD)
        .Color("ColorMirrorHotTo", &T::GetColorMirrorHotTo, &T::SetColorMirrorHotTo, 0xFFF8F4)
        .Color("ColorMirrorDown", &T::GetColorMirrorDown, &T::SetColorMirrorDown)
        .Color("ColorMirrorDownTo", &T::GetColorMirrorDownTo, &T::SetColorMirrorDownTo)
        .Color("ColorMirrorChecked", &T::GetColorMirrorChecked, &T::SetColorMirrorChecked)
        .Color("ColorMirrorCheckedTo", &T::GetColorMirrorCheckedTo, &T::SetColorMirrorCheckedTo)
        .Color("ColorMirrorDisabled", &T::GetColorMirrorDisabled, &T::SetColorMirrorDisabled)
        .Color("ColorMirrorDisabledTo", &T::GetColorMirrorDisabledTo, &T::SetColorMirrorDisabledTo);
    const std::initializer_list<const char*> kinds = {"ggRadial", "ggVertical", "ggDiagonalForward",
                                                      "ggDiagonalBackward"};
    b.Enum("Gradient", &T::GetGradient, &T::SetGradient, kinds, ggVertical)
        .Enum("GradientMirror", &T::GetGradientMirror, &T::SetGradientMirror, kinds, ggVertical)
        .Enum("GradientHot", &T::GetGradientHot, &T::SetGradientHot, kinds, ggRadial)
        .Enum("GradientMirrorHot", &T::GetGradientMirrorHot, &T::SetGradientMirrorHot, kinds, ggRadial)
        .Enum("GradientDown", &T::GetGradientDown, &T::SetGradientDown, kinds, ggRadial)
        .Enum("GradientMirrorDown", &T::GetGradientMirrorDown, &T::SetGradientMirrorDown, kinds, ggRadial)
        .Enum("GradientChecked", &T::GetGradientChecked, &T::SetGradientChecked, kinds, ggRadial)
        .Enum("GradientMirrorChecked", &T::GetGradientMirrorChecked, &T::SetGradientMirrorChecked, kinds,
              ggVertical)
        .Enum("GradientDisabled", &T::GetGradientDisabled, &T::SetGradientDisabled, kinds, ggRadial)
        .Enum("GradientMirrorDisabled", &T::GetGradientMirrorDisabled, &T::SetGradientMirrorDisabled, kinds,
              ggRadial)
        .Bool("SystemFont", &T::GetSystemFont, &T::SetSystemFont, true);
}
