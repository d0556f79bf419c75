// Test hooks of the edit boxes: typed text, key text, input method commits and the parts of a long
// text.
#include "testing/EditTesting.h"

#include "user/UserQt.h"
#include "vcl/ControlsQt.h"
#include "vcl/LineText.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <algorithm>

using Vcl::ToQString;

namespace {
// The line edit of an edit box's window, or null.
QLineEdit* LineEditOf(HWND window) {
    // An edit box's widget forwards focus to its line edit; qobject_cast gives null when the focus
    // proxy is missing or is not a QLineEdit.
    QWidget* widget = WidgetFromHandle(window);
    return widget ? qobject_cast<QLineEdit*>(widget->focusProxy()) : nullptr;
}
} // namespace

// A span of zero or less restores both defaults; otherwise room is clamped to 1..span/2, so span
// 100 with room 80 keeps 50 and room 0 becomes 1. The text is then placed again with its current
// whole text, anchor and caret.
void TLineText::SetSpan(qsizetype span, qsizetype room) {
    span_ = span > 0 ? span : DefaultSpan;
    room_ = span > 0 ? std::clamp<qsizetype>(room, 1, span_ / 2) : DefaultRoom;
    Place(Whole(), Anchor(), Caret());
}

BOOL EditTesting::SendTypedText(HWND window, const AnsiString& text) {
    // QPointer turns null if handling an event destroys the widget, so the checks below stop
    // instead of using a freed widget.
    QPointer<QWidget> widget = WidgetFromHandle(window);
    if (!widget) return FALSE;
    const QString all = ToQString(text);
    // There is one press/release pair per code point, so a character outside the basic plane goes
    // as a single event carrying two UTF-16 units.
    for (const char32_t c : all.toUcs4()) {
        if (!widget) break;
        // The target is looked up again for each character because the widget's focus proxy may
        // have changed meanwhile.
        QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget.data();
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
        QCoreApplication::sendEvent(target, &press);
        if (!widget) break;
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
        QCoreApplication::sendEvent(target, &release);
    }
    return TRUE;
}

BOOL EditTesting::SendKeyText(HWND window, const AnsiString& text) {
    QPointer<QWidget> widget = WidgetFromHandle(window);
    if (!widget) return FALSE;
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget.data();
    const QString all = ToQString(text);
    // Unlike SendTypedText, the whole text rides on a single press and release.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, all);
    QCoreApplication::sendEvent(target, &press);
    if (!widget) return TRUE;
    target = widget->focusProxy() ? widget->focusProxy() : widget.data();
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, all);
    QCoreApplication::sendEvent(target, &release);
    return TRUE;
}

BOOL EditTesting::SendInputMethodCommit(HWND window, const AnsiString& text) {
    return SendInputMethodCommit(window, text, 0, 0);
}

BOOL EditTesting::SendInputMethodCommit(HWND window, const AnsiString& text, int from, int length) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget) return FALSE;
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    // The event counts UTF-16 units from the caret.
    int start = 0, units = 0;
    // The conversion only runs for a line edit with a non-empty range; otherwise from and length
    // are passed on as UTF-16 units unchanged.
    if (auto* line = qobject_cast<QLineEdit*>(target); line && (from != 0 || length != 0)) {
        // Counted as the line edit counts them: from the caret once the selection is gone, over the
        // whole text where the line edit holds a part of it.
        const auto* whole = static_cast<const TLineText*>(line->property(TLineText::Property).value<void*>());
        const QString t = whole ? whole->Whole() : line->text();
        const qsizetype first = whole                     ? whole->SelStart()
                                : line->hasSelectedText() ? line->selectionStart()
                                                          : line->cursorPosition();
        const qsizetype last = whole ? whole->SelEnd() : first + line->selectedText().size();
        // Walks code points back from the selection start for a negative count, or forward from
        // the selection end otherwise, taking surrogate pairs as two units. With text "a😀b" and
        // the caret at 1, a count of 1 gives 2 and a count of -1 gives -1.
        auto unitAt = [&](int chars) {
            qsizetype at = chars < 0 ? first : last;
            const qsizetype edge = at;
            for (; chars > 0 && at < t.size(); --chars)
                at += (t.at(at).isHighSurrogate() && at + 1 < t.size()) ? 2 : 1;
            for (; chars < 0 && at > 0; ++chars)
                at -= (t.at(at - 1).isLowSurrogate() && at > 1) ? 2 : 1;
            return static_cast<int>(at - edge + chars); // beyond the text: as far as asked
        };
        start = unitAt(from);
        // A negative length counts as zero.
        units = unitAt(from + std::max(0, length)) - start;
    } else {
        start = from;
        units = length;
    }
    QInputMethodEvent event;
    event.setCommitString(ToQString(text), start, units);
    QCoreApplication::sendEvent(target, &event);
    return TRUE;
}

BOOL EditTesting::SendKey(HWND window, WORD virtualKey, TShiftState shift) {
    QPointer<QWidget> widget = WidgetFromHandle(window);
    if (!widget) return FALSE;
    Qt::KeyboardModifiers mods;
    if (shift.Contains(ssShift)) mods |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl)) mods |= Qt::ControlModifier;
    if (shift.Contains(ssAlt)) mods |= Qt::AltModifier;
    const int key = QtKeyFromVirtualKey(virtualKey);
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget.data();
    QKeyEvent press(QEvent::KeyPress, key, mods, QString());
    QCoreApplication::sendEvent(target, &press);
    // The release is only sent if the widget outlived the press.
    if (!widget) return TRUE;
    target = widget->focusProxy() ? widget->focusProxy() : widget.data();
    QKeyEvent release(QEvent::KeyRelease, key, mods, QString());
    QCoreApplication::sendEvent(target, &release);
    return TRUE;
}

int EditTesting::LaidOutLength(HWND window) {
    const QLineEdit* line = LineEditOf(window);
    // This is the length of the text the line edit itself holds, which may be only a part of the
    // whole; it is -1 when the window has no line edit.
    return line ? static_cast<int>(line->text().size()) : -1;
}

BOOL EditTesting::SetLaidOutSpan(HWND window, int span, int room) {
    const QLineEdit* line = LineEditOf(window);
    // The property is null when the line edit holds no TLineText, and the call then fails with
    // FALSE.
    auto* text = line ? static_cast<TLineText*>(line->property(TLineText::Property).value<void*>()) : nullptr;
    if (!text) return FALSE;
    text->SetSpan(span, room);
    return TRUE;
}
