// Test hooks of the menu bar: the bar's and its titles' rectangles.
#include "testing/MenuTesting.h"

#include <QMenuBar>
#include <QRect>
#include <QWidget>

namespace {

TRect FromQRect(const QRect& g) {
    return TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

} // namespace

namespace MenuTesting {

TRect BarRect(const TMainMenu* menu) {
    const QMenuBar* bar = menu ? menu->MenuBarWidget() : nullptr;
    if (!bar || !bar->parentWidget()) return TRect();
    return FromQRect(bar->geometry());
}

TRect ItemRect(const TMainMenu* menu, int index) {
    const QMenuBar* bar = menu ? menu->MenuBarWidget() : nullptr;
    if (!bar || index < 0 || index >= menu->GetItems()->Count()) return TRect();
    TMenuItem* item = menu->GetItems()->GetItem(index);
    if (!item->GetVisible()) return TRect();
    const QRect g = bar->actionGeometry(item->QtAction());
    // Titles that do not fit are kept out of the bar (they are reached through the overflow).
    if (g.isEmpty() || !bar->rect().contains(g)) return TRect();
    const auto* more = bar->findChild<const QWidget*>("qt_menubar_ext_button");
    if (more && more->isVisible() && g.right() >= more->geometry().left()) return TRect();
    return FromQRect(g);
}

} // namespace MenuTesting
