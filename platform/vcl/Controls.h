// Controls of the class library: TControl, TWinControl, TCustomControl, TGraphicControl, size
// constraints, messages and cursors. Each control owns one private Qt widget.
//
// Messages: every input and notification reaches a control as a TMessage through the virtual
// WndProc, which calls Dispatch. Dispatch runs the handler registered for the number with
// OnMessage (a form's "message method"); without one it calls DefaultHandler, the built-in
// handling. A handler that wants the built-in handling too calls DefaultHandler itself.
//
// Threads: controls live on the user-interface thread; other threads reach them only through
// PostMessage to a window handle.
#pragma once

#include "user/User.h"
#include "vcl/ActnList.h"
#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Menus.h"
#include "vcl/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;
class QPainter;
class TWinControl;
class TCustomForm;
class TControlWidget;

// A window message as a control's WndProc sees it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Notifications of the class library itself (CM_BASE, CM_MOUSEENTER and CM_MOUSELEAVE come
// from the user layer).
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
// A dialog character (a caption accelerator) offered to the controls of a form: WParam is the
// character; a control that takes it sets Result to 1.
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
// A dialog key (Return, Escape) that the focused control does not use, offered to the controls of
// its form: WParam is the key, LParam the shift-state bits; a control that takes it sets Result to 1.
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
// Broadcast to the controls of a form when a control of it took the focus (LParam: the control).
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 17;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 21;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 22;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 23;

// Answers to WM_MOUSEACTIVATE.
inline constexpr LRESULT MA_ACTIVATE = 1;
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned; // bit (1 << TAnchorKind)
inline constexpr TAnchors AnchorsDefault = (1u << akLeft) | (1u << akTop);
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

// Control style: what the class library does for a control by itself.
enum TControlStyleFlag : unsigned {
    // The control takes double-clicks (WM_xBUTTONDBLCLK, OnDblClick). Without it the second press
    // of a quick pair arrives as a plain press, so it counts as a click of its own.
    csDoubleClicks = 1u << 0,
};
using TControlStyle = unsigned; // TControlStyleFlag bits

// Cursors: standard ones are negative, custom ones registered in Screen->Cursors are positive.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crMultiDrag = -16;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;
// Identifier table of the standard cursors (form descriptions name them).
const std::vector<std::pair<AnsiString, int>>& CursorNames();

// Whether a character is the accelerator of a caption: the character after a single "&"
// ("&&" shows one "&"), compared without case.
bool IsAccel(unsigned charCode, const AnsiString& caption);

// Minimum and maximum size of a control; 0 means no limit. Owned by its control.
class TSizeConstraints : public TPersistent {
    VCL_DECLARE_CLASS(TSizeConstraints, TPersistent)
public:
    int GetMinWidth() const { return minWidth_; }
    int GetMinHeight() const { return minHeight_; }
    int GetMaxWidth() const { return maxWidth_; }
    int GetMaxHeight() const { return maxHeight_; }
    void SetMinWidth(int v);
    void SetMinHeight(int v);
    void SetMaxWidth(int v);
    void SetMaxHeight(int v);
    void Assign(const TPersistent* source) override;
    // Width and height held within the limits.
    int ClampWidth(int w) const;
    int ClampHeight(int h) const;
    TNotifyEvent OnChange;

private:
    void Changed();
    int minWidth_ = 0, minHeight_ = 0, maxWidth_ = 0, maxHeight_ = 0;
};

// Base of every visible control. Bounds are relative to the parent's client area.
class TControl : public TComponent {
    VCL_DECLARE_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    // Parent (a windowed control) that shows this control inside its client area.
    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);

    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect GetBoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }
    // Client area: the whole control unless a subclass reserves a frame.
    virtual TRect GetClientRect() const { return TRect(0, 0, width_, height_); }
    int GetClientWidth() const { return GetClientRect().Right; }
    int GetClientHeight() const { return GetClientRect().Bottom; }
    virtual void SetClientWidth(int v);
    virtual void SetClientHeight(int v);
    // Origin of the client area in screen coordinates.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(const TPoint& p) const;
    TPoint ScreenToClient(const TPoint& p) const;

    TAlign GetAlign() const { return align_; }
    void SetAlign(TAlign a);
    TAnchors GetAnchors() const { return anchors_; }
    void SetAnchors(TAnchors a) { anchors_ = a; }
    TSizeConstraints* GetConstraints() const { return constraints_.get(); }

    bool GetVisible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible up to a shown form.
    virtual bool Showing() const;
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(bool v);

    TColor GetColor() const { return color_; }
    void SetColor(TColor c);
    bool GetParentColor() const { return parentColor_; }
    void SetParentColor(bool v);
    TFont* GetFont() const { return font_.get(); }
    void SetFont(TFont* f) { font_->Assign(f); }
    bool GetParentFont() const { return parentFont_; }
    void SetParentFont(bool v);

    // Caption and Text are the same string.
    AnsiString GetCaption() const { return GetText(); }
    void SetCaption(const AnsiString& s) { SetText(s); }
    virtual AnsiString GetText() const { return text_; }
    virtual void SetText(const AnsiString& s);

    AnsiString GetHint() const { return hint_; }
    void SetHint(const AnsiString& s);
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    bool GetParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(TCursor c);
    TPopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* m);
    // The linked action: its caption, enabled and visible state and hint reach the control, and
    // a click without an OnClick handler executes it. Null unlinks.
    TBasicAction* GetAction() const { return actionLink_ ? actionLink_->GetAction() : nullptr; }
    void SetAction(TBasicAction* action);
    TControlActionLink* GetActionLink() const { return actionLink_; }

    // Repainting: Invalidate schedules it, Repaint and Refresh do it now, Update flushes pending.
    virtual void Invalidate();
    virtual void Repaint();
    // Runs a paint of the control, from a paint event or at once (a setter that repaints). An
    // exception that escapes it never reaches the caller: it goes to Application's exception
    // handling once the current event is done, so that no box opens inside a paint. A control
    // whose paint keeps failing is reported once, until its Paint has run through again.
    void GuardedPaint(const std::function<void()>& paint);
    void Refresh() { Repaint(); }
    void Update();
    void BringToFront();
    void SendToBack();

    // True from a button press on the control until its release (or SetMouseCapture(false)),
    // and while the control grabs the mouse.
    bool GetMouseCapture() const;
    void SetMouseCapture(bool v);

    // Every control takes double-clicks unless its class removes csDoubleClicks.
    TControlStyle GetControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle v) { controlStyle_ = v; }

    // Sends a message straight to WndProc and returns its result.
    LRESULT Perform(UINT msg, WPARAM w = 0, LPARAM l = 0);
    virtual void WndProc(TMessage& msg);
    // Runs the handler registered for the number, else DefaultHandler.
    void Dispatch(TMessage& msg);
    // The built-in handling of a message.
    virtual void DefaultHandler(TMessage& msg);
    // Registers (or, with an empty function, removes) the message method for a number.
    void OnMessage(UINT msg, std::function<void(TMessage&)> handler);

    // Draws the control and its children as they appear into a canvas at (x, y).
    void PaintTo(TCanvas* canvas, int x, int y);
    // Paints what the parent shows beneath the control into the canvas, in the control's
    // coordinates: the parent's own painting, then the parent's graphic (windowless) children
    // that lie below the control (under a windowed control, all of them). Nothing without a parent.
    void PaintParentBackground(TCanvas* canvas);
    // The part of the client area that its parents' client areas let show (client coordinates; at
    // least one pixel); without a parent, the client area up to a size a bitmap can hold.
    TRect VisibleClientArea() const;
    // The control's current picture as a new 24-bit bitmap; the caller owns it.
    TBitmap* GrabImage();

    // The private widget, for the platform layer only.
    QWidget* GetWidget() const { return widget_; }
    // The form this control sits on (itself for a form), or null.
    TCustomForm* GetParentForm() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnResize;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Runs a click as the user's would.
    virtual void Click();

protected:
    friend class TWinControl;
    friend class TScrollingWinControl;
    friend class TCustomForm;
    friend class TControlWidget;

    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Resize();
    // Notifications after a property changed.
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void TextChanged();
    virtual void EnabledChanged();
    // Paints the widget: the Qt paint event hands its painter here.
    virtual void WidgetPaint(QPainter& painter, const TRect& dirty);
    // Called when the widget was resized by the window system (top-level forms).
    virtual void WidgetResized(int w, int h);
    // Places the widget from the bounds (parents may shift it).
    virtual void UpdateWidgetGeometry();
    void UpdateWidgetVisibility();
    void ApplyCursor();
    // Parent's colour and font reached this control.
    void ParentColorChanged();
    void ParentFontChanged();
    // Whether a left click counts (press and release inside).
    bool clickPending_ = false;
    // A mouse button went down on the control and has not come up yet.
    bool pressCaptured_ = false;
    void SetWidget(QWidget* w);
    void Loaded() override;
    // Sizes a control that adapts itself to its content (labels with AutoSize).
    virtual void AdjustSize() {}
    // Takes the properties of the linked action; with checkDefaults only where the control still
    // has its default value.
    virtual void ActionChange(TBasicAction* sender, bool checkDefaults);
    // Makes the link SetAction uses; a control with more linked properties returns its own kind.
    virtual TControlActionLink* CreateActionLink();

    TWinControl* parent_ = nullptr;
    QWidget* widget_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = AnchorsDefault;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    bool parentFont_ = true;
    bool settingParentFont_ = false;
    AnsiString text_;
    AnsiString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TCursor cursor_ = crDefault;
    TControlStyle controlStyle_ = csDoubleClicks;
    TPopupMenu* popupMenu_ = nullptr;
    TControlActionLink* actionLink_ = nullptr; // owned
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TSizeConstraints> constraints_;
    std::map<UINT, std::function<void(TMessage&)>> messageHandlers_;
    int anchorRight_ = 0, anchorBottom_ = 0; // distance to the parent's right and bottom edges
    bool paintFailureReported_ = false;      // cleared when Paint runs through
    // A repaint was asked for while the control's own Paint ran (a handler that changed its
    // geometry): it is served by one more paint after the current one, never by a nested one.
    bool repaintAsked_ = false;

    void Notification(TComponent* component, bool removing) override;
};

// A control that can hold children, take the keyboard focus and has a window handle.
class TWinControl : public TControl {
    VCL_DECLARE_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* GetControl(int index) const { return controls_.at(static_cast<std::size_t>(index)); }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    bool ContainsControl(const TControl* c) const;

    // The window handle: created with the control, valid until it is destroyed.
    HWND GetHandle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }

    bool GetTabStop() const { return tabStop_; }
    void SetTabStop(bool v);
    int GetTabOrder() const;
    void SetTabOrder(int v);
    virtual bool CanFocus() const;
    virtual void SetFocus();
    bool Focused() const;
    bool GetDoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v);

    // Lays out aligned children again.
    void Realign();
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    void DefaultHandler(TMessage& msg) override;
    // The widget the children's widgets are placed in.
    virtual QWidget* ClientWidget() const { return widget_; }
    // Area that aligned children share.
    virtual TRect AlignRect() const;
    // A child's bounds changed (scrolling controls recompute their range).
    virtual void ControlBoundsChanged(TControl*) {}

    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    friend class TControl;
    friend class TControlWidget;
    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void DoEnter();
    virtual void DoExit();
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    void Resize() override;
    virtual void AlignControls(TRect& rect);
    void ColorChanged() override;
    void FontChanged() override;
    void EnabledChanged() override;
    // Re-applies the children's widget placement and visibility (parent geometry changed).
    void UpdateChildren();
    void Loaded() override;
    void AllocateHandle();
    // Puts a child's widget at its place in the stack of the children's widgets.
    void StackChild(TControl* c);

    std::vector<TControl*> controls_;
    HWND handle_ = nullptr;
    std::vector<TWinControl*> tabList_; // windowed children in tab order
    void ApplyTabOrder();
    // Puts the children read from a description in the tab orders it gave them.
    void FixupTabList();
    int readTabOrder_ = -1; // the tab order a description gave, until the parent has been read
    bool tabStop_ = false;
    bool doubleBuffered_ = false;
    int borderWidth_ = 0;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    int oldWidth_ = -1, oldHeight_ = -1;
};

// A windowed control that paints itself through Canvas. It keeps a backing bitmap of the part of
// its client area that can be seen (inside every parent's client area), the canvas's origin moved
// so that client coordinates hold: Paint draws into it; the screen shows the bitmap. Drawing
// through Canvas outside Paint lands in the same bitmap and schedules a screen update.
class TCustomControl : public TWinControl {
    VCL_DECLARE_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;
    TCanvas* GetCanvas();
    void Invalidate() override;
    // Marks only an area for repainting: the next paint runs Paint clipped to every area marked
    // since the last one (unless the whole control is marked). The region stays the caller's.
    void InvalidateRect(const TRect& rect);
    void InvalidateRgn(HRGN region);
    // Paints into the backing bitmap now (even before the window is first exposed). Asked for
    // inside Paint, a repaint or invalidation runs Paint once more when the current one is done;
    // asked for in that second run, it is dropped.
    void Repaint() override;

protected:
    virtual void Paint() {}
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    void PrepareBacking();
    void PaintBacking();
    // One run of Paint into the backing, clipped to the area (client coordinates) unless null.
    void PaintBackingOnce(HRGN area);
    // The client area the backing covers (client coordinates).
    TRect BackingArea() const;

    std::unique_ptr<TBitmap> backing_;
    TPoint backingOrigin_; // client position of the backing's top-left pixel
    bool dirty_ = true;
    bool inPaint_ = false;
    HRGN pendingArea_ = nullptr; // areas marked while the whole control is not
};

// Fits a control's own picture to the shown part of its client area (BackingArea or
// VisibleClientArea): a fresh 24-bit bitmap when the size differs, the old one kept if the fresh
// one cannot be made (the error is thrown); its canvas origin moved so that client coordinates
// hold. Returns whether the bitmap is fresh.
bool FitShownPicture(std::unique_ptr<TBitmap>& picture, const TRect& area);

// A control without a window handle that paints itself through Canvas during paint events;
// where it paints nothing its parent shows through.
class TGraphicControl : public TControl {
    VCL_DECLARE_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;
    // Valid inside Paint; outside it draws into a scratch bitmap and schedules a paint event, so
    // a Paint called directly still reaches the screen.
    TCanvas* GetCanvas();
    // Asked for inside Paint, both schedule one paint event after the current one; asked for in
    // that paint, they are dropped.
    void Invalidate() override;
    void Repaint() override;

protected:
    virtual void Paint() {}
    void WidgetPaint(QPainter& painter, const TRect& dirty) override;
    std::unique_ptr<TCanvas> canvas_;
    std::unique_ptr<TBitmap> scratch_;
    bool inPaint_ = false;
    bool followUp_ = false; // the next paint is the one a paint asked for
};

namespace Vcl {
// Shift state from the MK_ flags of a mouse message.
TShiftState ShiftFromMouseFlags(WPARAM flags);
// Shift state of the keyboard now.
TShiftState KeyboardShiftState();
// The control under a screen point: the deepest visible one of the showing forms (disabled ones
// too when allowDisabled), or null.
TControl* FindControlAtPos(const TPoint& screen, bool allowDisabled);
// Registers the published properties that most visible controls share on a class table.
template <class T> void PublishControlProps(TClassBuilder<T>& b);
// The same plus what windowed controls add (tab order, focus and key events).
template <class T> void PublishWinControlProps(TClassBuilder<T>& b);
} // namespace Vcl

template <class T> void Vcl::PublishControlProps(TClassBuilder<T>& b) {
    b.Int("Left", &T::GetLeft, &T::SetLeft)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Int("Top", &T::GetTop, &T::SetTop)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Int("Width", &T::GetWidth, &T::SetWidth)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Int("Height", &T::GetHeight, &T::SetHeight)
        .Range(-CoordinateLimit, CoordinateLimit)
        .Enum("Align", &T::GetAlign, &T::SetAlign,
              {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, alNone)
        .Set("Anchors", &T::GetAnchors, &T::SetAnchors, {"akLeft", "akTop", "akRight", "akBottom"},
             AnchorsDefault)
        .Object("Constraints", &T::GetConstraints)
        .Bool("Visible", &T::GetVisible, &T::SetVisible, true)
        .Bool("Enabled", &T::GetEnabled, &T::SetEnabled, true)
        .Color("Color", &T::GetColor, &T::SetColor)
        .Bool("ParentColor", &T::GetParentColor, &T::SetParentColor)
        .Object("Font", &T::GetFont)
        .StoredWhole([](const T* c) { return !c->GetParentFont(); })
        .Bool("ParentFont", &T::GetParentFont, &T::SetParentFont, true)
        .String("Hint", &T::GetHint, &T::SetHint, AnsiString())
        .Bool("ShowHint", &T::GetShowHint, &T::SetShowHint, false)
        .Bool("ParentShowHint", &T::GetParentShowHint, &T::SetParentShowHint, true)
        .Enum("Cursor", &T::GetCursor, &T::SetCursor, CursorNames(), crDefault)
        .template Component<TPopupMenu>("PopupMenu", &T::GetPopupMenu, &T::SetPopupMenu)
        .template Component<TBasicAction>("Action", &T::GetAction, &T::SetAction)
        .Int("Tag", &T::GetTag, &T::SetTag, 0)
        .Event("OnClick", &T::OnClick)
        .Event("OnDblClick", &T::OnDblClick)
        .Event("OnMouseDown", &T::OnMouseDown)
        .Event("OnMouseMove", &T::OnMouseMove)
        .Event("OnMouseUp", &T::OnMouseUp)
        .Event("OnMouseEnter", &T::OnMouseEnter)
        .Event("OnMouseLeave", &T::OnMouseLeave)
        .Event("OnResize", &T::OnResize);
}

template <class T> void Vcl::PublishWinControlProps(TClassBuilder<T>& b) {
    PublishControlProps(b);
    b.Bool("TabStop", &T::GetTabStop, &T::SetTabStop)
        .Int("TabOrder", &T::GetTabOrder, &T::SetTabOrder)
        .Bool("DoubleBuffered", &T::GetDoubleBuffered, &T::SetDoubleBuffered, false)
        .Event("OnEnter", &T::OnEnter)
        .Event("OnExit", &T::OnExit)
        .Event("OnKeyDown", &T::OnKeyDown)
        .Event("OnKeyPress", &T::OnKeyPress)
        .Event("OnKeyUp", &T::OnKeyUp);
}
