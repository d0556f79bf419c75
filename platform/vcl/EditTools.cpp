// Helpers for feeding and aligning edit boxes.
#include "vcl/EditTools.h"

#include "user/UserQt.h"
#include "vcl/ControlsQt.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cctype>

// An unknown handle returns FALSE before anything is posted.
BOOL Vcl::PostCharMessage(HWND window, char ch) {
    QWidget* widget = WidgetFromHandle(window);
    if (!widget) return FALSE;
    // An edit's control widget hands its keys to the line edit inside it.
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    const unsigned char u = static_cast<unsigned char>(ch);
    // Printable ASCII 0x20..0x7E gets its upper-case form as the key code, so 'a' (0x61) posts key
    // 0x41 with text "a"; other bytes get key 0 and carry only the text.
    const int key = (u >= 0x20 && u < 0x7F) ? std::toupper(u) : 0;
    const QString text = QString(QChar(static_cast<char16_t>(u)));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    return TRUE;
}

void Vcl::SetEditAlignment(TCustomEdit* edit, TAlignment alignment) {
    if (!edit || !edit->GetWidget()) return;
    // The first QLineEdit under the edit's widget is aligned; an edit without one is left
    // unchanged.
    QLineEdit* line = edit->GetWidget()->findChild<QLineEdit*>();
    if (!line) return;
    Qt::Alignment h = alignment == taRightJustify ? Qt::AlignRight
                      : alignment == taCenter     ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
    line->setAlignment(h | Qt::AlignVCenter);
}
