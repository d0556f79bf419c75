// TAdvGlassButton: the push or check button drawn with GDI+ in a translucent glass look (body,
// glow, shine, vector symbol, picture and caption), with group behaviour and key tips.
#pragma once

#include "office/AdvGDIP.h"
#include "office/AdvGlowButton.h"
#include "office/AdvHintInfo.h"
#include "office/GDIPicture.h"

#include "vcl/Controls.h"
#include "vcl/Timer.h"

#include <memory>

enum TButtonShape { btsRectangle, btsCurvedRectangle };
enum TButtonDirection { bdLeft, bdRight };
// Scoped: bsNone would clash with the border style of the class library.
enum class TBackGroundSymbol {
    bsArrowLeft,
    bsArrowRight,
    bsArrowUp,
    bsArrowDown,
    bsPlay,
    bsPause,
    bsStop,
    bsFastForward,
    bsForward,
    bsBackward,
    bsFastBackward,
    bsSpeaker,
    bsNoSpeaker,
    bsNone,
    bsRecord
};
// Where the caption and the picture go in a glass button of W x H: the caption's layout
// rectangle and the picture's top-left corner.
struct TGlassButtonPlacement {
    TGPRectF Caption{};
    int PictureX = 0;
    int PictureY = 0;
};

// The placement by Layout. pw, ph: the picture's size (0 without one); withCaption: a caption is
// shown and not empty; tw, th: the caption's measured size and bx its measured left edge (GDI+
// text measured in the whole client rectangle; GDI text measured on one line); gdiPlusText
// chooses between the two text paths, which place some layouts differently.
TGlassButtonPlacement GlassButtonPlacement(TButtonLayout layout, bool curved, bool gdiPlusText, int W, int H,
                                           int pw, int ph, bool withCaption, double bx, double tw, double th);

// Height of the shine over the upper half of a W x H button; 0 when the button is too small.
int GlassButtonShineHeight(int W, int H);

// The caption as drawn: every backslash-n pair (either case of n) becomes one line break.
AnsiString GlassButtonCaptionText(const AnsiString& caption);

class TAdvCustomGlassButton;

// The glass button's link to an action: besides what every control takes, the action's Checked
// drives Down and its GroupIndex the button's GroupIndex. Owned by its button.
class TAdvGlassButtonActionLink : public TControlActionLink {
public:
    explicit TAdvGlassButtonActionLink(TAdvCustomGlassButton* client);
    TAdvCustomGlassButton* GetButton() const { return button_; }
    // Linked while the button shows the action's value.
    bool IsCheckedLinked() const override;
    bool IsGroupIndexLinked() const override;
    void SetChecked(bool value) override;
    void SetGroupIndex(int value) override;

private:
    TAdvCustomGlassButton* button_;
};

// All the behaviour of the glass button; TAdvGlassButton publishes it. Owns its three pictures,
// its hint information, its leave-poll timer and its key-tip window. User-interface thread only.
class TAdvCustomGlassButton : public TCustomControl {
    VCL_DECLARE_CLASS(TAdvCustomGlassButton, TCustomControl)
public:
    explicit TAdvCustomGlassButton(TComponent* owner);
    ~TAdvCustomGlassButton() override;

    bool GetAllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value);
    TAntiAlias GetAntiAlias() const { return antiAlias_; }
    void SetAntiAlias(TAntiAlias value);
    TColor GetBackColor() const { return backColor_; }
    void SetBackColor(TColor value);
    TBackGroundSymbol GetBackGroundSymbol() const { return symbol_; }
    void SetBackGroundSymbol(TBackGroundSymbol value);
    TColor GetBackGroundSymbolColor() const { return symbolColor_; }
    void SetBackGroundSymbolColor(TColor value);
    TButtonDirection GetButtonDirection() const { return direction_; }
    void SetButtonDirection(TButtonDirection value);
    TButtonShape GetButtonShape() const { return shape_; }
    void SetButtonShape(TButtonShape value);
    // Negative values are ignored; the value is held to half the current height.
    int GetCornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(int value);
    bool GetDown() const { return down_; }
    void SetDown(bool value);
    bool GetForceTransparent() const { return forceTransparent_; }
    void SetForceTransparent(bool value);
    TColor GetForeColor() const { return foreColor_; }
    void SetForeColor(TColor value);
    TColor GetGlowColor() const { return glowColor_; }
    void SetGlowColor(TColor value);
    int GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    TColor GetInnerBorderColor() const { return innerBorderColor_; }
    void SetInnerBorderColor(TColor value);
    TButtonLayout GetLayout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    TAdvHintInfo* GetOfficeHint() const { return officeHint_.get(); }
    void SetOfficeHint(const TAdvHintInfo* value) { officeHint_->Assign(value); }
    TColor GetOuterBorderColor() const { return outerBorderColor_; }
    void SetOuterBorderColor(TColor value);
    TGDIPPicture* GetPicture() const { return picture_.get(); }
    void SetPicture(const TGDIPPicture* value) { picture_->Assign(value); }
    TGDIPPicture* GetPictureDown() const { return pictureDown_.get(); }
    void SetPictureDown(const TGDIPPicture* value) { pictureDown_->Assign(value); }
    TGDIPPicture* GetPictureDisabled() const { return pictureDisabled_.get(); }
    void SetPictureDisabled(const TGDIPPicture* value) { pictureDisabled_->Assign(value); }
    TColor GetShineColor() const { return shineColor_; }
    void SetShineColor(TColor value);
    const AnsiString& GetShortCutHint() const { return shortCutHint_; }
    void SetShortCutHint(const AnsiString& value) { shortCutHint_ = value; }
    TShortCutHintPos GetShortCutHintPos() const { return shortCutHintPos_; }
    void SetShortCutHintPos(TShortCutHintPos value) { shortCutHintPos_ = value; }
    bool GetShowCaption() const { return showCaption_; }
    void SetShowCaption(bool value);
    bool GetShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool value);
    TAdvToolButtonStyle GetStyle() const { return style_; }
    void SetStyle(TAdvToolButtonStyle value) { style_ = value; }
    // The four bytes of GetVersionNr joined by points; writes are ignored.
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}

    // Packed version: major, minor, release, build, highest byte first.
    virtual DWORD GetVersionNr() const;
    // Paints the button (body, glow, shine, symbol, borders, caption, picture) onto a canvas the
    // size of the client area.
    virtual void DrawButton(TCanvas* canvas);
    void WndProc(TMessage& msg) override;

    // Run-time state: 0 normal, 1 disabled, 2 pressed, 4 down.
    int GetDrawState() const { return drawState_; }
    bool GetHot() const { return hot_; }
    bool GetHeld() const { return held_; }
    bool GetTracking() const { return tracking_; }
    bool GetFocusedFlag() const { return focused_; }
    // The picture DrawButton shows in the current state.
    TGDIPPicture* CurrentPicture() const;
    TShortCutHintWindow* GetShortCutHintWindow() const { return hintWindow_; }
    TTimer* GetLeaveTimer() const { return leaveTimer_; }

protected:
    void Loaded() override;
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void EnabledChanged() override;
    void FontChanged() override;
    void TextChanged() override;
    void ActionChange(TBasicAction* sender, bool checkDefaults) override;
    TControlActionLink* CreateActionLink() override;

private:
    // Clicks when the character is the caption's accelerator; true when it did.
    bool DialogChar(WORD charCode);
    void Changed();
    void AnnounceToGroup();
    void ButtonPressed(TMessage& msg);
    void HotTest();
    void LeavePoll();
    bool Inside(int x, int y) const;
    void PaintOverlappingButtons(TCanvas* canvas);
    void DrawCaptionAndPicture(TCanvas* canvas, TGPGraphics* graphics, TGDIPPicture* picture);

    bool allowAllUp_ = false;
    TAntiAlias antiAlias_ = aaClearType;
    TColor backColor_ = clBlack;
    TBackGroundSymbol symbol_ = TBackGroundSymbol::bsNone;
    TColor symbolColor_ = clWhite;
    TButtonDirection direction_ = bdRight;
    TButtonShape shape_ = btsRectangle;
    int cornerRadius_ = 4;
    bool down_ = false;
    bool forceTransparent_ = false;
    TColor foreColor_ = clWhite;
    TColor glowColor_ = 0xFFBD8D;
    int groupIndex_ = 0;
    TColor innerBorderColor_ = clBlack;
    TButtonLayout layout_ = blGlyphLeft;
    TColor outerBorderColor_ = clWhite;
    TColor shineColor_ = clWhite;
    AnsiString shortCutHint_;
    TShortCutHintPos shortCutHintPos_ = shpTop;
    bool showCaption_ = true;
    bool showFocusRect_ = false;
    TAdvToolButtonStyle style_ = tasButton;

    std::unique_ptr<TGDIPPicture> picture_;
    std::unique_ptr<TGDIPPicture> pictureDown_;
    std::unique_ptr<TGDIPPicture> pictureDisabled_;
    std::unique_ptr<TAdvHintInfo> officeHint_;
    TTimer* leaveTimer_ = nullptr;              // owned as a component
    TShortCutHintWindow* hintWindow_ = nullptr; // owned as a component, made on first use

    int drawState_ = 0;
    bool hot_ = false;
    bool held_ = false;
    bool tracking_ = false;
    bool focused_ = false;
    bool downLoaded_ = false;
};

// The glass button as forms place it: publishes everything TAdvCustomGlassButton has.
class TAdvGlassButton : public TAdvCustomGlassButton {
    VCL_DECLARE_CLASS(TAdvGlassButton, TAdvCustomGlassButton)
public:
    explicit TAdvGlassButton(TComponent* owner) : TAdvCustomGlassButton(owner) {}
};
