// The main window TForm1: start-up of the running system, the exit routine, the window-system
// commands, and the handlers of its camera, recording, mini-map, mouse-tool and keypad controls.
// Its controls come from its form description. User-interface thread only.
#pragma once

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/Timer.h"

#include "MainControls.h"
#include "ToolPlace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TAdvGlassButton;
class TAdvPopupMenu;
class TAdvTrackBar;
class TGradFill;
class TVrBitmapList;
class TVrCounter;
class TVrJoypad;
class TVrKeyPad;
class TVrNumEdit;
class TVrTrackBar;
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
    ~TForm1() override;

    // Controls from the form description.
    TScrollBox* ScrollBox1 = nullptr;
    TImage* Image1 = nullptr;
    TImage* Image2 = nullptr; // transparent mouse layer over Image1
    TPanel* ControlPanel = nullptr;
    TPanel* full = nullptr;
    TShape* subframe = nullptr;
    TVrJoypad* VrJoypad1 = nullptr;
    // Exposure and gain.
    TGroupBox* GroupBox2 = nullptr;
    TAdvTrackBar* _expot = nullptr;
    TLabel* Label5 = nullptr;
    TVrNumEdit* expo = nullptr;
    TLabel* LblGain = nullptr;
    TAdvTrackBar* Gain = nullptr;
    TLabel* Label6 = nullptr;
    TAdvGlassButton* AdvGlassButton4 = nullptr;
    TAdvGlassButton* AdvGlassButton5 = nullptr;
    // Sub-frame and blanking.
    TGroupBox* resolution = nullptr;
    TAdvTrackBar* __width = nullptr;
    TAdvTrackBar* __height = nullptr;
    TVrCounter* HRES = nullptr;
    TVrCounter* VRES = nullptr;
    TAdvTrackBar* vblank = nullptr;
    TLabel* Label10 = nullptr;
    // Recording.
    TGroupBox* GroupBox3 = nullptr;
    TAdvGlassButton* butCapture = nullptr;
    TAdvGlassButton* Count = nullptr;
    TVrCounter* expos = nullptr;
    TLabel* Label2 = nullptr;
    TVrCounter* delays = nullptr;
    TLabel* Label3 = nullptr;
    TVrCounter* VrCounter1 = nullptr;
    TLabel* darks = nullptr;
    TAdvGlassButton* AdvGlassButton6 = nullptr;
    TAdvGlassButton* AdvGlassButton7 = nullptr;
    TAdvGlassButton* AdvGlassButton8 = nullptr;
    // Tool buttons.
    TAdvGlassButton* BWPButton = nullptr;
    TAdvGlassButton* CBButton = nullptr;
    TAdvGlassButton* solar = nullptr;
    TAdvGlassButton* Scope = nullptr;
    TAdvGlassButton* Measure = nullptr;
    TButton* DUMMY = nullptr;
    // Level sliders and the colour-balance panel.
    TVrTrackBar* _BLACK = nullptr;
    TVrTrackBar* _WHITE = nullptr;
    TVrBitmapList* VrBitmapList1 = nullptr;
    TPanel* Panel1 = nullptr;
    TGradFill* GradFill5 = nullptr;
    TGradFill* GradFill6 = nullptr;
    TGradFill* GradFill7 = nullptr;
    TVrTrackBar* RED = nullptr;
    TVrTrackBar* GREEN = nullptr;
    TVrTrackBar* BLUE = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label7 = nullptr;
    // Keypads.
    TVrKeyPad* KEY1 = nullptr;
    TVrKeyPad* KEY2 = nullptr;
    TVrKeyPad* KEY3 = nullptr;
    TVrKeyPad* KEY4 = nullptr;
    TVrKeyPad* KEY5 = nullptr;
    TTimer* _KEYTIMER = nullptr;
    // Popup menus.
    TAdvPopupMenu* expopup = nullptr;
    TAdvPopupMenu* VIDTYPE = nullptr;
    TMenuItem* MenuItem1 = nullptr; // AVI
    TMenuItem* MenuItem2 = nullptr; // SER
    TMenuItem* FIT2 = nullptr;
    TMenuItem* BMP2 = nullptr;
    TStatusBar* StatusBar = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem* File1 = nullptr;
    TMenuItem* Exit1 = nullptr;
    TMenuItem* ColorCamera1 = nullptr;
    TMenuItem* N1x1Binning1 = nullptr;
    TMenuItem* N2x2Binning1 = nullptr;
    TMenuItem* N4x4Binning1 = nullptr;
    TMenuItem* IRIS = nullptr;
    TMenuItem* Visible1 = nullptr;
    TMenuItem* N1001 = nullptr;
    TMenuItem* HorizontalFlip1 = nullptr;
    TMenuItem* Histogram1 = nullptr;
    TMenuItem* Roddier = nullptr;
    TMenuItem* ZOOM1 = nullptr;
    // The Roddier aid's reference and fitted circles over the live image.
    TShape* rshape = nullptr;
    TShape* cshape = nullptr;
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
    // Roddier aid on and off (the item ticks itself): the aid's window, its circles, 100 % zoom.
    void RoddierClick(TObject* Sender);
    // The reference circle: a press over it clicks the image there and starts a drag that moves it
    // with the pointer (as right clicks) until the release.
    void rshapeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void rshapeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void rshapeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // Mirror menu item (it toggles its tick): the preview shows the image mirrored.
    void HorizontalFlip1Click(TObject* Sender);

    // Camera controls (MainCamera.cpp).
    void expoChange(TObject* Sender);
    void _expotChange(TObject* Sender);
    void MenuItem3Click(TObject* Sender);
    void GAINChange(TObject* Sender);
    void REDChange(TObject* Sender);
    void GREENChange(TObject* Sender);
    void BLUEChange(TObject* Sender);
    void __widthChange(TObject* Sender);
    void __heightChange(TObject* Sender);
    void N1x1Binning1Click(TObject* Sender);
    void N2x2Binning1Click(TObject* Sender);
    void N4x4Binning1Click(TObject* Sender);
    void vblankChange(TObject* Sender);
    void _BLACKChange(TObject* Sender);
    void _WHITEChange(TObject* Sender);
    void ColorCamera1Click(TObject* Sender);
    void BWPButtonClick(TObject* Sender);
    void CBButtonClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void Panel1Resize(TObject* Sender);
    // Gains, balances and sub-frame to the capture thread; stops a running recording.
    void UpdateRectangle();
    // Status-bar panel 1: the sub-frame's corners in binned pixels.
    void ShowSubframeText();
    // Sub-frame size from the width and height sliders, keeping its centre.
    void SetResolution();

    // Mini-map and mouse tools (MainMouse.cpp).
    void fullMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void fullMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void fullMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void subframeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void subframeMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void subframeMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // The sub-frame centred on a mini-map point (the camera gets it on mouse-up).
    void DrawMini(int x, int y);
    // The mini-map rectangle at the sub-frame's corner.
    void DrawMini2();
    // Maps a point of Image1, Image2 or a shape over them to Image1's own pixels.
    TIntPoint ImagePoint(TControl* control, int X, int Y) const;
    // The mouse layer keeps Image1's bounds.
    void SyncMouseLayer();

    // Recording controls (MainRecording.cpp).
    void butCaptureClick(TObject* Sender);
    void MenuItem1Click(TObject* Sender);
    void MenuItem2Click(TObject* Sender);
    void FIT2Click(TObject* Sender);
    void BMP2Click(TObject* Sender);
    void CountClick(TObject* Sender);
    void VrCounter1Change(TObject* Sender);
    void SetCaptureLocation1Click(TObject* Sender);
    void IRISClick(TObject* Sender);
    void Visible1Click(TObject* Sender);
    // Base name from the file-name window, then PublishCaptureTarget.
    void TakeCaptureFileName();
    // With folder and base name both set: their setting strings and an enabled capture button.
    void PublishCaptureTarget();
    // The output type of the capture-type menu for the next recording (only while the capture button
    // is up; SER only in mono).
    void ChooseOutputType(int fileFormat, const char* caption);
    // The output type and the capture button's caption, unconditionally.
    void SetOutputType(int fileFormat, const char* caption);
    // The count/duration mode: 1 duration, 2 count, 0 count (never clicked).
    int CountMode = 0;

    // Numeric keypads (MainKeypads.cpp).
    void KEYBACKClick(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void KEY4BACKClick(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void KEY1NumericKeyClick(TObject* Sender, int Key);
    void KEY2NumericKeyClick(TObject* Sender, int Key);
    void KEY3NumericKeyClick(TObject* Sender, int Key);
    void KEY4NumericKeyClick(TObject* Sender, int Key);
    void KEY5NumericKeyClick(TObject* Sender, int Key);
    void KEY1SharpClick(TObject* Sender);
    void KEY2SharpClick(TObject* Sender);
    void KEY3SharpClick(TObject* Sender);
    void KEY4SharpClick(TObject* Sender);
    void KEY5SharpClick(TObject* Sender);
    void KEY1StarClick(TObject* Sender);
    void KEY2StarClick(TObject* Sender);
    void KEY3StarClick(TObject* Sender);
    void KEY4StarClick(TObject* Sender);
    void KEY5StarClick(TObject* Sender);
    void _KEYTIMERTimer(TObject* Sender);
    void UpdateKeypadTimer();
    // Idle ticks of the keypad timer and the fresh-entry flag (the first digit replaces the value).
    int KeypadIdleTicks = 0;
    bool KeypadFreshEntry = false;

    // Count's caption after a language switch: the duration or the count text by the mode.
    void ShowCountMode();

    // Steps that act on tool windows and the Roddier aid (MainTools.cpp); until those windows exist
    // each does what the window's absence means.
    void ShowFocusAid();                    // a focus click shows the focus aid
    void ShowOverlaySettings();             // the time-stamp window placed and shown
    void ShowFileNameWindow();              // the file-name window placed and shown
    void ResetFocusMinimum();               // the focus aid's MIN counter := 999
    void SyncSolarWindow(bool colour);      // solar window hidden in colour; solar.Down follows it
    void ResetVideoTypeChoice();            // the file-name window's type choice := 0
    AnsiString CaptureFileNameText() const; // the file-name window's base name
    void RoddierMouseDown(TMouseButton Button, TIntPoint p); // Roddier points and reference circle
    bool MeasureMouseDown(TIntPoint p);                      // starts a measuring line when that window shows
    // Tool windows (MainTools.cpp): created in start-up order, laid out for the screen; the base name
    // shown in the file-name window; the measuring drag and release; the opening handlers.
    void CreateToolWindows();
    // The Roddier aid's window, handed the main window's shapes, image and menu item.
    void CreateRoddierAid();
    void LayOutToolWindows();
    void ShowCaptureFileName();
    void Image2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image2MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Histogram1Click(TObject* Sender);
    void MeasureClick(TObject* Sender);
    void ScopeClick(TObject* Sender);
    void solarClick(TObject* Sender);
    void SetCaptureFilename1Click(TObject* Sender);
    void Configure1Click(TObject* Sender);
    // The single-instance guard found another copy: shows the notice (the copy then ends).
    void MultiInstance1ForceClose(TObject* Sender);
    // Applies the loaded language's texts and stores the letter in LANGUAGE (LangSupport.cpp).
    void SetInterface(char letter);

    // Sub-frame in sensor pixels and the capture target.
    TSubframeRect Sub;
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
    // Runs a handler with the other side of the exposure coupling ignored (slider and number).
    bool exposureFromSlider_ = false;
    bool exposureFromNumber_ = false;
    // Keypad step shared by the five pads: digit, clear or drop the last digit on one target.
    enum TKeypadAction { kaDigit, kaSharp, kaStar };
    void KeypadAction(TKeypadTarget target, TKeypadAction action, int digit = 0);
    int KeypadTargetValue(TKeypadTarget target) const;
    void SetKeypadTarget(TKeypadTarget target, int value);
    // Each pad beside its opener, left of the control column.
    void PlaceKeypads();
    void ToggleKeypad(TVrKeyPad* pad);
    void HideKeypads();
    bool AnyKeypadVisible() const;
    // The level or colour-balance side panel toggled; focus parked on DUMMY.
    void ToggleSidePanel(bool& panel, bool& other);
    void SetBinning(int binning);

public:
    // Start-up steps, public so tests can run them one by one.
    // Screen-size dependent layout (the 800 × 600 screen gets a borderless maximised window).
    void ApplyScreenLayout();
    // Reads the stored settings into the window, the capture thread and the setting strings.
    void ReadSettings();
    void RefreshSettingStrings();
    // Base name, folder, panels, sub-frame, delay, exposure, binning and noise reduction at start.
    void SetCaptureDefaults();
    // The recorder's button hooks and panels, and the preview's image, scroll box and status bar.
    void WireRecorderAndPreview();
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
// Program entry, after the main window: the keyboard, hand pad and solar windows (MainTools.cpp).
void CreateProgramToolWindows();
// The exit routine's step: the focus-aid and overlay windows are hidden.
void HideToolWindowsOnExit();
// The tool windows that exist, each with what the program knows of its place (MainTools.cpp).
std::vector<TPlacedWindow> PlacedToolWindows();
// The exit routine's stop timed out: the capture thread still runs, so nothing it uses may be
// destroyed; the program entry then ends the process without running destructors.
extern bool CaptureThreadLeftRunning;

// The work of WMNewFrame, apart from the window (MainFrames.cpp), for the given number of frames
// queued since the last step (one message stands for all of them). Recording: converts the newest
// frame only when a paint is to be posted (at most one per 2000 ms of now, GetTickCount64
// milliseconds, and none while one is pending) and posts WM_RECORDFRAME unless one is pending. Not
// recording: converts the newest frame unless a paint is pending, frees that many of the oldest
// frames and posts WM_PAINTFRAME unless one is pending, nothing for 0 frames. Posts go to window.
void NewFrameStep(HWND window, bool colour, bool recording, std::uint64_t now, std::size_t frames = 1);
// The work of WMNewFrame while a recording's capture has ended and its frames are still written
// (TAVIExport::WritingOut): posts WM_RECORDFRAME unless one is pending, and the live view keeps its
// own pace: the newest frame, when it is a live one and no paint is pending, is converted and
// WM_PAINTFRAME posted; then the live frames queued behind the recording's are freed. Posts go to
// window.
void WriteOutFrameStep(HWND window, bool colour);
// WMNewFrame's work for the capture thread and the recorder (null: none): WriteOutFrameStep while
// the recorder writes out, else NewFrameStep for the frames of the notice, now being the tick count.
void NewFrameNotice(HWND window, const TVideoCapture& capture, const TAVIExport* recorder, std::uint64_t now);
// A WM_RECORDFRAME is posted and not yet served: at most one is, so a click, a close or a signal
// waits behind one step's work, never behind a backlog of frames.
extern bool RecordStepPending;
// Posts WM_RECORDFRAME to window unless one is pending.
void RequestRecordStep(HWND window);
// Time one record step may spend writing queued frames (about one display frame).
inline constexpr std::uint32_t RecordStepBudgetMs = 40;
// The work of WMRecordFrame: the recorder writes queued frames for at most budgetMs (a slice of a
// frame at least; a whole frame for 0) and posts the next step to window while frames are left. An
// end signal that has come is served first; nothing is written once the application is ending.
void RecordStep(HWND window, TAVIExport* recorder, std::uint32_t budgetMs = RecordStepBudgetMs);
// The program is ending, or an end signal has come that the loop has not served yet.
bool ProgramEndPending();
// While recording, no paint is requested before this tick.
extern std::uint64_t NextPaintTick;
// "Frame Rate: %2.1f" from the average of the capture thread's five frame intervals.
AnsiString FrameRateReadout();

// The start-up text that comes before any language is loaded; the others are language texts.
namespace StartupText {
inline constexpr const char* LibraryError = "Error loading qhy5tdll.DLL... Program Ending";
} // namespace StartupText
