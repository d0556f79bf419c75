// Forms and the application: TScrollBox and its scroll bars, TCustomForm / TForm, form creation
// from a form description, TApplication (message loop, main form, exit routines, message boxes)
// and TScreen. The globals Application and Screen exist from program load.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "vcl/Controls.h"

#include <functional>
#include <memory>
#include <vector>

class TMainMenu;
class TApplication;
class TScreen;
class QWidget;
class QScrollBar;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TFormBorderStyle = TBorderStyle;
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = unsigned; // bits (1 << TBorderIcon)
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = IDOK;
inline constexpr TModalResult mrCancel = IDCANCEL;
inline constexpr TModalResult mrAbort = IDABORT;
inline constexpr TModalResult mrRetry = IDRETRY;
inline constexpr TModalResult mrIgnore = IDIGNORE;
inline constexpr TModalResult mrYes = IDYES;
inline constexpr TModalResult mrNo = IDNO;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;
const std::vector<std::pair<AnsiString, int>>& ModalResultNames();

// ---------------------------------------------------------------------------------------------
// Scrolling

enum TScrollBarKind { sbHorizontal, sbVertical };

// One scroll bar of a scrolling control. Position is the scrolled distance in pixels; Range the
// extent of the scrolled area (with AutoScroll: the children's extent). Owned by its control.
class TControlScrollBar : public TPersistent {
    VCL_DECLARE_CLASS(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(class TScrollingWinControl* control, TScrollBarKind kind);
    TScrollBarKind GetKind() const { return kind_; }
    int GetPosition() const { return position_; }
    void SetPosition(int v);
    int GetRange() const { return range_; }
    void SetRange(int v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    int GetIncrement() const { return increment_; }
    void SetIncrement(int v) { increment_ = v > 0 ? v : 1; }
    int GetMargin() const { return margin_; }
    void SetMargin(int v) { margin_ = v; }
    bool GetTracking() const { return tracking_; }
    void SetTracking(bool v) { tracking_ = v; }
    bool GetSmooth() const { return smooth_; }
    void SetSmooth(bool v) { smooth_ = v; }
    // Whether the bar is shown now (Visible and the range exceeds the client extent).
    bool IsScrollBarVisible() const;
    void Assign(const TPersistent* source) override;

private:
    friend class TScrollingWinControl;
    TScrollingWinControl* control_;
    TScrollBarKind kind_;
    int position_ = 0;
    int range_ = 0;
    int calcRange_ = 0;
    int increment_ = 8;
    int margin_ = 0;
    bool visible_ = true;
    bool tracking_ = false;
    bool smooth_ = false;
};

// A windowed control whose children scroll. Children keep coordinates relative to the visible
// area: scrolling moves them, as the scroll bars report.
class TScrollingWinControl : public TWinControl {
    VCL_DECLARE_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent* owner);
    ~TScrollingWinControl() override;
    TControlScrollBar* GetHorzScrollBar() const { return horz_.get(); }
    TControlScrollBar* GetVertScrollBar() const { return vert_.get(); }
    bool GetAutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v);
    TRect GetClientRect() const override;
    QWidget* ClientWidget() const override { return viewport_; }
    // Scrolls so that the control is in view.
    void ScrollInView(TControl* control);
    // The mouse wheel scrolls vertically (horizontally with Shift) by three increments a notch.
    void DefaultHandler(TMessage& msg) override;

protected:
    friend class TControlScrollBar;
    // Moves the children by (dx, dy).
    void ScrollBy(int dx, int dy);
    void UpdateScrollBars();
    void ControlBoundsChanged(TControl* control) override;
    void UpdateWidgetGeometry() override;
    void Resize() override;
    virtual int FrameWidth() const { return 0; }
    void Loaded() override;

    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
    QWidget* viewport_ = nullptr;
    QScrollBar* hbar_ = nullptr;
    QScrollBar* vbar_ = nullptr;
    bool autoScroll_ = true;
    bool updatingBars_ = false;
};

// The scroll box control: a scrolling area with an optional sunken border.
class TScrollBox : public TScrollingWinControl {
    VCL_DECLARE_CLASS(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* owner);
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);

protected:
    int FrameWidth() const override { return borderStyle_ == bsSingle ? 2 : 0; }
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    TBorderStyle borderStyle_ = bsSingle;
};

// ---------------------------------------------------------------------------------------------
// Forms

class TCustomForm;
namespace Vcl {
// Reads the form description resource named after the class (upper case, "TFORM1") into the form
// and fires OnCreate; throws EResNotFound naming the class when there is no such resource.
void InitializeForm(TCustomForm* form, const TClassInfo& cls);
} // namespace Vcl

// A top-level window. Width and Height include the classic window frame, caption and menu bar
// (from GetSystemMetrics); ClientWidth and ClientHeight are the inner area the children use.
// Window-system commands (close box, minimise) arrive as WM_SYSCOMMAND through WndProc, so a
// message method can swallow them; unhandled, DefaultHandler closes or minimises.
class TCustomForm : public TScrollingWinControl {
    VCL_DECLARE_CLASS(TCustomForm, TScrollingWinControl)
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TBorderIcons GetBorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v);
    // The buttons the window's border offers: BorderIcons on a single or sizeable border; a dialog
    // or tool-window border offers the system menu (close) only, and no border none.
    TBorderIcons GetShownBorderIcons() const;
    TFormStyle GetFormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v);
    TPosition GetPosition() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TWindowState GetWindowState() const;
    void SetWindowState(TWindowState v);
    bool GetKeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    TMainMenu* GetMenu() const { return menu_; }
    void SetMenu(TMainMenu* menu);
    TIcon* GetIcon() const { return icon_.get(); }
    TModalResult GetModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult v);
    TWinControl* GetActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* c);
    // Whether the window is the active one.
    bool Active() const;
    // A window that never becomes active, neither when shown nor when clicked (an on-screen
    // keyboard); clicks still reach it as WM_MOUSEACTIVATE first.
    bool GetNoActivate() const { return noActivate_; }
    void SetNoActivate(bool v);
    // Valid during OnPaint.
    TCanvas* GetCanvas();
    bool GetScaled() const { return true; }
    void SetScaled(bool) {}
    int GetPixelsPerInch() const { return 96; }
    void SetPixelsPerInch(int) {}

    TRect GetClientRect() const override;
    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;
    // The area inside the frame, caption and menu, scroll bars included: what SetClientWidth and
    // SetClientHeight set, and what a form description stores.
    TSize FrameClientSize() const;
    TPoint ClientOrigin() const override;
    bool Showing() const override;
    void SetVisible(bool v) override;
    void SetText(const AnsiString& s) override;

    void Show();
    // Shows the form as ShowModal does, above every other window of the program (the stay-on-top
    // ones too) until it is hidden, but returns at once: for a caller that waits on it with a loop
    // of its own.
    void ShowAsDialog();
    void Hide() { SetVisible(false); }
    // Asks OnCloseQuery, then OnClose decides: hide, free, minimise or nothing. Closing the main
    // form ends the application.
    void Close();
    // Shows the form and waits until ModalResult is set or the form is hidden; through the
    // dialog hook (kind dkModalWait) when one answers.
    TModalResult ShowModal();
    // Frees the form once the current message has been handled.
    void Release();
    void BringToFront();
    // When the window last came up (shown, brought to front or activated): of two windows, the
    // one with the higher level lies above.
    unsigned long long GetStackLevel() const { return stackLevel_; }
    bool CloseQuery();
    void FocusControl(TWinControl* c);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;

    void DefaultHandler(TMessage& msg) override;
    // Fires OnCreate (called once the form description has been read).
    virtual void DoCreate();
    QWidget* FrameWidget() const { return frame_; }

protected:
    friend class TFormFrame;
    friend class TMainMenu;
    friend class TApplication;
    friend void Vcl::InitializeForm(TCustomForm* form, const TClassInfo& cls);
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    void UpdateWidgetGeometry() override;
    void UpdateMenuBar();
    void ApplyWindowFlags();
    void PlaceOnFirstShow();
    // Non-client extents: left/right frame, top (frame + caption + menu), bottom frame.
    void NonClient(int& side, int& top, int& bottom) const;
    void FrameResized(int w, int h);
    void FrameMoved(int x, int y);
    // A maximised form covers the work area of the screen.
    void FillWorkArea();
    void FrameStateChanged();
    void Activated(bool active);
    void Loaded() override;
    void Notification(TComponent* component, bool removing) override;

    QWidget* frame_ = nullptr;
    TBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    bool noActivate_ = false;
    unsigned long long stackLevel_ = 0;
    TMainMenu* menu_ = nullptr;
    std::unique_ptr<TIcon> icon_;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool asDialog_ = false; // shown by ShowAsDialog, until hidden
    bool placed_ = false;
    bool closing_ = false;
    bool sysMinimizeDone_ = false;
    // Minimised by the window system's command, not by the program's WindowState: showing the
    // window restores it.
    bool systemIconic_ = false;
    bool settingFrame_ = false;
    int pendingClientWidth_ = -1;
    int pendingClientHeight_ = -1;
    TWinControl* activeControl_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
    bool inPaint_ = false;
};

class TForm : public TCustomForm {
    VCL_DECLARE_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* owner);
};

// Creates a form of class T: constructs T(owner), reads its form description, fires OnCreate.
template <class T> T* CreateForm(TComponent* owner) {
    T* form = new T(owner);
    try {
        Vcl::InitializeForm(form, T::StaticClass());
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}

// ---------------------------------------------------------------------------------------------
// The application

class TApplication : public TComponent {
    VCL_DECLARE_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // Starts the window system (offscreen under tests); once.
    void Initialize();
    AnsiString GetTitle() const { return title_; }
    void SetTitle(const AnsiString& s) { title_ = s; }
    TCustomForm* GetMainForm() const { return mainForm_; }
    // Creates a form owned by the application; the reference is set before the form description
    // is read, so OnCreate can use it. The first form created this way becomes the main form.
    template <class T> void CreateForm(T*& reference) {
        T* form = new T(this);
        reference = form;
        try {
            Vcl::InitializeForm(form, T::StaticClass());
        } catch (...) {
            reference = nullptr;
            delete form;
            throw;
        }
        if (!mainForm_) mainForm_ = form;
    }
    // Shows the main form (when ShowMainForm) and runs the message loop until Terminate or the
    // main form closes; then runs the exit routines.
    void Run();
    void ProcessMessages();
    // Handles what is pending, waiting briefly for something when nothing is.
    void HandleMessage();
    void Terminate();
    bool GetTerminated() const { return terminated_; }
    bool GetShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool v) { showMainForm_ = v; }
    AnsiString GetExeName() const;
    HWND GetHandle() const;
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(bool v) { showHint_ = v; }
    TColor GetHintColor() const { return hintColor_; }
    void SetHintColor(TColor c) { hintColor_ = c; }
    int GetHintPause() const { return hintPause_; }
    void SetHintPause(int v) { hintPause_ = v; }
    int GetHintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int v) { hintHidePause_ = v; }
    // A message box through the dialog hook; the caption defaults to the title.
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);
    // Registers a routine that runs once at the orderly end (end of Run).
    void AddExitProc(std::function<void()> proc);
    // Runs the registered exit routines (each once); later calls do nothing.
    void RunExitProcs();
    // Hides the hint being shown, so that a changed hint shows afresh.
    void CancelHint();
    void Minimize();
    void Restore();
    void BringToFront();

    // An exception that escaped a message handler, a paint or an event: OnException when assigned,
    // else ShowException; either way the program goes on. HandleException is called from inside the
    // catch block; ReportException takes an exception caught elsewhere.
    void HandleException(TObject* sender);
    void ReportException(std::exception_ptr error, TObject* sender);
    // A message box with the exception's text. While one is open, further exceptions are not shown
    // (a failing paint would otherwise open one box per repaint of the box's own loop).
    void ShowException(const std::exception& e);

    std::function<void(TObject* Sender, const std::exception& E)> OnException;

private:
    friend class TCustomForm;
    void FormDestroyed(TCustomForm* form);
    AnsiString title_;
    TCustomForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool initialized_ = false;
    bool showMainForm_ = true;
    bool showHint_ = true;
    TColor hintColor_ = clInfoBk;
    int hintPause_ = 500;
    int hintHidePause_ = 2500;
    std::vector<std::function<void()>> exitProcs_;
    bool exitProcsRun_ = false;
    bool showingException_ = false;
};

// Screen size, cursors and the list of forms.
class TScreen : public TComponent {
    VCL_DECLARE_CLASS(TScreen, TComponent)
public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;
    int GetWidth() const;
    int GetHeight() const;
    TRect GetWorkAreaRect() const;
    // The work area of the monitor that holds the screen point; the desktop's when none does.
    TRect MonitorWorkAreaAt(const TPoint& p) const;
    int GetWorkAreaWidth() const { return GetWorkAreaRect().Width(); }
    int GetWorkAreaHeight() const { return GetWorkAreaRect().Height(); }
    int GetDesktopWidth() const { return GetWidth(); }
    int GetDesktopHeight() const { return GetHeight(); }
    int GetPixelsPerInch() const { return 96; }
    // A global cursor that overrides every control's (crDefault: none).
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor c);
    // Cursor handles by number: standard ones (negative) and those the program registers.
    HCURSOR GetCursors(int index) const;
    void SetCursors(int index, HCURSOR cursor);
    TCustomForm* GetActiveForm() const { return activeForm_; }
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* GetForm(int index) const { return forms_.at(static_cast<std::size_t>(index)); }
    // Installed font family names.
    TStrings* GetFonts();

private:
    friend class TCustomForm;
    void AddForm(TCustomForm* f) { forms_.push_back(f); }
    void RemoveForm(TCustomForm* f);
    std::vector<TCustomForm*> forms_;
    TCustomForm* activeForm_ = nullptr;
    TCursor cursor_ = crDefault;
    std::vector<std::pair<int, HCURSOR>> cursors_;
    std::unique_ptr<TStringList> fonts_;
};

extern TApplication* Application;
extern TScreen* Screen;
