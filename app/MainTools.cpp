// The main window's steps that act on tool windows and the Roddier aid, as far as they reach today.
#include "office/AdvGlassButton.h"
#include "LangSupport.h"
#include "Main.h"

void TForm1::ShowCountMode() {
    if (Count) Count->SetCaption(CountMode == 1 ? InterfaceTexts.LblDuration : InterfaceTexts.LblCount);
}

// No focus-aid window yet: nothing to show or reset.
void TForm1::ShowFocusAid() {}
void TForm1::ResetFocusMinimum() {}

// No solar settings window yet: it is never visible, so its button is up.
void TForm1::SyncSolarWindow(bool) {
    solar->SetDown(false);
}

// No file-name window yet: no type choice to reset, and the base name stays the one read at start-up.
void TForm1::ResetVideoTypeChoice() {}
AnsiString TForm1::CaptureFileNameText() const {
    return BaseName;
}

// The Roddier aid and the measuring line are not on the window yet.
void TForm1::RoddierMouseDown(TMouseButton, TIntPoint) {}
bool TForm1::MeasureMouseDown(TIntPoint) {
    return false;
}
