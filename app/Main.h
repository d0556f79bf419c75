// The main window TForm1: start-up of the running system, the exit routine and the window-system
// commands. Its controls come from its form description. User-interface thread only.
#pragma once

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Timer.h"

#include <cstdint>

class TVideoCapture;
class TAVIExport;
class TPREVIEW;

// Ends the program from inside start-up: caught by the program entry, which then runs the exit
// routines that are registered by then and leaves with the code.
struct TProgramEnd {
    int ExitCode;
};

class TForm1 : public TForm {
    VCL_DECLARE_CLASS(TForm1, TForm)
public:
    explicit TForm1(TComponent* owner);

    // Controls from the form description.
    TScrollBox* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    TPanel* ControlPanel = nullptr;
    TPanel* full = nullptr;
    TShape* subframe = nullptr;
    TStatusBar* StatusBar = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* File1 = nullptr;
    TMenuItem* Exit1 = nullptr;
    TMenuItem* ColorCamera1 = nullptr;
    TMenuItem* N1001 = nullptr;
    TMenuItem* HorizontalFlip1 = nullptr;
    TMenuItem* Histogram1 = nullptr;
    TMenuItem* Roddier = nullptr;
    TTimer* FPSTimer = nullptr;

    // Published handlers.
    void FormCreate(TObject* Sender);
    void Exit1Click(TObject* Sender);
    void FPSTimerTimer(TObject* Sender);
    // Language menu (LangSupport.cpp): each loads its language and applies it.
    void English1Click(TObject* Sender);
    void French1Click(TObject* Sender);
    void Nederlands1Click(TObject* Sender);
    void Deutsch1Click(TObject* Sender);
    void Italiano1Click(TObject* Sender);
    void Espaol1Click(TObject* Sender);
    void Danish1Click(TObject* Sender);
    void Norwegian1Click(TObject* Sender);
    void Swedish1Click(TObject* Sender);
    void UserLanguage1Click(TObject* Sender);
    // Shows the about box until it is closed.
    void ABOUT1Click(TObject* Sender);
    // Zoom menu: the preview's zoom in percent, scrolled back to the origin.
    void N251Click(TObject* Sender);
    void N501Click(TObject* Sender);
    void N1001Click(TObject* Sender);
    void N2001Click(TObject* Sender);
    void N4001Click(TObject* Sender);
    // Mirror menu item (it toggles its tick): the preview shows the image mirrored.
    void HorizontalFlip1Click(TObject* Sender);
    // The single-instance guard found another copy: shows the notice (the copy then ends).
    void MultiInstance1ForceClose(TObject* Sender);
    // Applies the loaded language's texts and stores the letter in LANGUAGE (LangSupport.cpp).
    void SetInterface(char letter);

    // Sub-frame in sensor pixels and the capture target.
    std::int32_t SubX = 0;
    std::int32_t SubY = 0;
    std::int32_t SubH = 1536;
    std::int32_t SubW = 2048;
    AnsiString BaseName;
    bool MiniMapDragging = false;
    bool LevelsPanelOpen = false;
    bool BalancePanelOpen = false;

private:
    void WMSysCommand(TMessage& msg);
    // Frame messages (MainFrames.cpp): a frame was queued, paint the preview, write the oldest frame.
    void WMNewFrame(TMessage& msg);
    void WMPaintFrame(TMessage& msg);
    void WMRecordFrame(TMessage& msg);

    void SetZoom(int percent);

public:
    // Start-up steps, public so tests can run them one by one.
    // Screen-size dependent layout (the 800 × 600 screen gets a borderless maximised window).
    void ApplyScreenLayout();
    // Reads the stored settings into the window, the capture thread and the setting strings.
    void ReadSettings();
    void RefreshSettingStrings();
};

extern TForm1* Form1;
extern TVideoCapture* CaptureThread;
// The recorder; its thread is never started, its steps run on the user-interface thread.
extern TAVIExport* ExportThread;
// The preview painter; its thread is never started, its paints run on the user-interface thread.
extern TPREVIEW* PreviewThread;
extern AnsiString CaptureDir;

// The exit routine: stops the capture thread, writes the settings, releases the frame semaphores.
// Runs once at every orderly end after start-up registered it.
void SaveSettingsOnExit();
// The exit routine's stop timed out: the capture thread still runs, so nothing it uses may be
// destroyed; the program entry then ends the process without running destructors.
extern bool CaptureThreadLeftRunning;

// The work of WMNewFrame, apart from the window (MainFrames.cpp): converts the newest frame unless a
// paint is pending, then, recording, posts WM_RECORDFRAME unless one is pending and at most one
// WM_PAINTFRAME per 2000 ms of now (GetTickCount64 milliseconds), or, not recording, frees the
// oldest frame and posts WM_PAINTFRAME unless one is pending. Posts go to window.
void NewFrameStep(HWND window, bool colour, bool recording, std::uint64_t now);
// A WM_RECORDFRAME is posted and not yet served: at most one is, so a click, a close or a signal
// waits behind one step's work, never behind a backlog of frames.
extern bool RecordStepPending;
// Time one record step may spend writing queued frames (about one display frame).
inline constexpr std::uint32_t RecordStepBudgetMs = 40;
// The work of WMRecordFrame: the recorder writes queued frames for at most budgetMs (one frame at
// least) and posts the next step to window while frames are left. Nothing once the application is
// ending.
void RecordStep(HWND window, TAVIExport* recorder, std::uint32_t budgetMs = RecordStepBudgetMs);
// While recording, no paint is requested before this tick.
extern std::uint64_t NextPaintTick;
// "Frame Rate: %2.1f" from the average of the capture thread's five frame intervals.
AnsiString FrameRateReadout();

// The start-up text that comes before any language is loaded; the others are language texts.
namespace StartupText {
inline constexpr const char* LibraryError = "Error loading qhy5tdll.DLL... Program Ending";
} // namespace StartupText
