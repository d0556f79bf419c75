// The output file-name window: base name, its preview line, OK, Cancel and the keyboard opener.
#include "FileName.h"

#include "VKEY.h"
#include "office/AdvGlassButton.h"

// The global instance; the destructor clears it, so code that tests it for null does not reach a
// destroyed window.
TForm5* Form5 = nullptr;

// Worked example: "M42" gives "M42_n.[BMP/FIT/AVI/SER]", and an empty base name gives
// "_n.[BMP/FIT/AVI/SER]"; the suffix is fixed text that is appended and never filled in.
AnsiString FileNamePreview(const AnsiString& baseName) {
    return baseName + "_n.[BMP/FIT/AVI/SER]";
}

VCL_REGISTER_CLASS(TForm5) {
    b.Field("Label1", &TForm5::Label1)
        .Field("Edit1", &TForm5::Edit1)
        .Field("Label2", &TForm5::Label2)
        .Field("FileType", &TForm5::FileType)
        .Field("Vtype", &TForm5::Vtype)
        .Field("Label4", &TForm5::Label4)
        .Field("Button1", &TForm5::Button1)
        .Field("Button2", &TForm5::Button2)
        .Field("AdvGlassButton1", &TForm5::AdvGlassButton1)
        .Handler("FormCreate", &TForm5::FormCreate)
        .Handler("Edit1Change", &TForm5::Edit1Change)
        .Handler("Edit1KeyPress", &TForm5::Edit1KeyPress)
        .Handler("FileTypeClick", &TForm5::FileTypeClick)
        .Handler("Button1Click", &TForm5::Button1Click)
        .Handler("Button2Click", &TForm5::Button2Click)
        .Handler("FormHide", &TForm5::FormHide)
        .Handler("BitBtn1Click", &TForm5::BitBtn1Click);
}

TForm5::~TForm5() {
    // Clears the global only when it points to this form, so destroying some other TForm5 leaves
    // the global alone.
    if (Form5 == this) Form5 = nullptr;
}

void TForm5::FormCreate(TObject*) {
    Hide();
}

void TForm5::Edit1Change(TObject*) {
    Label2->SetCaption(FileNamePreview(Edit1->GetText()));
}

void TForm5::Edit1KeyPress(TObject* Sender, char& Key) {
    // Key 13 is the carriage return. Key is left unchanged, so the edit still receives the
    // character after OK has run.
    if (Key == 13) Button1Click(Sender);
}

void TForm5::FileTypeClick(TObject* Sender) {
    // Refreshes the preview by way of Edit1Change; FileNamePreview takes only the base name, so
    // the radio group's choice does not change the text.
    Edit1Change(Sender);
}

void TForm5::Button1Click(TObject*) {
    // Guarantees that a base name exists once OK has been taken.
    if (Edit1->GetText().empty()) Edit1->SetText("CAPTURE");
    Hide();
}

void TForm5::Button2Click(TObject*) {
    Hide();
}

void TForm5::FormHide(TObject*) {
    // Skips the call when Form4 is null.
    if (Form4) Form4->Hide();
}

void TForm5::BitBtn1Click(TObject*) {
    // Place lets the keyboard be put relative to where this window was placed, and Edit1 is the
    // field that receives its keys.
    ToggleKeyboardBelow(this, Place, Edit1);
}
