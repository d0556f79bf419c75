// The main window's recording controls: capture button, output type, count or duration, dark-frame
// count, capture folder, IRIS numbering and the overlay's visibility.
#include "AVIExport.h"
#include "office/AdvGlassButton.h"
#include "LangSupport.h"
#include "Main.h"
#include "Recording.h"
#include "Settings.h"
#include "VideoCapture.h"
#include "instruments/VrCounter.h"
#include "instruments/VrEdit.h"
#include "Globals.h"
#include "vcl/Dialogs.h"
#include "vcl/SysUtils.h"

#include <cstdlib>

void TForm1::butCaptureClick(TObject*) {
    TRecordingRequest request;
    // Duration mode is CountMode 1. Exposure is parsed from the edit's text and is 0 when that is
    // not a number. Width and height are the sub-frame's sensor pixels, not the binned read-outs.
    request.Down = butCapture->GetDown();
    request.CaptureDir = CaptureDir;
    request.BaseName = BaseName;
    request.DurationMode = CountMode == 1;
    request.Exposure = StrToIntDef(Trim(expo->GetText()), 0);
    request.Delay = delays->GetValue();
    request.Count = expos->GetValue();
    request.Width = Sub.W;
    request.Height = Sub.H;
    // The picture change is passed as a callback, so CaptureButtonClick decides when the button
    // shows its pressed picture.
    request.ShowPictureDown = [this] { butCapture->SetPicture(butCapture->GetPictureDown()); };
    CaptureButtonClick(request, *ExportThread, *CaptureThread);
}

void TForm1::ChooseOutputType(int fileFormat, const char* caption) {
    // A recording still being written keeps the type it started with: the choice is the next one's.
    // SER holds mono frames only.
    if (butCapture->GetDown() || (fileFormat == ffSer && ExportThread->ColorMode != 0)) return;
    // A refused choice leaves the format and the caption as they were.
    SetOutputType(fileFormat, caption);
}

void TForm1::SetOutputType(int fileFormat, const char* caption) {
    ExportThread->FileFormat = fileFormat;
    butCapture->SetCaption(caption);
    PublishCaptureTarget();
}

void TForm1::MenuItem1Click(TObject*) {
    ChooseOutputType(ffAvi, "AVI");
}

void TForm1::MenuItem2Click(TObject*) {
    ChooseOutputType(ffSer, "SER");
}

void TForm1::FIT2Click(TObject*) {
    ChooseOutputType(ffFits, "FIT");
}

void TForm1::BMP2Click(TObject*) {
    ChooseOutputType(ffBmp, "BMP");
}

void TForm1::CountClick(TObject*) {
    // CountMode switches between 1 and 2; any other value becomes 1.
    CountMode = CountMode != 1 ? 1 : 2;
    ShowCountMode();
}

void TForm1::VrCounter1Change(TObject*) {
    CaptureThread->DarkCount = VrCounter1->GetValue();
}

void TForm1::SetCaptureLocation1Click(TObject*) {
    AnsiString folder = CaptureDir;
    // The dialog starts at the current folder. Cancelling it leaves the folder and the file name
    // unchanged.
    if (SelectDirectory("Select save directory", "", folder)) {
        CaptureDir = folder;
        TakeCaptureFileName();
    }
}

void TForm1::IRISClick(TObject*) {
    // The checked state is stored as 1 or 0.
    IrisNumbering = IRIS->GetChecked() ? 1 : 0;
}

void TForm1::Visible1Click(TObject*) {
    OverlayVisible = Visible1->GetChecked() ? 1 : 0;
}

void TForm1::TakeCaptureFileName() {
    BaseName = CaptureFileNameText();
    PublishCaptureTarget();
}

void TForm1::PublishCaptureTarget() {
    // Settings are stored and the capture button is enabled only once both a name and a folder
    // exist. This step never disables the button.
    if (BaseName.empty() || CaptureDir.empty()) return;
    SettingStrings.CapFile = BaseName;
    SettingStrings.CapDir = CaptureDir;
    butCapture->SetEnabled(true);
}
