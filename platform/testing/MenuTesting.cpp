// Test hooks of menus: the bar's and its titles' rectangles, the toolkit menus' entries, the menu
// window hook.
#include "testing/MenuTesting.h"

#include "testing/Probes.h"
#include "vcl/ControlsQt.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRect>
#include <QWidget>

#include <utility>

namespace {

// Turns the toolkit's width and height into exclusive right and bottom edges, e.g. a QRect at (10,
// 20) sized 30 by 40 gives TRect(10, 20, 40, 60).
TRect FromQRect(const QRect& g) {
    return TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
}

// One hook for the whole process, made on first use and shared by SetMenuWindowHook and
// MenuWindowShown.
MenuTesting::TMenuWindowHook& WindowHook() {
    static MenuTesting::TMenuWindowHook hook;
    return hook;
}

// Walks the holder's actions in order, putting a comma between entries and recursing into each
// action's submenu, whose entries go in brackets right after its text.
AnsiString Entries(const QWidget* holder) {
    AnsiString out;
    for (QAction* a : holder->actions()) {
        if (!out.empty()) out += ",";
        out += Vcl::FromQString(a->text());
        if (a->menu()) out += "[" + Entries(a->menu()) + "]";
    }
    return out;
}

} // namespace

void TestProbes::MenuWindowShown(HWND window) {
    // Calling a copy keeps the callable alive even if the call replaces the stored hook.
    const MenuTesting::TMenuWindowHook hook = WindowHook(); // the hook may replace itself
    if (hook) hook(window);
}

namespace MenuTesting {

TRect BarRect(const TMainMenu* menu) {
    const QMenuBar* bar = menu ? menu->MenuBarWidget() : nullptr;
    if (!bar || !bar->parentWidget()) return TRect();
    return FromQRect(bar->geometry());
}

TRect ItemRect(const TMainMenu* menu, int index) {
    const QMenuBar* bar = menu ? menu->MenuBarWidget() : nullptr;
    // A null menu never gets here because bar is null then; the index is checked before GetItem.
    if (!bar || index < 0 || index >= menu->GetItems()->Count()) return TRect();
    TMenuItem* item = menu->GetItems()->GetItem(index);
    if (!item->GetVisible()) return TRect();
    const QRect g = bar->actionGeometry(item->QtAction());
    // Titles that do not fit are kept out of the bar (they are reached through the overflow).
    if (g.isEmpty() || !bar->rect().contains(g)) return TRect();
    // The overflow button is found by its object name. A title whose right edge reaches the
    // button's left edge would be drawn under it, so it counts as not shown.
    const auto* more = bar->findChild<const QWidget*>("qt_menubar_ext_button");
    if (more && more->isVisible() && g.right() >= more->geometry().left()) return TRect();
    return FromQRect(g);
}

AnsiString ToolkitEntries(const TMenu* menu) {
    const QWidget* holder = menu ? menu->QtWidget() : nullptr;
    return holder ? Entries(holder) : AnsiString();
}

// Builds the same comma and bracket form as Entries from captions; item must not be null.
AnsiString ItemEntries(const TMenuItem* item) {
    AnsiString out;
    for (int i = 0; i < item->Count(); ++i) {
        const TMenuItem* child = item->GetItem(i);
        if (i > 0) out += ",";
        out += child->GetCaption();
        if (child->Count() > 0) out += "[" + ItemEntries(child) + "]";
    }
    return out;
}

bool EntryShown(const TPopupMenu* menu, TMenuItem* item) {
    const auto* m = qobject_cast<const QMenu*>(menu ? menu->QtWidget() : nullptr);
    // A hidden menu, an action that belongs to another menu, or an action the menu gives an empty
    // geometry all count as not shown.
    return m && item && m->isVisible() && m->actions().contains(item->QtAction()) &&
           !m->actionGeometry(item->QtAction()).isEmpty();
}

TMenuWindowHook SetMenuWindowHook(TMenuWindowHook hook) {
    // The previous hook is moved out before the new one goes in, so the caller can put it back
    // later.
    TMenuWindowHook old = std::move(WindowHook());
    WindowHook() = std::move(hook);
    return old;
}

} // namespace MenuTesting
