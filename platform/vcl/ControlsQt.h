// Private to the class library: the Qt widget behind every control and conversions between the
// library's types and Qt's. Only platform/vcl sources and the test hooks (platform/testing) include
// this header.
#pragma once

#include "vcl/Controls.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

// The widget a control owns. It turns Qt events into messages for the control's WndProc and
// hands paint events to the control; it never outlives its control.
class TControlWidget : public QWidget {
public:
    TControlWidget(TControl* control, QWidget* parent = nullptr);
    TControl* Control() const { return control_; }
    // Cleared by the control's destructor so that late events are ignored.
    void Detach() { control_ = nullptr; }
    // True while a paint event is being handled.
    bool Painting() const { return painting_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool event(QEvent* e) override;

private:
    void Press(QMouseEvent* e, bool dbl);
    void Wheel(QWheelEvent* e);
    TControl* control_;
    bool painting_ = false;
};

namespace Vcl {
// Runs a piece of event handling for a control: an exception that escapes it goes to
// Application's exception handling and the event ends there; the program goes on. The sender
// reported is the application once the control was freed by the work.
void Guarded(TControl* control, const std::function<void()>& work);
// Marks a call into the class library from inside the toolkit's own widget code (a paint event, a
// native widget's signal), which the toolkit goes on with afterwards: a widget freed by a handler
// meanwhile lives on, hidden, until the event loop deletes it (DisposeWidget).
class TWidgetCallScope {
public:
    TWidgetCallScope();
    ~TWidgetCallScope();
    TWidgetCallScope(const TWidgetCallScope&) = delete;
    TWidgetCallScope& operator=(const TWidgetCallScope&) = delete;
};
// Deletes the widget of a control or form being freed; inside a TWidgetCallScope, hides it and
// leaves it to the event loop.
void DisposeWidget(QWidget* widget);
QString ToQString(const AnsiString& s);
AnsiString FromQString(const QString& s);
QColor ToQColor(TColor c);
QFont ToQFont(const TFont* font);
// Strips single '&' accelerator marks ("&&" stays one '&') for display.
AnsiString StripAccelChars(const AnsiString& s);
// Turns a key event into WM_KEYDOWN / WM_CHAR messages for the control; returns true when the
// control swallowed the key (set it to 0).
bool SendKeyMessages(TControl* control, QKeyEvent* e, bool press);
// The control's picture drawn into a painter (used by PaintTo and GrabImage).
void RenderWidget(QWidget* w, QPainter& p, int x, int y);
// Draws text through a canvas with DrawText flags (DT_CALCRECT measures into rect); transparent.
int CanvasDrawText(TCanvas* canvas, const AnsiString& text, TRect& rect, UINT flags);
// A classic 3-D frame of the given width on a canvas; rect shrinks by the width.
void CanvasFrame3D(TCanvas* canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width);
// Draws a classic 3-D frame: raised or lowered, width 1 each edge pair.
void Draw3DFrame(QPainter& p, const QRect& r, bool raised, bool outer);
} // namespace Vcl
