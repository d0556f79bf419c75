// Test hooks of the controls: the paint state of a control's widget, the invalidation observer and
// mouse input.
#include "testing/ControlsTesting.h"

#include "testing/Probes.h"
#include "vcl/ControlsQt.h"

#include <QGuiApplication>
#include <QWindow>

#include <utility>

// The toolkit's own entry for mouse input from the window system (it sits in the GUI library).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace {
ControlsTesting::TInvalidateHook& InvalidateHook() {
    static ControlsTesting::TInvalidateHook hook;
    return hook;
}
} // namespace

void TestProbes::ControlInvalidated(TControl* control, HRGN area) {
    if (InvalidateHook()) InvalidateHook()(control, area);
}

namespace ControlsTesting {

bool PaintingActive(const TControl* control) {
    const auto* w = control ? dynamic_cast<const TControlWidget*>(control->GetWidget()) : nullptr;
    return w && w->Painting();
}

void SetInvalidateHook(TInvalidateHook hook) {
    InvalidateHook() = std::move(hook);
}

void MouseInput(const TPoint& screen, TMouseButton button, bool down, int timestampMs) {
    static Qt::MouseButtons held;
    const QPoint global(screen.x, screen.y);
    const Qt::MouseButton b = button == mbRight    ? Qt::RightButton
                              : button == mbMiddle ? Qt::MiddleButton
                                                   : Qt::LeftButton;
    // A release where no window is left still lets go of the button.
    if (down)
        held |= b;
    else
        held &= ~b;
    QWindow* window = QGuiApplication::topLevelAt(global);
    if (!window) return;
    qt_handleMouseEvent(window, window->mapFromGlobal(QPointF(global)), QPointF(global), held, b,
                        down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                        QGuiApplication::keyboardModifiers(), timestampMs);
}

} // namespace ControlsTesting
