// The time-stamp overlay settings window TConfText: date/time format, prefix, hour offset,
// background colour and font of the text stamped on recorded frames.
#pragma once

#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Spin.h"
#include "vcl/SysUtils.h"
#include "vcl/StdCtrls.h"
#include "ToolPlace.h"

#include <array>

class TAdvGlassButton;

// Index of RadioGroup1 -> caption and date/time format (empty: no text).
struct TOverlayFormat {
    const char* Caption;
    const char* Format;
};
extern const std::array<TOverlayFormat, 5> OverlayFormats;
// A format's radio caption at the given time: caption + " (" + the time in the format + ")", or the
// bare caption for the empty format.
AnsiString OverlayFormatCaption(const TOverlayFormat& format, TDateTime now);

// Created hidden at start-up (owner: the application); the main window's Configure1 item shows it.
// Every handler writes the shared overlay settings at once (SetOverlaySettings), which the capture
// thread copies once per exposure. User-interface thread only.
class TConfText : public TForm {
    VCL_DECLARE_CLASS(TConfText, TForm)
public:
    explicit TConfText(TComponent* owner) : TForm(owner) {}
    ~TConfText() override;

    TRadioGroup* RadioGroup1 = nullptr;
    TEdit* fixed = nullptr;
    TColorBox* BGC = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    TButton* Button3 = nullptr;
    TButton* Button1 = nullptr;
    TAdvGlassButton* AdvGlassButton1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    // The overlay font's dialog (created with the window).
    TFontDialog* FontDialog = nullptr;
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;

    void FormCreate(TObject* Sender);
    void RadioGroup1Click(TObject* Sender);
    void fixedChange(TObject* Sender);
    void SpinEdit1Change(TObject* Sender);
    void BGCChange(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void FormHide(TObject* Sender);
};

extern TConfText* ConfText;
