// Dialogs: message boxes (ShowMessage, MessageDlg), the font, colour and folder choosers. Every
// one goes through the user layer's dialog hook, so tests answer them without a display.
#pragma once

#include "vcl/Graphics.h"

#include <memory>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp
};
// Set of TMsgDlgBtn: TMsgDlgButtons() << mbYes << mbNo.
class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons& operator<<(TMsgDlgBtn b) {
        bits_ |= 1u << b;
        return *this;
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & (1u << b)) != 0; }
    constexpr unsigned Bits() const { return bits_; }

private:
    unsigned bits_ = 0;
};
inline constexpr TMsgDlgButtons mbOKCancel() {
    return TMsgDlgButtons() << mbOK << mbCancel;
}
inline constexpr TMsgDlgButtons mbYesNoCancel() {
    return TMsgDlgButtons() << mbYes << mbNo << mbCancel;
}

// A message box with an OK button, titled with the application's title.
void ShowMessage(const AnsiString& text);
// A message box of the type with the buttons; returns the modal result of the button chosen.
int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);
// Asks for a folder starting at directory; true and the folder when the user confirms.
bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory);

class TCommonDialog : public TComponent {
    VCL_DECLARE_CLASS(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    virtual bool Execute() = 0;
};

enum TFontDialogOption {
    fdAnsiOnly,
    fdTrueTypeOnly,
    fdEffects,
    fdFixedPitchOnly,
    fdForceFontExist,
    fdNoFaceSel,
    fdNoOEMFonts,
    fdNoSimulations,
    fdNoSizeSel,
    fdNoStyleSel,
    fdNoVectorFonts,
    fdShowHelp,
    fdWysiwyg,
    fdLimitSize,
    fdScalableOnly,
    fdApplyButton
};

// Chooses a font: Execute offers Font and, when confirmed, sets its name, size, style and colour.
class TFontDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TFontDialog, TCommonDialog)
public:
    explicit TFontDialog(TComponent* owner);
    ~TFontDialog() override;
    TFont* GetFont() const { return font_.get(); }
    void SetFont(TFont* f) { font_->Assign(f); }
    unsigned GetOptions() const { return options_; }
    void SetOptions(unsigned o) { options_ = o; }
    bool Execute() override;

private:
    std::unique_ptr<TFont> font_;
    unsigned options_ = 1u << fdEffects;
};

// Chooses a colour.
class TColorDialog : public TCommonDialog {
    VCL_DECLARE_CLASS(TColorDialog, TCommonDialog)
public:
    explicit TColorDialog(TComponent* owner) : TCommonDialog(owner) {}
    TColor GetColor() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    bool Execute() override;

private:
    TColor color_ = clBlack;
};
