// The main window: start-up in its fixed order, the exit routine and the window-system commands.
#include "Main.h"

#include "AVIExport.h"
#include "About.h"
#include "CMOSDLL.h"
#include "DarkFrame.h"
#include "DoubleInst.h"
#include "FocusWindow.h"
#include "Globals.h"
#include "LangSupport.h"
#include "Roddier.h"
#include "Settings.h"
#include "SplashScreen.h"
#include "ToolPlace.h"
#include "VideoCapture.h"
#include "preview.h"
#include "appinfo.h"
#include "office/AdvGlassButton.h"
#include "office/AdvOfficeSelectors.h"
#include "editing/AdvMenus.h"
#include "editing/AdvTrackBar.h"
#include "charts/SDL_gradfl.h"
#include "instruments/VrCounter.h"
#include "instruments/VrEdit.h"
#include "instruments/VrJoypad.h"
#include "instruments/VrKeyPad.h"
#include "instruments/VrSystem.h"
#include "instruments/VrTrackBar.h"
#include "kernel/Kernel.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

#include <cstdio>

// Created by FormCreate. The exit routine checks this pointer and the other two thread pointers
// for null before using them.
TForm1* Form1 = nullptr;
TVideoCapture* CaptureThread = nullptr;
TAVIExport* ExportThread = nullptr;
// Created and initialized in FormCreate. Its image, scroll box and status bar are attached in
// WireRecorderAndPreview.
TPREVIEW* PreviewThread = nullptr;
// The capture folder. SetCaptureDefaults clears it, ReadSettings fills it from CAPDIR, and
// RefreshSettingStrings copies it into SettingStrings.CapDir for writing back.
AnsiString CaptureDir;
// Set only by SaveSettingsOnExit, when the capture thread has not stopped within
// CaptureStopTimeoutMs. The thread's objects are then left alive.
bool CaptureThreadLeftRunning = false;

namespace {

// The longest the exit routine waits for the capture thread; its waits all wake on the stop.
constexpr DWORD CaptureStopTimeoutMs = 3000;

// A modal error box with the application's title, shown before start-up ends with TProgramEnd.
void ShowStartupError(const AnsiString& text) {
    Application->MessageBox(text, Application->GetTitle(), MB_OK | MB_ICONERROR);
}

} // namespace

// Registers each field and event handler of TForm1 under a name string, for the framework to bind
// by name.
VCL_REGISTER_CLASS(TForm1) {
    b.Field("ScrollBox1", &TForm1::ScrollBox1)
        .Field("Image1", &TForm1::Image1)
        .Field("Image2", &TForm1::Image2)
        .Field("ControlPanel", &TForm1::ControlPanel)
        .Field("full", &TForm1::full)
        .Field("subframe", &TForm1::subframe)
        .Field("VrJoypad1", &TForm1::VrJoypad1)
        .Field("GroupBox2", &TForm1::GroupBox2)
        .Field("_expot", &TForm1::_expot)
        .Field("Label5", &TForm1::Label5)
        .Field("expo", &TForm1::expo)
        .Field("LblGain", &TForm1::LblGain)
        .Field("Gain", &TForm1::Gain)
        .Field("Label6", &TForm1::Label6)
        .Field("AdvGlassButton4", &TForm1::AdvGlassButton4)
        .Field("AdvGlassButton5", &TForm1::AdvGlassButton5)
        .Field("resolution", &TForm1::resolution)
        .Field("__width", &TForm1::__width)
        .Field("__height", &TForm1::__height)
        .Field("HRES", &TForm1::HRES)
        .Field("VRES", &TForm1::VRES)
        .Field("vblank", &TForm1::vblank)
        .Field("Label10", &TForm1::Label10)
        .Field("GroupBox3", &TForm1::GroupBox3)
        .Field("butCapture", &TForm1::butCapture)
        .Field("Count", &TForm1::Count)
        .Field("expos", &TForm1::expos)
        .Field("Label2", &TForm1::Label2)
        .Field("delays", &TForm1::delays)
        .Field("Label3", &TForm1::Label3)
        .Field("VrCounter1", &TForm1::VrCounter1)
        .Field("darks", &TForm1::darks)
        .Field("AdvGlassButton6", &TForm1::AdvGlassButton6)
        .Field("AdvGlassButton7", &TForm1::AdvGlassButton7)
        .Field("AdvGlassButton8", &TForm1::AdvGlassButton8)
        .Field("BWPButton", &TForm1::BWPButton)
        .Field("CBButton", &TForm1::CBButton)
        .Field("solar", &TForm1::solar)
        .Field("Scope", &TForm1::Scope)
        .Field("Measure", &TForm1::Measure)
        .Field("DUMMY", &TForm1::DUMMY)
        .Field("_BLACK", &TForm1::_BLACK)
        .Field("_WHITE", &TForm1::_WHITE)
        .Field("VrBitmapList1", &TForm1::VrBitmapList1)
        .Field("Panel1", &TForm1::Panel1)
        .Field("GradFill5", &TForm1::GradFill5)
        .Field("GradFill6", &TForm1::GradFill6)
        .Field("GradFill7", &TForm1::GradFill7)
        .Field("RED", &TForm1::RED)
        .Field("GREEN", &TForm1::GREEN)
        .Field("BLUE", &TForm1::BLUE)
        .Field("Label1", &TForm1::Label1)
        .Field("Label4", &TForm1::Label4)
        .Field("Label7", &TForm1::Label7)
        .Field("KEY1", &TForm1::KEY1)
        .Field("KEY2", &TForm1::KEY2)
        .Field("KEY3", &TForm1::KEY3)
        .Field("KEY4", &TForm1::KEY4)
        .Field("KEY5", &TForm1::KEY5)
        .Field("_KEYTIMER", &TForm1::_KEYTIMER)
        .Field("expopup", &TForm1::expopup)
        .Field("VIDTYPE", &TForm1::VIDTYPE)
        .Field("MenuItem1", &TForm1::MenuItem1)
        .Field("MenuItem2", &TForm1::MenuItem2)
        .Field("FIT2", &TForm1::FIT2)
        .Field("BMP2", &TForm1::BMP2)
        .Field("StatusBar", &TForm1::StatusBar)
        .Field("MainMenu1", &TForm1::MainMenu1)
        .Field("File1", &TForm1::File1)
        .Field("Exit1", &TForm1::Exit1)
        .Field("ColorCamera1", &TForm1::ColorCamera1)
        .Field("N1x1Binning1", &TForm1::N1x1Binning1)
        .Field("N2x2Binning1", &TForm1::N2x2Binning1)
        .Field("N4x4Binning1", &TForm1::N4x4Binning1)
        .Field("IRIS", &TForm1::IRIS)
        .Field("Visible1", &TForm1::Visible1)
        .Field("N1001", &TForm1::N1001)
        .Field("HorizontalFlip1", &TForm1::HorizontalFlip1)
        .Field("Histogram1", &TForm1::Histogram1)
        .Field("Roddier", &TForm1::Roddier)
        .Field("ZOOM1", &TForm1::ZOOM1)
        .Field("rshape", &TForm1::rshape)
        .Field("cshape", &TForm1::cshape)
        .Handler("RoddierClick", &TForm1::RoddierClick)
        .Handler("rshapeMouseDown", &TForm1::rshapeMouseDown)
        .Handler("rshapeMouseMove", &TForm1::rshapeMouseMove)
        .Handler("rshapeMouseUp", &TForm1::rshapeMouseUp)
        .Field("FPSTimer", &TForm1::FPSTimer)
        .Handler("FormCreate", &TForm1::FormCreate)
        .Handler("Exit1Click", &TForm1::Exit1Click)
        .Handler("FPSTimerTimer", &TForm1::FPSTimerTimer)
        .Handler("English1Click", &TForm1::English1Click)
        .Handler("French1Click", &TForm1::French1Click)
        .Handler("Nederlands1Click", &TForm1::Nederlands1Click)
        .Handler("Deutsch1Click", &TForm1::Deutsch1Click)
        .Handler("Italiano1Click", &TForm1::Italiano1Click)
        .Handler("Espaol1Click", &TForm1::Espaol1Click)
        .Handler("Danish1Click", &TForm1::Danish1Click)
        .Handler("Norwegian1Click", &TForm1::Norwegian1Click)
        .Handler("Swedish1Click", &TForm1::Swedish1Click)
        .Handler("UserLanguage1Click", &TForm1::UserLanguage1Click)
        .Handler("MultiInstance1ForceClose", &TForm1::MultiInstance1ForceClose)
        .Handler("ABOUT1Click", &TForm1::ABOUT1Click)
        .Handler("N251Click", &TForm1::N251Click)
        .Handler("N501Click", &TForm1::N501Click)
        .Handler("N1001Click", &TForm1::N1001Click)
        .Handler("N2001Click", &TForm1::N2001Click)
        .Handler("N4001Click", &TForm1::N4001Click)
        .Handler("HorizontalFlip1Click", &TForm1::HorizontalFlip1Click)
        .Handler("expoChange", &TForm1::expoChange)
        .Handler("_expotChange", &TForm1::_expotChange)
        .Handler("MenuItem3Click", &TForm1::MenuItem3Click)
        .Handler("GAINChange", &TForm1::GAINChange)
        .Handler("REDChange", &TForm1::REDChange)
        .Handler("GREENChange", &TForm1::GREENChange)
        .Handler("BLUEChange", &TForm1::BLUEChange)
        .Handler("__widthChange", &TForm1::__widthChange)
        .Handler("__heightChange", &TForm1::__heightChange)
        .Handler("N1x1Binning1Click", &TForm1::N1x1Binning1Click)
        .Handler("N2x2Binning1Click", &TForm1::N2x2Binning1Click)
        .Handler("N4x4Binning1Click", &TForm1::N4x4Binning1Click)
        .Handler("vblankChange", &TForm1::vblankChange)
        .Handler("_BLACKChange", &TForm1::_BLACKChange)
        .Handler("_WHITEChange", &TForm1::_WHITEChange)
        .Handler("ColorCamera1Click", &TForm1::ColorCamera1Click)
        .Handler("BWPButtonClick", &TForm1::BWPButtonClick)
        .Handler("CBButtonClick", &TForm1::CBButtonClick)
        .Handler("FormResize", &TForm1::FormResize)
        .Handler("Panel1Resize", &TForm1::Panel1Resize)
        .Handler("fullMouseDown", &TForm1::fullMouseDown)
        .Handler("fullMouseMove", &TForm1::fullMouseMove)
        .Handler("fullMouseUp", &TForm1::fullMouseUp)
        .Handler("subframeMouseDown", &TForm1::subframeMouseDown)
        .Handler("subframeMouseMove", &TForm1::subframeMouseMove)
        .Handler("subframeMouseUp", &TForm1::subframeMouseUp)
        .Handler("Image1MouseDown", &TForm1::Image1MouseDown)
        .Handler("butCaptureClick", &TForm1::butCaptureClick)
        .Handler("MenuItem1Click", &TForm1::MenuItem1Click)
        .Handler("MenuItem2Click", &TForm1::MenuItem2Click)
        .Handler("FIT2Click", &TForm1::FIT2Click)
        .Handler("BMP2Click", &TForm1::BMP2Click)
        .Handler("CountClick", &TForm1::CountClick)
        .Handler("VrCounter1Change", &TForm1::VrCounter1Change)
        .Handler("SetCaptureLocation1Click", &TForm1::SetCaptureLocation1Click)
        .Handler("IRISClick", &TForm1::IRISClick)
        .Handler("Visible1Click", &TForm1::Visible1Click)
        .Handler("KEYBACKClick", &TForm1::KEYBACKClick)
        .Handler("BitBtn1Click", &TForm1::BitBtn1Click)
        .Handler("BitBtn2Click", &TForm1::BitBtn2Click)
        .Handler("KEY4BACKClick", &TForm1::KEY4BACKClick)
        .Handler("BitBtn3Click", &TForm1::BitBtn3Click)
        .Handler("KEY1NumericKeyClick", &TForm1::KEY1NumericKeyClick)
        .Handler("KEY1SharpClick", &TForm1::KEY1SharpClick)
        .Handler("KEY1StarClick", &TForm1::KEY1StarClick)
        .Handler("KEY2NumericKeyClick", &TForm1::KEY2NumericKeyClick)
        .Handler("KEY2SharpClick", &TForm1::KEY2SharpClick)
        .Handler("KEY2StarClick", &TForm1::KEY2StarClick)
        .Handler("KEY3NumericKeyClick", &TForm1::KEY3NumericKeyClick)
        .Handler("KEY3SharpClick", &TForm1::KEY3SharpClick)
        .Handler("KEY3StarClick", &TForm1::KEY3StarClick)
        .Handler("KEY4NumericKeyClick", &TForm1::KEY4NumericKeyClick)
        .Handler("KEY4SharpClick", &TForm1::KEY4SharpClick)
        .Handler("KEY4StarClick", &TForm1::KEY4StarClick)
        .Handler("KEY5NumericKeyClick", &TForm1::KEY5NumericKeyClick)
        .Handler("KEY5SharpClick", &TForm1::KEY5SharpClick)
        .Handler("KEY5StarClick", &TForm1::KEY5StarClick)
        .Handler("_KEYTIMERTimer", &TForm1::_KEYTIMERTimer)
        .Handler("Image2MouseMove", &TForm1::Image2MouseMove)
        .Handler("Image2MouseUp", &TForm1::Image2MouseUp)
        .Handler("Histogram1Click", &TForm1::Histogram1Click)
        .Handler("MeasureClick", &TForm1::MeasureClick)
        .Handler("ScopeClick", &TForm1::ScopeClick)
        .Handler("solarClick", &TForm1::solarClick)
        .Handler("SetCaptureFilename1Click", &TForm1::SetCaptureFilename1Click)
        .Handler("Configure1Click", &TForm1::Configure1Click);
}

// Routes the system command and the three frame messages to their member handlers for the whole
// life of the window.
TForm1::TForm1(TComponent* owner) : TForm(owner) {
    OnMessage(WM_SYSCOMMAND, [this](TMessage& msg) { WMSysCommand(msg); });
    OnMessage(WM_NEWFRAME, [this](TMessage& msg) { WMNewFrame(msg); });
    OnMessage(WM_PAINTFRAME, [this](TMessage& msg) { WMPaintFrame(msg); });
    OnMessage(WM_RECORDFRAME, [this](TMessage& msg) { WMRecordFrame(msg); });
}

// Removes this window as the host that tool windows are placed against.
TForm1::~TForm1() {
    ClearToolPlaceHost(this);
}

// The start-up steps depend on their order. The worker objects come before anything that uses
// them, and the tool windows before the language is applied. The settings are read before they are
// mirrored for saving, and the camera is connected before the capture thread starts. Each failure
// shows a message and throws TProgramEnd{1}, which ends start-up at that point.
void TForm1::FormCreate(TObject*) {
    // The window handle is stored first, ahead of every other start-up step.
    MainWindowHandle = GetHandle();
    // All five keypads start hidden, at a fixed 143 by 190 pixels.
    for (TVrKeyPad* pad : {KEY1, KEY2, KEY3, KEY4, KEY5}) {
        pad->SetVisible(false);
        pad->SetWidth(143);
        pad->SetHeight(190);
    }
    // Only the preview and export objects are initialized here. The capture object is first used
    // by SetCaptureDefaults and ReadSettings, and is started only after the camera connects.
    CaptureThread = new TVideoCapture();
    PreviewThread = new TPREVIEW();
    PreviewThread->Initialize();
    ExportThread = new TAVIExport();
    ExportThread->Initialize();

    // Without the camera library nothing else can work, so start-up stops before any window is
    // built.
    if (!LoadCameraDll("qhy5tdll.DLL")) {
        ShowStartupError(StartupText::LibraryError);
        throw TProgramEnd{1};
    }

    // The tool windows must exist before SwitchLanguage below. ApplyInterfaceTexts reaches only
    // the tool windows that exist, so later windows would keep their untranslated captions.
    CreateToolWindows();
    CreateRoddierAid();

    // Layout comes after the tool windows exist, so they can be placed against the sized main
    // window.
    ApplyScreenLayout();
    LayOutToolWindows();

    {
        TRegistry registry;
        // Defaults to "E". LanguageForSetting uses only the first letter and falls back to English
        // for any letter without a row.
        SettingStrings.Language = ReadRegString(&registry, "LANGUAGE", "E");
    }
    // Applied before the splash texts are used, so the connecting and error messages below are
    // already in the chosen language.
    SwitchLanguage(this, LanguageForSetting(SettingStrings.Language));
    ShowSettingsNotices();
    StaticCallChecked();

    // The preview's levels and their two sliders start at the full 0 to 255 range, so the display
    // and the controls agree.
    PreviewThread->BlackLevel = 0;
    PreviewThread->WhiteLevel = 255;
    _BLACK->SetPosition(0);
    _WHITE->SetPosition(255);

    SetCaption(ProductName);
    // The same 2048 by 1536 size as the display bitmap created below.
    CreateFrameSemaphores(2048, 1536);
    PreviewPending = -1;

    // The display image the preview paints into.
    auto* display = new TBitmap();
    display->SetPixelFormat(pf24bit);
    display->SetSize(2048, 1536);
    Image1->GetPicture()->SetGraphic(display);
    delete display;

    // Needs CaptureThread, which it writes to. Its values are defaults that ReadSettings then
    // overrides from the registry.
    SetCaptureDefaults();
    WireRecorderAndPreview();

    // Cleared before the gain and exposure controls are given their start values below.
    exposureFromNumber_ = false;
    Gain->SetPosition(10);
    subframe->SetBounds(0, 0, full->GetWidth(), full->GetHeight());
    // The splash may be absent. The status text comes from InterfaceTexts, which SwitchLanguage
    // has translated by now.
    if (Splash) Splash->SetStatus(InterfaceTexts.CameraConnecting, clSilver);
    // Lets the splash repaint its new status before the slower steps.
    Application->ProcessMessages();
    DrawMini(0, 0);
    UpdateRectangle();
    // 100 matches the ExposureTime that SetCaptureDefaults gave the capture thread.
    expo->SetValue(100.0);

    // Reading the settings, then setting the resolution, then mirroring into SettingStrings keeps
    // the saved strings in line with the controls as they now stand.
    ReadSettings();
    SetResolution();
    RefreshSettingStrings();

    // Registered only after RefreshSettingStrings, so the routine writes back the values just
    // loaded rather than empty strings. It is also registered before the camera connection is
    // tried.
    Application->AddExitProc(SaveSettingsOnExit);
    PublishCaptureTarget();

    // A failed connection ends start-up with the translated NoCameraError text.
    if (!CaptureThread->ConnectCamera()) {
        ShowStartupError(InterfaceTexts.NoCameraError);
        throw TProgramEnd{1};
    }
    if (Splash) Splash->SetStatus(InterfaceTexts.CameraConnected, static_cast<TColor>(0x8000));
    Application->ProcessMessages();

    // The camera wants two seconds after opening before it takes commands; keep the splash live. An
    // orderly end (a signal, a close) cuts the pause short.
    const std::uint64_t until = GetTickCount64() + 2000;
    // The pause is capped at 2000 ms. Each round handles pending messages and then sleeps 20 ms,
    // which makes about 100 rounds when nothing ends it early.
    while (GetTickCount64() < until && !Application->GetTerminated()) {
        Application->ProcessMessages();
        Sleep(20);
    }
    CopyRight();
    N1001->SetChecked(true);
    // The capture thread starts only after the camera is connected and the pause is over.
    CaptureThread->Start();

    if (Splash) Splash->Hide();
    Show();
    Application->ProcessMessages();
    // The timer comes last. Its handler writes to the status bar and asks for recording steps, so
    // it must not run during start-up.
    FPSTimer->SetEnabled(true);
}

// Resets the capture name, folder, subframe, panels, delay, exposure of 100, binning of 1 and
// noise reduction.
void TForm1::SetCaptureDefaults() {
    BaseName.clear();
    CaptureDir.clear();
    LevelsPanelOpen = BalancePanelOpen = false;
    Sub = TSubframeRect{};
    MiniMapDragging = false;
    CaptureThread->FrameDelay = 0;
    CaptureThread->ExposureTime = 100;
    Binning = 1;
    SetNoiseReductionChecked(1);
}

// Hands the export thread callbacks for the capture button, the status panels and the capture
// thread. It also gives the preview thread the controls it draws into.
void TForm1::WireRecorderAndPreview() {
    ExportThread->CaptureButton.Release = [this] { butCapture->SetDown(false); };
    ExportThread->CaptureButton.ShowPictureDisabled = [this] {
        butCapture->SetPicture(butCapture->GetPictureDisabled());
    };
    TStatusPanels* panels = StatusBar->GetPanels();
    // Each panel is taken only when the status bar has it, otherwise null. With two panels, for
    // example, Count() is 2: StatusPanel is item 0 and MemoryPanel is null.
    ExportThread->StatusPanel = panels->Count() > 0 ? panels->GetItem(0) : nullptr;
    ExportThread->MemoryPanel = panels->Count() > 2 ? panels->GetItem(2) : nullptr;
    ExportThread->CaptureThread = CaptureThread;
    ExportThread->EndPending = ProgramEndPending;
    PreviewThread->Image = Image1;
    PreviewThread->ScrollBox = ScrollBox1;
    PreviewThread->StatusBar = StatusBar;
}

// On an 800 by 600 screen the window fills the screen without a border. On any other size it takes
// the minimum width and height of its constraints.
void TForm1::ApplyScreenLayout() {
    if (Screen->GetWidth() == 800 && Screen->GetHeight() == 600) {
        SetBorderStyle(bsNone);
        SetWindowState(wsMaximized);
    } else {
        SetHeight(570);
        SetWidth(GetConstraints()->GetMinWidth());
        SetHeight(GetConstraints()->GetMinHeight());
    }
}

// Each registry read has a default, and SettingToInt is given the same default as its fallback. A
// missing key and a bad number therefore give the same value, such as 1 for EXPOCOUNT.
void TForm1::ReadSettings() {
    TRegistry registry;
    expos->SetValue(SettingToInt(ReadRegString(&registry, "EXPOCOUNT", "1"), 1));
    SettingStrings.ExpoDelay = ReadRegString(&registry, "EXPODELAY", "0");
    delays->SetValue(SettingToInt(SettingStrings.ExpoDelay, 0));
    Sub.X = 0;
    Sub.Y = 0;
    BaseName = ReadRegString(&registry, "CAPFILE", "");
    CaptureDir = ReadRegString(&registry, "CAPDIR", "");
    ShowCaptureFileName();
    // The capture button is enabled only when both the folder and the base name are non-empty.
    butCapture->SetEnabled(false);
    if (!CaptureDir.empty() && !BaseName.empty()) butCapture->SetEnabled(true);

    // Only a stored "T" means colour. Any other value, or none, gives monochrome.
    ColorCamera1->SetChecked(ReadRegString(&registry, "COLORMODE", "F") == "T");
    const bool colour = ColorCamera1->GetChecked();
    RED->SetEnabled(colour);
    GREEN->SetEnabled(colour);
    BLUE->SetEnabled(colour);
    // The same colour mode goes to all three threads. The RGB sliders and CBButton belong to
    // colour; solar and MenuItem2 belong to monochrome.
    ExportThread->ColorMode = colour ? 1 : 0;
    CBButton->SetVisible(colour);
    solar->SetVisible(!colour);
    PreviewThread->ColorMode = colour ? 1 : 0;
    CaptureThread->ColorMode = colour ? 1 : 0;
    MenuItem2->SetEnabled(!colour);

    RED->SetPosition(SettingToInt(ReadRegString(&registry, "REDBALANCE", "100"), 100));
    GREEN->SetPosition(SettingToInt(ReadRegString(&registry, "GREENBALANCE", "100"), 100));
    BLUE->SetPosition(SettingToInt(ReadRegString(&registry, "BLUEBALANCE", "100"), 100));
    Gain->SetPosition(SettingToInt(ReadRegString(&registry, "GAIN", "10"), 10));
    // Called again here after the registry reads.
    ShowSettingsNotices();
}

// The Roddier aid shares the main window's shapes, images and menu item through these globals.
void TForm1::CreateRoddierAid() {
    RoddierForm = CreateForm<TRoddier>(this);
    // The Roddier aid's objects; its reference centre is the centre of the reference circle.
    RoddierRefShape = rshape;
    RoddierFitShape = cshape;
    RoddierImage1 = Image1;
    // Looked up by name. The result is null when no component of that name exists or it is not a
    // TControl.
    RoddierImage2 = dynamic_cast<TControl*>(FindComponent("Image2"));
    RoddierItem = Roddier;
    // Integer halves of the size. A circle at left 100 and width 51 gives a centre x of 125.
    RefCentre =
        TPoint(rshape->GetLeft() + rshape->GetWidth() / 2, rshape->GetTop() + rshape->GetHeight() / 2);
    // The reference circle is drawn in the colour its selector shows from the start.
    rshape->GetPen()->SetColor(RoddierForm->AdvOfficeColorSelector1->GetSelectedColor());
}

// Mirrors the controls' current values into SettingStrings, which SaveSettingsOnExit writes to the
// registry. The delay and count are taken from the controls as numbers, not from the stored text.
void TForm1::RefreshSettingStrings() {
    SettingStrings.RedBalance = IntToStr(RED->GetPosition());
    SettingStrings.GreenBalance = IntToStr(GREEN->GetPosition());
    SettingStrings.BlueBalance = IntToStr(BLUE->GetPosition());
    SettingStrings.CapFile = BaseName;
    SettingStrings.CapDir = CaptureDir;
    SettingStrings.ColorMode = ColorCamera1->GetChecked() ? "T" : "F";
    SettingStrings.ExpoLength = expo->GetText();
    SettingStrings.ExpoDelay = IntToStr(delays->GetValue());
    SettingStrings.ExpoCount = IntToStr(expos->GetValue());
}

void TForm1::WMSysCommand(TMessage& msg) {
    // The low four bits of the command are used by the system, so only the rest is compared. A
    // command of SC_CLOSE plus 2, for example, still counts as a close.
    const WPARAM command = msg.WParam & 0xFFF0;
    // Minimizing is swallowed, so the window cannot be minimized through a system command.
    if (command == SC_MINIMIZE) return;
    if (command == SC_CLOSE) {
        // Closing ends the application in the same way as Exit1Click, instead of closing only the
        // window.
        Application->Terminate();
        return;
    }
    // Every other system command gets the default handling.
    DefaultHandler(msg);
}

void TForm1::ABOUT1Click(TObject*) {
    // Nothing is shown when the about box does not exist.
    if (AboutBox) AboutBox->ShowAndWait();
}

void TForm1::MultiInstance1ForceClose(TObject*) {
    ShowSecondInstanceNotice();
}

// Both scroll bars go back to 0, so the view starts at the top left at the new scale.
void TForm1::SetZoom(int percent) {
    PreviewThread->Zoom = percent;
    ScrollBox1->GetHorzScrollBar()->SetPosition(0);
    ScrollBox1->GetVertScrollBar()->SetPosition(0);
}

void TForm1::N251Click(TObject*) {
    SetZoom(25);
}
void TForm1::N501Click(TObject*) {
    SetZoom(50);
}
void TForm1::N1001Click(TObject*) {
    SetZoom(100);
}
void TForm1::N2001Click(TObject*) {
    SetZoom(200);
}
void TForm1::N4001Click(TObject*) {
    SetZoom(400);
}

// While the aid is on, the zoom is held at 100 % and the zoom menu is disabled. Turning it off
// enables the menu again.
void TForm1::RoddierClick(TObject*) {
    const bool on = Roddier->GetChecked();
    if (on && !RoddierForm->GetVisible()) {
        // The focus aid goes now rather than below, so that its place counts as free.
        if (FocusForm) FocusForm->Hide();
        // The aid is placed only on the step that makes it visible. When it is already showing, it
        // keeps its current place.
        PlaceToolWindow(RoddierForm, nullptr, this, ScrollBox1, RoddierForm->Place);
    }
    RoddierForm->SetVisible(on);
    // The focus aid is hidden in every case: when the aid is turned on, when it is already shown
    // and when it is turned off.
    if (FocusForm) FocusForm->Hide();
    // The reference circle shows only while the aid is on and its CheckBox1 is checked.
    rshape->SetVisible(on && RoddierForm->CheckBox1->GetChecked());
    if (!on) {
        if (ZOOM1) ZOOM1->SetEnabled(true);
        return;
    }
    N1001->SetChecked(true);
    SetZoom(100);
    if (ZOOM1) ZOOM1->SetEnabled(false);
}

void TForm1::HorizontalFlip1Click(TObject*) {
    // The preview mirrors the image while the flip item is checked: 1 when checked, 0 when not.
    PreviewThread->Mirror = HorizontalFlip1->GetChecked() ? 1 : 0;
}

void TForm1::Exit1Click(TObject*) {
    Application->Terminate();
}

// Runs only once FormCreate has enabled the timer at the end of start-up.
void TForm1::FPSTimerTimer(TObject*) {
    // While a recording is written out the status bar keeps saying so: a capture click waits for it.
    if (!(ExportThread && ExportThread->WritingOut()))
        StatusBar->GetPanels()->GetItem(0)->SetText(FrameRateReadout());
    // A timed recording ends at its time even when the camera delivers no frame to bring a step.
    if (ExportThread && ExportThread->OutputState != osIdle) RequestRecordStep(GetHandle());
}

// Registered as an exit procedure. It stops the threads first and then saves the settings. It
// wakes any waiters on the semaphores, hides the tool windows and waits a bounded time for the
// capture thread. The recording is closed last.
void SaveSettingsOnExit() {
    // Running is cleared and a stop is requested before the settings are written, so capture winds
    // down while the registry is written.
    if (CaptureThread) {
        CaptureThread->Running = 0;
        CaptureThread->RequestThreadStop();
    }
    if (ExportThread) ExportThread->Running = 0;
    // The notices are collected only when writing fails.
    if (!WriteSettingStrings(SettingStrings)) {
        // No window can be shown any more: the reason goes to the standard error stream.
        for (const AnsiString& text : TakeFileNotices())
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    // Each semaphore gets one extra count, which lets one thread blocked on each of them go on
    // instead of waiting forever.
    ReleaseSemaphore(SpaceSemaphore, 1, nullptr);
    ReleaseSemaphore(ImageSemaphore, 1, nullptr);
    // The tool windows are hidden before the wait of up to CaptureStopTimeoutMs.
    HideToolWindowsOnExit();
    // The wait is bounded by CaptureStopTimeoutMs.
    if (CaptureThread && !CaptureThread->StopAndWait(CaptureStopTimeoutMs)) {
        // A library that never confirmed its cancel holds the thread: its objects stay alive, and
        // the program ends without destroying anything under it.
        CaptureThreadLeftRunning = true;
    }
    // A recording still open when the capture thread has stopped ends here.
    if (ExportThread) ExportThread->StopCapture(reExit);
}
