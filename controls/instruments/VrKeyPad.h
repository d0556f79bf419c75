// The on-screen key pad TVrKeyPad: digits, "*", "#" and four extra keys, with its look and keys.
#pragma once

#include "instruments/VrClasses.h"
#include "instruments/VrControls.h"
#include "vcl/Buttons.h"

#include <array>
#include <functional>
#include <memory>

enum TVrKeyPadStyle { vsCellPhone, vsBankCode };

// Fired with the digit 0..9 of the key pressed.
using TNumericClickEvent = std::function<void(TObject* Sender, int Key)>;

// One key of a key pad: a speed button painted in the pad's look. Tag holds its index 0..15
// (0..9 digits, 10 "*", 11 "#", 12..15 the extra keys). Owned by its key pad.
class TVrKeyPadButton : public TSpeedButton {
    VCL_DECLARE_CLASS(TVrKeyPadButton, TSpeedButton)
public:
    explicit TVrKeyPadButton(TComponent* owner);

protected:
    void Paint() override;
};

// Size, font, background picture, flatness, style and colour of every key. Owned by its key pad.
class TVrKeyPadLook : public TVrPersistent {
    VCL_DECLARE_CLASS(TVrKeyPadLook, TVrPersistent)
public:
    TVrKeyPadLook();
    ~TVrKeyPadLook() override;
    int GetButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v);
    int GetButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int v);
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* v) { font_->Assign(v); }
    TBitmap* GetButtonBkg() const { return buttonBkg_.get(); }
    void SetButtonBkg(const TBitmap* v);
    bool GetFlat() const { return flat_; }
    void SetFlat(bool v);
    TVrKeyPadStyle GetStyle() const { return style_; }
    void SetStyle(TVrKeyPadStyle v);
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    void Assign(const TPersistent* source) override;

private:
    int buttonWidth_ = 32;
    int buttonHeight_ = 32;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TBitmap> buttonBkg_;
    bool flat_ = false;
    TVrKeyPadStyle style_ = vsCellPhone;
    TColor color_ = clBtnFace;
};

// One configurable extra key (the right-hand column). Owned by its key pad.
class TVrKeyPadExtraKey : public TVrPersistent {
    VCL_DECLARE_CLASS(TVrKeyPadExtraKey, TVrPersistent)
public:
    TVrKeyPadExtraKey();
    ~TVrKeyPadExtraKey() override;
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& v);
    TColor GetColor() const { return color_; }
    void SetColor(TColor v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    int GetWidth() const { return width_; }
    void SetWidth(int v);
    TBitmap* GetButtonBkg() const { return buttonBkg_.get(); }
    // Copies the bitmap; null empties it.
    void SetButtonBkg(const TBitmap* v);
    void Assign(const TPersistent* source) override;

private:
    AnsiString caption_;
    TColor color_ = clBtnFace;
    bool visible_ = true;
    int width_ = 32;
    std::unique_ptr<TBitmap> buttonBkg_;
};

// A pad of sixteen keys. Each press fires its event and, with a TargetControl, types the key's
// character into that control (extra keys type nothing). The pad owns its keys, look and extra
// keys; the target is not owned and is forgotten when it is freed. User-interface thread only.
class TVrKeyPad : public TVrCustomControl {
    VCL_DECLARE_CLASS(TVrKeyPad, TVrCustomControl)
public:
    static constexpr int KeyCount = 16;
    explicit TVrKeyPad(TComponent* owner);
    ~TVrKeyPad() override;

    TWinControl* GetTargetControl() const { return target_; }
    void SetTargetControl(TWinControl* v);
    TVrKeyPadExtraKey* GetExtraKey(int i) const { return extraKeys_.at(static_cast<std::size_t>(i)).get(); }
    TVrKeyPadExtraKey* GetExtraKey1() const { return GetExtraKey(0); }
    TVrKeyPadExtraKey* GetExtraKey2() const { return GetExtraKey(1); }
    TVrKeyPadExtraKey* GetExtraKey3() const { return GetExtraKey(2); }
    TVrKeyPadExtraKey* GetExtraKey4() const { return GetExtraKey(3); }
    TVrKeyPadLook* GetLook() const { return look_.get(); }
    // The key of index 0..15.
    TVrKeyPadButton* GetButton(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    // The character a key types: the digit, "*" or "#"; 0 for the extra keys.
    static char KeyChar(int index);

    // Places, sizes and captions every key from Look and the extra keys.
    void LayoutButtons();
    // What a press of key index does: its event, then the character to the target.
    void KeyPressed(int index);

    TNumericClickEvent OnNumericKeyClick;
    TNotifyEvent OnStarClick;
    TNotifyEvent OnSharpClick;
    TNotifyEvent OnExtra1Click;
    TNotifyEvent OnExtra2Click;
    TNotifyEvent OnExtra3Click;
    TNotifyEvent OnExtra4Click;

protected:
    void Loaded() override;
    void Notification(TComponent* component, bool removing) override;

private:
    void Relayout();
    TWinControl* target_ = nullptr;
    std::array<std::unique_ptr<TVrKeyPadExtraKey>, 4> extraKeys_;
    std::unique_ptr<TVrKeyPadLook> look_;
    std::array<TVrKeyPadButton*, KeyCount> buttons_{};
    bool created_ = false;
};
