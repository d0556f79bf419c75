// The main window: start-up in its fixed order, the exit routine and the window-system commands.
#include "Main.h"

#include "AVIExport.h"
#include "About.h"
#include "CMOSDLL.h"
#include "DarkFrame.h"
#include "DoubleInst.h"
#include "Globals.h"
#include "LangSupport.h"
#include "Settings.h"
#include "SplashScreen.h"
#include "VideoCapture.h"
#include "preview.h"
#include "appinfo.h"
#include "kernel/Kernel.h"
#include "vcl/Registry.h"
#include "vcl/SysUtils.h"

TForm1* Form1 = nullptr;
TVideoCapture* CaptureThread = nullptr;
TAVIExport* ExportThread = nullptr;
TPREVIEW* PreviewThread = nullptr;
AnsiString CaptureDir;
bool CaptureThreadLeftRunning = false;

namespace {

// The longest the exit routine waits for the capture thread; its waits all wake on the stop.
constexpr DWORD CaptureStopTimeoutMs = 3000;

void ShowStartupError(const AnsiString& text) {
    Application->MessageBox(text, Application->GetTitle(), MB_OK | MB_ICONERROR);
}

} // namespace

VCL_REGISTER_CLASS(TForm1) {
    b.Field("ScrollBox1", &TForm1::ScrollBox1)
        .Field("Image1", &TForm1::Image1)
        .Field("ControlPanel", &TForm1::ControlPanel)
        .Field("full", &TForm1::full)
        .Field("subframe", &TForm1::subframe)
        .Field("StatusBar", &TForm1::StatusBar)
        .Field("MainMenu1", &TForm1::MainMenu1)
        .Field("File1", &TForm1::File1)
        .Field("Exit1", &TForm1::Exit1)
        .Field("ColorCamera1", &TForm1::ColorCamera1)
        .Field("N1001", &TForm1::N1001)
        .Field("HorizontalFlip1", &TForm1::HorizontalFlip1)
        .Field("Histogram1", &TForm1::Histogram1)
        .Field("Roddier", &TForm1::Roddier)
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
        .Handler("HorizontalFlip1Click", &TForm1::HorizontalFlip1Click);
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    OnMessage(WM_SYSCOMMAND, [this](TMessage& msg) { WMSysCommand(msg); });
    OnMessage(WM_NEWFRAME, [this](TMessage& msg) { WMNewFrame(msg); });
    OnMessage(WM_PAINTFRAME, [this](TMessage& msg) { WMPaintFrame(msg); });
    OnMessage(WM_RECORDFRAME, [this](TMessage& msg) { WMRecordFrame(msg); });
}

void TForm1::FormCreate(TObject*) {
    MainWindowHandle = GetHandle();
    CaptureThread = new TVideoCapture();
    PreviewThread = new TPREVIEW();
    PreviewThread->Initialize();
    ExportThread = new TAVIExport();
    ExportThread->Initialize();

    if (!LoadCameraDll("qhy5tdll.DLL")) {
        ShowStartupError(StartupText::LibraryError);
        throw TProgramEnd{1};
    }

    // Tool windows.
    AboutBox = CreateForm<TAboutBox>(Application);
    Form3 = CreateForm<TForm3>(Application);

    ApplyScreenLayout();

    {
        TRegistry registry;
        SettingStrings.Language = ReadRegString(&registry, "LANGUAGE", "E");
    }
    SwitchLanguage(this, LanguageForSetting(SettingStrings.Language));
    StaticCallChecked();

    // Levels: full range (the level sliders follow once they exist).
    PreviewThread->BlackLevel = 0;
    PreviewThread->WhiteLevel = 255;

    SetCaption(ProductName);
    CreateFrameSemaphores(2048, 1536);
    PreviewPending = -1;

    // The display image the preview paints into.
    auto* display = new TBitmap();
    display->SetPixelFormat(pf24bit);
    display->SetSize(2048, 1536);
    Image1->GetPicture()->SetGraphic(display);
    delete display;

    BaseName.clear();
    CaptureDir.clear();
    LevelsPanelOpen = BalancePanelOpen = false;
    SubX = 0;
    SubY = 0;
    SubW = 2048;
    SubH = 1536;
    MiniMapDragging = false;
    CaptureThread->FrameDelay = 0;
    CaptureThread->ExposureTime = 100;
    Binning = 1;
    SetNoiseReductionChecked(1);

    // Recorder wiring; the capture button's two hooks are set where the button is created.
    TStatusPanels* panels = StatusBar->GetPanels();
    ExportThread->StatusPanel = panels->Count() > 0 ? panels->GetItem(0) : nullptr;
    ExportThread->MemoryPanel = panels->Count() > 2 ? panels->GetItem(2) : nullptr;
    ExportThread->CaptureThread = CaptureThread;
    // Preview wiring.
    PreviewThread->Image = Image1;
    PreviewThread->ScrollBox = ScrollBox1;
    PreviewThread->StatusBar = StatusBar;

    subframe->SetBounds(0, 0, full->GetWidth(), full->GetHeight());
    if (Splash) Splash->SetStatus(InterfaceTexts.CameraConnecting, clSilver);
    Application->ProcessMessages();

    ReadSettings();
    RefreshSettingStrings();

    Application->AddExitProc(SaveSettingsOnExit);

    if (!CaptureThread->ConnectCamera()) {
        ShowStartupError(InterfaceTexts.NoCameraError);
        throw TProgramEnd{1};
    }
    if (Splash) Splash->SetStatus(InterfaceTexts.CameraConnected, static_cast<TColor>(0x8000));
    Application->ProcessMessages();

    // The camera wants two seconds after opening before it takes commands; keep the splash live.
    const std::uint64_t until = GetTickCount64() + 2000;
    while (GetTickCount64() < until) {
        Application->ProcessMessages();
        Sleep(20);
    }
    CopyRight();
    N1001->SetChecked(true);
    CaptureThread->Start();

    if (Splash) Splash->Hide();
    Show();
    Application->ProcessMessages();
    FPSTimer->SetEnabled(true);
}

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

void TForm1::ReadSettings() {
    TRegistry registry;
    SettingStrings.ExpoCount = ReadRegString(&registry, "EXPOCOUNT", "1");
    SettingStrings.ExpoCount = IntToStr(SettingToInt(SettingStrings.ExpoCount, 1));
    SettingStrings.ExpoDelay = IntToStr(SettingToInt(ReadRegString(&registry, "EXPODELAY", "0"), 0));
    SubX = 0;
    SubY = 0;
    BaseName = ReadRegString(&registry, "CAPFILE", "");
    CaptureDir = ReadRegString(&registry, "CAPDIR", "");

    const bool colour = ReadRegString(&registry, "COLORMODE", "F") == "T";
    ColorCamera1->SetChecked(colour);
    CaptureThread->ColorMode = ColorCamera1->GetChecked() ? 1 : 0;
    PreviewThread->ColorMode = CaptureThread->ColorMode;
    ExportThread->ColorMode = ColorCamera1->GetChecked() ? 1 : 0;

    const int red = SettingToInt(ReadRegString(&registry, "REDBALANCE", "100"), 100);
    const int green = SettingToInt(ReadRegString(&registry, "GREENBALANCE", "100"), 100);
    const int blue = SettingToInt(ReadRegString(&registry, "BLUEBALANCE", "100"), 100);
    const int gain = SettingToInt(ReadRegString(&registry, "GAIN", "10"), 10);
    SettingStrings.RedBalance = IntToStr(red);
    SettingStrings.GreenBalance = IntToStr(green);
    SettingStrings.BlueBalance = IntToStr(blue);
    SettingStrings.Gain = IntToStr(gain);
    CaptureThread->RedGain = gain;
    CaptureThread->GreenGain = gain;
    CaptureThread->BlueGain = gain;
}

void TForm1::RefreshSettingStrings() {
    SettingStrings.CapFile = BaseName;
    SettingStrings.CapDir = CaptureDir;
    SettingStrings.ColorMode = ColorCamera1->GetChecked() ? "T" : "F";
    SettingStrings.ExpoLength = IntToStr(CaptureThread->ExposureTime);
}

void TForm1::WMSysCommand(TMessage& msg) {
    const WPARAM command = msg.WParam & 0xFFF0;
    if (command == SC_MINIMIZE) return;
    if (command == SC_CLOSE) {
        Application->Terminate();
        return;
    }
    DefaultHandler(msg);
}

void TForm1::ABOUT1Click(TObject*) {
    if (AboutBox) AboutBox->ShowAndWait();
}

void TForm1::MultiInstance1ForceClose(TObject*) {
    ShowSecondInstanceNotice();
}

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

void TForm1::HorizontalFlip1Click(TObject*) {
    PreviewThread->Mirror = HorizontalFlip1->GetChecked() ? 1 : 0;
}

void TForm1::Exit1Click(TObject*) {
    Application->Terminate();
}

void TForm1::FPSTimerTimer(TObject*) {
    StatusBar->GetPanels()->GetItem(0)->SetText(FrameRateReadout());
}

void SaveSettingsOnExit() {
    if (CaptureThread) {
        CaptureThread->Running = 0;
        CaptureThread->RequestStop();
    }
    if (ExportThread) ExportThread->Running = 0;
    WriteSettingStrings(SettingStrings);
    ReleaseSemaphore(SpaceSemaphore, 1, nullptr);
    ReleaseSemaphore(ImageSemaphore, 1, nullptr);
    if (CaptureThread && !CaptureThread->StopAndWait(CaptureStopTimeoutMs)) {
        // A library that never confirmed its cancel holds the thread: its objects stay alive, and
        // the program ends without destroying anything under it.
        CaptureThreadLeftRunning = true;
    }
    // An output still open when the capture thread has stopped is closed here.
    if (ExportThread) ExportThread->CloseOutput();
}
