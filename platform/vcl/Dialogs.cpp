// Dialogs through the user layer's dialog hook.
#include "vcl/Dialogs.h"

#include "user/User.h"
#include "vcl/Forms.h"

// Dialogs are owned by the active form, else by the main form, else by no window (a null handle)
// when neither exists.
static HWND OwnerWindow() {
    TCustomForm* f = Screen->GetActiveForm();
    if (!f) f = Application->GetMainForm();
    return f ? f->GetHandle() : nullptr;
}

void ShowMessage(const AnsiString& text) {
    MessageBoxA(OwnerWindow(), text.c_str(), Application->GetTitle().c_str(), MB_OK);
}

// The button set comes from a fixed order of checks, and a set matching none keeps MB_OK:
// mbYes|mbNo gives MB_YESNO, mbYes|mbNo|mbCancel stops at the first check as MB_YESNOCANCEL, and
// mbYes alone or mbOK alone ends as MB_OK. The trailing int is not read.
int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    UINT flags = MB_OK;
    bool yes = buttons.Contains(mbYes), no = buttons.Contains(mbNo), cancel = buttons.Contains(mbCancel);
    if (yes && no && cancel)
        flags = MB_YESNOCANCEL;
    else if (yes && no)
        flags = MB_YESNO;
    else if (buttons.Contains(mbAbort) && buttons.Contains(mbRetry))
        flags = MB_ABORTRETRYIGNORE;
    else if (buttons.Contains(mbRetry) && cancel)
        flags = MB_RETRYCANCEL;
    else if (buttons.Contains(mbOK) && cancel)
        flags = MB_OKCANCEL;
    // Every listed type except mtCustom sets a caption here; mtCustom keeps the empty one and gets
    // the application title below instead.
    const char* caption = "";
    switch (type) {
    case mtWarning:
        flags |= MB_ICONWARNING;
        caption = "Warning";
        break;
    case mtError:
        flags |= MB_ICONERROR;
        caption = "Error";
        break;
    case mtInformation:
        flags |= MB_ICONINFORMATION;
        caption = "Information";
        break;
    case mtConfirmation:
        flags |= MB_ICONQUESTION;
        caption = "Confirm";
        break;
    case mtCustom:
        break;
    }
    AnsiString title = type == mtCustom ? Application->GetTitle() : AnsiString(caption);
    return MessageBoxA(OwnerWindow(), text.c_str(), title.c_str(), flags);
}

bool SelectDirectory(const AnsiString& caption, const AnsiString& root, AnsiString& directory) {
    TDialogRequest request;
    request.Kind = TDialogRequest::dkSelectFolder;
    request.Text = caption;
    request.Caption = caption;
    request.Window = OwnerWindow();
    // The chooser starts at the current directory when one is given, otherwise at root.
    request.Folder = directory.empty() ? root : directory;
    // A confirmed dialog that hands back an empty folder counts as cancelled, and directory is
    // left as it was.
    if (RunDialog(request) != IDOK || request.Folder.empty()) return false;
    directory = request.Folder;
    return true;
}

VCL_REGISTER_CLASS(TCommonDialog) {}

VCL_REGISTER_CLASS(TFontDialog) {
    b.Object("Font", &TFontDialog::GetFont)
        .Set("Options", &TFontDialog::GetOptions, &TFontDialog::SetOptions,
             {"fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly", "fdForceFontExist",
              "fdNoFaceSel", "fdNoOEMFonts", "fdNoSimulations", "fdNoSizeSel", "fdNoStyleSel",
              "fdNoVectorFonts", "fdShowHelp", "fdWysiwyg", "fdLimitSize", "fdScalableOnly", "fdApplyButton"},
             1u << fdEffects);
}

// The dialog owns its font for its whole life; SetFont copies into it through Assign instead of
// replacing the pointer.
TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), font_(std::make_unique<TFont>()) {}

TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
    TDialogRequest request;
    request.Kind = TDialogRequest::dkFont;
    request.Caption = "Font";
    request.Window = OwnerWindow();
    request.FontName = font_->GetName();
    request.FontSize = font_->GetSize();
    TFontStyles st = font_->GetStyle();
    // Styles travel as bits, bold 1, italic 2, underline 4 and strikeout 8, so bold plus underline
    // is 5; the lines after the dialog unpack the same bits.
    request.FontStyle = (st.Contains(fsBold) ? 1 : 0) | (st.Contains(fsItalic) ? 2 : 0) |
                        (st.Contains(fsUnderline) ? 4 : 0) | (st.Contains(fsStrikeOut) ? 8 : 0);
    request.Color = static_cast<DWORD>(ColorToRGB(font_->GetColor()));
    if (RunDialog(request) != IDOK) return false;
    // Only the low 24 bits of the returned colour are kept.
    font_->SetColor(static_cast<TColor>(request.Color & 0x00FFFFFF));
    // An empty name or a size of zero or less keeps the font's current one, but the style is
    // always replaced, so a returned FontStyle of 0 clears every style.
    if (!request.FontName.empty()) font_->SetName(request.FontName);
    if (request.FontSize > 0) font_->SetSize(request.FontSize);
    TFontStyles s;
    if (request.FontStyle & 1) s << fsBold;
    if (request.FontStyle & 2) s << fsItalic;
    if (request.FontStyle & 4) s << fsUnderline;
    if (request.FontStyle & 8) s << fsStrikeOut;
    font_->SetStyle(s);
    return true;
}

VCL_REGISTER_CLASS(TColorDialog) {
    b.Color("Color", &TColorDialog::GetColor, &TColorDialog::SetColor, clBlack);
}

// Same round trip as the font dialog: the colour goes out as RGB through ColorToRGB and comes back
// masked to 24 bits, changing only on IDOK.
bool TColorDialog::Execute() {
    TDialogRequest request;
    request.Kind = TDialogRequest::dkColor;
    request.Caption = "Color";
    request.Window = OwnerWindow();
    request.Color = static_cast<DWORD>(ColorToRGB(color_));
    if (RunDialog(request) != IDOK) return false;
    color_ = static_cast<TColor>(request.Color & 0x00FFFFFF);
    return true;
}
