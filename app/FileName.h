// The output file-name window TForm5: the base name of the capture files and its preview line.
#pragma once

#include "ToolPlace.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TAdvGlassButton;

// Created hidden at start-up (owner: the application); the main window's SetCaptureFilename1 item
// shows it and takes Edit1's text as the base name. User-interface thread only.
class TForm5 : public TForm {
    VCL_DECLARE_CLASS(TForm5, TForm)
public:
    explicit TForm5(TComponent* owner) : TForm(owner) {}
    ~TForm5() override;

    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TLabel* Label2 = nullptr;
    TRadioGroup* FileType = nullptr;
    TRadioGroup* Vtype = nullptr;
    TLabel* Label4 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TAdvGlassButton* AdvGlassButton1 = nullptr; // opens the virtual keyboard
    // Where the program placed it when it opened (see PlaceToolWindow).
    TToolPlace Place;

    void FormCreate(TObject* Sender);
    // Label2 := the base name + "_n.[BMP/FIT/AVI/SER]".
    void Edit1Change(TObject* Sender);
    // Return acts as OK.
    void Edit1KeyPress(TObject* Sender, char& Key);
    void FileTypeClick(TObject* Sender);
    // OK: an empty base name becomes "CAPTURE"; the window hides.
    void Button1Click(TObject* Sender);
    // Cancel: the window hides; the edit keeps what was typed.
    void Button2Click(TObject* Sender);
    // Hides the virtual keyboard.
    void FormHide(TObject* Sender);
    // Shows the virtual keyboard under the window, keyboard focus to Edit1.
    void BitBtn1Click(TObject* Sender);
};

extern TForm5* Form5;

// The preview line of a base name.
AnsiString FileNamePreview(const AnsiString& baseName);
