// The about box: product name, version and picture, closed with its OK button.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TAdvGlassButton;

// Created hidden at start-up (owner: the application) and shown by the main window's About item.
// User-interface thread only.
class TAboutBox : public TForm {
    VCL_DECLARE_CLASS(TAboutBox, TForm)
public:
    explicit TAboutBox(TComponent* owner) : TForm(owner) {}

    TPanel* Panel1 = nullptr;
    TImage* ProgramIcon = nullptr;
    TImage* Image4 = nullptr;
    TShape* Shape1 = nullptr;
    TLabel* productname = nullptr;
    TLabel* Version = nullptr;
    TLabel* Comments = nullptr;
    TAdvGlassButton* AdvGlassButton1 = nullptr;

    void FormCreate(TObject* Sender);
    void OKButtonClick(TObject* Sender);

    // Shows the box and returns once it is hidden (or the program is ending), serving messages
    // every 100 ms meanwhile.
    void ShowAndWait();
};

extern TAboutBox* AboutBox;
