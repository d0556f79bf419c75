// Menus: menu items over Qt actions, the main menu's menu bar and popup menus.
#include "vcl/Menus.h"

#include "user/User.h"
#include "vcl/MenuWindow.h"
#include "user/UserQt.h"
#include "vcl/ControlsQt.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <iterator>

// Only the low byte of the key is kept, and each modifier becomes its own flag bit; for example
// key 0x41 with Ctrl held gives 0x41 | scCtrl.
TShortCut ShortCut(WORD key, TShiftState shift) {
    TShortCut s = static_cast<TShortCut>(key & 0xFF);
    if (shift.Contains(ssShift)) s |= scShift;
    if (shift.Contains(ssCtrl)) s |= scCtrl;
    if (shift.Contains(ssAlt)) s |= scAlt;
    return s;
}

// The low byte goes through QtKeyFromVirtualKey; a result of 0 gives an empty sequence, which
// callers treat as no shortcut.
static QKeySequence ToKeySequence(TShortCut s) {
    int key = QtKeyFromVirtualKey(static_cast<WORD>(s & 0xFF));
    if (!key) return QKeySequence();
    int mods = 0;
    if (s & scShift) mods |= Qt::SHIFT;
    if (s & scCtrl) mods |= Qt::CTRL;
    if (s & scAlt) mods |= Qt::ALT;
    return QKeySequence(key | mods);
}

// The modifiers are stripped before conversion so the Qt text names only the key; the prefix is
// always built as Shift, Ctrl, Alt, so Ctrl+Shift yields "Shift+Ctrl+" plus the key. An unmappable
// key gives an empty string even when modifiers are set.
AnsiString ShortCutToText(TShortCut shortCut) {
    const QKeySequence key = ToKeySequence(static_cast<TShortCut>(shortCut & 0xFF));
    if (key.isEmpty()) return AnsiString();
    AnsiString text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + Vcl::FromQString(key.toString(QKeySequence::PortableText));
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

VCL_REGISTER_CLASS(TMenuItem) {
    // Each entry binds a property name to its getter, setter and default; Bitmap has a getter
    // only, and that getter creates the bitmap on first use.
    b.Bool("AutoCheck", &TMenuItem::GetAutoCheck, &TMenuItem::SetAutoCheck, false)
        .String("Caption", &TMenuItem::GetCaption, &TMenuItem::SetCaption, AnsiString())
        .Bool("Checked", &TMenuItem::GetChecked, &TMenuItem::SetChecked, false)
        .Bool("Default", &TMenuItem::GetDefault, &TMenuItem::SetDefault, false)
        .Bool("Enabled", &TMenuItem::GetEnabled, &TMenuItem::SetEnabled, true)
        .Int("GroupIndex", &TMenuItem::GetGroupIndex, &TMenuItem::SetGroupIndex, 0)
        .String("Hint", &TMenuItem::GetHint, &TMenuItem::SetHint, AnsiString())
        .Object("Bitmap", &TMenuItem::GetBitmap)
        .Enum("Break", &TMenuItem::GetBreak, &TMenuItem::SetBreak, {"mbNone", "mbBreak", "mbBarBreak"},
              mbNone)
        .Int("ImageIndex", &TMenuItem::GetImageIndex, &TMenuItem::SetImageIndex, -1)
        .Bool("RadioItem", &TMenuItem::GetRadioItem, &TMenuItem::SetRadioItem, false)
        .Int("ShortCut", &TMenuItem::GetShortCut, &TMenuItem::SetShortCut, 0)
        .Bool("Visible", &TMenuItem::GetVisible, &TMenuItem::SetVisible, true)
        .Int("Tag", &TMenuItem::GetTag, &TMenuItem::SetTag, 0)
        .Event("OnClick", &TMenuItem::OnClick)
        .Event("OnMeasureItem", &TMenuItem::OnMeasureItem)
        .Event("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem);
}

namespace {
// Ids start at 1 and count up; on wraparound 0 is skipped and the count restarts at 1, so after
// 65535 items ids can repeat and FindCommand returns the first match.
WORD NextCommand() {
    static WORD next = 0;
    if (++next == 0) next = 1;
    return next;
}
} // namespace

// Qt flips a checkable action's check state itself when it triggers, so after Click (which may
// change Checked through AutoCheck) ApplyToAction puts the action back in line with checked_.
TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) {
    action_ = new QAction();
    QObject::connect(action_, &QAction::triggered, [this] {
        Click();
        ApplyToAction();
    });
}

// Each child's destructor calls Remove on this item, which erases it from items_, so this loop
// ends. The item then leaves its parent while its submenu and action still exist, because
// QtRemoved needs QtAction.
TMenuItem::~TMenuItem() {
    while (!items_.empty())
        delete items_.back();
    if (parent_) parent_->Remove(this);
    delete submenu_;
    delete action_;
}

// In the shown code only TMenu's root item gets menu_, so an item whose chain does not reach a
// menu's root yields that root's menu_ instead.
TMenu* TMenuItem::GetMenu() const {
    const TMenuItem* i = this;
    while (i->parent_)
        i = i->parent_;
    return i->menu_;
}

// A branch item's state goes on its submenu's menuAction, the action shown in the outer widget. An
// item is checkable only while checked, so an unchecked item shows no check box, and submenu
// actions get no shortcut.
void TMenuItem::ApplyToAction() {
    QAction* a = submenu_ ? submenu_->menuAction() : action_;
    a->setText(Vcl::ToQString(caption_));
    a->setSeparator(IsLine());
    a->setEnabled(enabled_);
    a->setVisible(visible_);
    a->setStatusTip(Vcl::ToQString(hint_));
    a->setCheckable(checked_);
    a->setChecked(checked_);
    QFont f = a->font();
    f.setBold(default_);
    a->setFont(f);
    if (!submenu_) a->setShortcut(ToKeySequence(shortCut_));
}

// The answer changes when a submenu is made or dropped, so callers must ask again after a
// structure change.
QAction* TMenuItem::QtAction() {
    return submenu_ ? submenu_->menuAction() : action_;
}

// Recursively makes the Qt tree match items_: a submenu appears when children exist, is refilled
// in order, and is deleted when none are left.
void TMenuItem::RebuildQt() {
    if (!items_.empty() && !submenu_) submenu_ = new QMenu();
    if (submenu_) {
        submenu_->clear();
        for (TMenuItem* child : items_) {
            child->RebuildQt();
            submenu_->addAction(child->QtAction());
        }
        if (items_.empty()) {
            delete submenu_;
            submenu_ = nullptr;
        }
    }
    ApplyToAction();
}

// With make false this only queries and never creates a submenu. With make true the new submenu's
// action takes action_'s place in the parent's holder, keeping the item's position.
QWidget* TMenuItem::QtHolder(bool make) {
    if (!parent_) return menu_ ? menu_->QtWidget() : nullptr;
    if (!submenu_ && make) {
        submenu_ = new QMenu();
        if (QWidget* outer = parent_->QtHolder(false)) {
            outer->insertAction(action_, submenu_->menuAction());
            outer->removeAction(action_);
        }
        ApplyToAction();
    }
    return submenu_;
}

// Skipped when the item is not under a menu; that menu's Rebuild builds it later. The new action
// goes before the next sibling's action, or at the end when it is last; inserting at 1 among three
// items places it before items_[2].
void TMenuItem::QtInserted(int index) {
    if (!GetMenu()) return;
    QWidget* holder = QtHolder(true);
    if (!holder) return;
    TMenuItem* item = items_[static_cast<std::size_t>(index)];
    item->RebuildQt();
    const auto next = static_cast<std::size_t>(index) + 1;
    holder->insertAction(next < items_.size() ? items_[next]->QtAction() : nullptr, item->QtAction());
}

// Runs after the item is erased from items_, so items_.empty() means the last child just left.
void TMenuItem::QtRemoved(TMenuItem* item) {
    QWidget* holder = QtHolder(false);
    if (!holder) return;
    holder->removeAction(item->QtAction());
    if (items_.empty() && parent_) {
        // No sub-items left: the item's own action stands for it again.
        if (QWidget* outer = parent_->QtHolder(false)) outer->insertAction(submenu_->menuAction(), action_);
        delete submenu_;
        submenu_ = nullptr;
        ApplyToAction();
    }
}

// The sender is the item, not the menu, so TMenu::MenuChanged does not rebuild; TPopupMenu still
// passes rebuild on to open menu windows.
void TMenuItem::StructureChanged(TMenuItem* item) {
    if (TMenu* m = GetMenu()) m->MenuChanged(item, nullptr, true);
}

// rebuild is false here, so open menu windows only repaint.
void TMenuItem::PropertyChanged() {
    ApplyToAction();
    if (TMenu* m = GetMenu()) m->MenuChanged(this, this, false);
}

// An equal value returns early, so nothing is notified; the other setters follow the same pattern.
void TMenuItem::SetCaption(const AnsiString& s) {
    if (s == caption_) return;
    caption_ = s;
    PropertyChanged();
}

void TMenuItem::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    PropertyChanged();
}

// The bitmap's OnChange is tied to PropertyChanged, so editing the image refreshes open windows.
TBitmap* TMenuItem::GetBitmap() {
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        bitmap_->OnChange = [this](TObject*) { PropertyChanged(); };
    }
    return bitmap_.get();
}

void TMenuItem::SetBreak(TMenuBreak v) {
    if (v == break_) return;
    break_ = v;
    PropertyChanged();
}

// Images come from the owning menu; an item not under a menu has none.
TCustomImageList* TMenuItem::GetImageList() const {
    const TMenu* m = GetMenu();
    return m ? m->GetImages() : nullptr;
}

// width and height are in and out values; without a handler they stay as the caller set them.
void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
    if (OnMeasureItem) OnMeasureItem(this, canvas, width, height);
}

// A draw handler replaces the plain drawing entirely; topLevel reaches only the plain drawing.
void TMenuItem::AdvancedDrawItem(TCanvas* canvas, const TRect& rect, TOwnerDrawState state, bool topLevel) {
    if (OnAdvancedDrawItem) {
        OnAdvancedDrawItem(this, canvas, rect, state);
        return;
    }
    Vcl::DrawPlainMenuItem(this, canvas, rect, state, topLevel);
}

// Searches the item itself first, then each child's subtree in order.
TMenuItem* TMenuItem::FindCommand(WORD command) {
    if (command_ == command) return this;
    for (TMenuItem* child : items_)
        if (TMenuItem* found = child->FindCommand(command)) return found;
    return nullptr;
}

// Checking a radio item clears checked radio siblings with the same GroupIndex, each notified on
// its own. Unchecking never checks another. With A checked and B checked next, A is cleared before
// B is notified.
void TMenuItem::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    if (v && radioItem_ && parent_) {
        for (TMenuItem* sibling : parent_->items_) {
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_ &&
                sibling->checked_) {
                sibling->checked_ = false;
                sibling->PropertyChanged();
            }
        }
    }
    PropertyChanged();
}

// checked_ is reset first because SetChecked returns early on an unchanged value; re-checking then
// clears the group's other checked siblings.
void TMenuItem::SetRadioItem(bool v) {
    if (v == radioItem_) return;
    radioItem_ = v;
    if (v && checked_) {
        checked_ = false;
        SetChecked(true);
    }
}

void TMenuItem::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    PropertyChanged();
}

void TMenuItem::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    PropertyChanged();
}

void TMenuItem::SetShortCut(TShortCut v) {
    if (v == shortCut_) return;
    shortCut_ = v;
    PropertyChanged();
}

void TMenuItem::SetDefault(bool v) {
    if (v == default_) return;
    default_ = v;
    PropertyChanged();
}

// Unlike the other setters, Hint neither compares nor notifies the menu; only the action's status
// tip changes.
void TMenuItem::SetHint(const AnsiString& s) {
    hint_ = s;
    ApplyToAction();
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// Rejects an item that already has a parent, and any item that is this one or an ancestor, which
// would form a cycle. The index is clamped: -3 becomes 0, and 99 with two items becomes 2.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) throw EListError("Menu item " + item->GetName() + " is already inserted");
    for (const TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EListError("A menu item cannot hold itself");
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    // A checked radio item entering a new parent clears that parent's checked group siblings.
    if (item->checked_ && item->radioItem_) {
        item->checked_ = false;
        item->SetChecked(true);
    }
    QtInserted(index);
    StructureChanged(item);
}

// The child's destructor removes it from items_ through Remove.
void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError("Menu index out of bounds");
    delete items_[static_cast<std::size_t>(index)];
}

// std::next(it).base() turns the reverse iterator into a forward one on the same element.
void TMenuItem::Remove(TMenuItem* item) {
    // Items are freed from the last one on: look from the end.
    auto it = std::find(items_.rbegin(), items_.rend(), item);
    if (it == items_.rend()) return;
    items_.erase(std::next(it).base());
    item->parent_ = nullptr;
    QtRemoved(item);
    StructureChanged(item);
}

// Same loop as the destructor: each delete shrinks items_ through Remove.
void TMenuItem::Clear() {
    while (!items_.empty())
        delete items_.back();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMenuItem::GetMenuIndex() const {
    return parent_ ? parent_->IndexOf(this) : -1;
}

// A disabled item does nothing. AutoCheck always sets a radio item and toggles any other; OnClick
// runs after that, so the handler sees the new state.
void TMenuItem::Click() {
    if (!enabled_) return;
    if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
    if (OnClick) OnClick(this);
}

// ---------------------------------------------------------------------------------------------
// TMenu

VCL_REGISTER_CLASS(TMenu) {}

// The sender is the menu itself, so TMenu::MenuChanged rebuilds.
void TMenu::SetOwnerDraw(bool v) {
    if (v == ownerDraw_) return;
    ownerDraw_ = v;
    MenuChanged(this, nullptr, true);
}

// The free notification makes Notification clear images_ when the list is destroyed, so
// GetImageList never hands out a freed list.
void TMenu::SetImages(TCustomImageList* list) {
    if (list == images_) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = list;
    if (images_) images_->FreeNotification(this);
    MenuChanged(this, nullptr, true);
}

void TMenu::Notification(TComponent* component, bool removing) {
    TComponent::Notification(component, removing);
    if (removing && component == images_) images_ = nullptr;
}

void TMenu::UpdateItems() {
    MenuChanged(this, nullptr, true);
}

// Rebuilds only for changes the menu reports about itself; item notifications are ignored here.
void TMenu::MenuChanged(TObject* sender, TMenuItem*, bool rebuild) {
    if (rebuild && sender == this) Rebuild();
}

// The root item has no owner component; the menu deletes it in its destructor.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {
    items_->menu_ = this;
}

// menu_ is cleared first, so GetMenu returns nullptr while children are freed and no change notice
// reaches this menu.
TMenu::~TMenu() {
    items_->menu_ = nullptr;
    delete items_;
}

// Each child is checked before its descendants; the root item itself is not.
static TMenuItem* FindShortCut(TMenuItem* item, TShortCut s) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* c = item->GetItem(i);
        if (c->GetShortCut() == s) return c;
        if (TMenuItem* found = FindShortCut(c, s)) return found;
    }
    return nullptr;
}

// A zero shortcut is rejected up front, so items without a shortcut never match.
TMenuItem* TMenu::FindItemByShortCut(TShortCut shortCut) const {
    return shortCut ? FindShortCut(items_, shortCut) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TMainMenu

namespace {
// The bar's titles are measured in the bar's font, glyphs from fallback fonts included; a title
// whose script makes the line taller than the bar (CJK at the menu's size) would otherwise not fit
// the bar's height and go to the overflow with all the others. The title is drawn centred in the
// bar's height, which holds its glyphs.
class TMenuBarStyle : public QProxyStyle {
public:
    // Caps a bar item's height at the bar's inner height; for a 30-pixel bar with an edge of 4,
    // room is 22, so an item measured at 26 becomes 22. room <= 0 leaves the size alone.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type != CT_MenuBarItem || !widget) return s;
        const int edge = pixelMetric(PM_MenuBarPanelWidth, nullptr, widget) +
                         pixelMetric(PM_MenuBarVMargin, nullptr, widget);
        const int room = widget->height() - 2 * edge;
        if (room > 0 && s.height() > room) s.setHeight(room);
        return s;
    }
};
} // namespace

struct TMainMenu::TImpl {
    // QPointer becomes null if the bar is deleted elsewhere, which Rebuild checks.
    QPointer<QMenuBar> bar;
    // Freed after the bar (the bar does not own its style).
    std::unique_ptr<TMenuBarStyle> style;
};

VCL_REGISTER_CLASS(TMainMenu) {
    b.Bool("AutoMerge", &TMainMenu::GetAutoMerge, &TMainMenu::SetAutoMerge, false);
}

// setNativeMenuBar(false) keeps the bar an ordinary widget; it starts hidden.
TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner), impl_(std::make_unique<TImpl>()) {
    impl_->style = std::make_unique<TMenuBarStyle>();
    impl_->bar = new QMenuBar();
    impl_->bar->setStyle(impl_->style.get());
    impl_->bar->setNativeMenuBar(false);
    impl_->bar->hide();
}

TMainMenu::~TMainMenu() {
    // Items go first: their actions leave the bar before it is freed.
    items_->Clear();
    delete impl_->bar.data();
}

QMenuBar* TMainMenu::MenuBarWidget() const {
    return impl_->bar.data();
}

QWidget* TMainMenu::QtWidget() const {
    return impl_ ? impl_->bar.data() : nullptr;
}

// Each top-level item rebuilds its own subtree before its action is added to the emptied bar.
void TMainMenu::Rebuild() {
    if (!impl_ || !impl_->bar) return;
    impl_->bar->clear();
    for (int i = 0; i < items_->Count(); ++i) {
        TMenuItem* item = items_->GetItem(i);
        item->RebuildQt();
        impl_->bar->addAction(item->QtAction());
    }
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

struct TPopupMenu::TImpl {
    QPointer<QMenu> menu;
};

VCL_REGISTER_CLASS(TPopupMenu) {
    b.Enum("Alignment", &TPopupMenu::GetAlignment, &TPopupMenu::SetAlignment,
           {"paLeft", "paRight", "paCenter"}, paLeft)
        .Bool("AutoPopup", &TPopupMenu::GetAutoPopup, &TPopupMenu::SetAutoPopup, true)
        .Component<TCustomImageList>("Images", &TPopupMenu::GetImages, &TPopupMenu::SetImages)
        .Event("OnPopup", &TPopupMenu::OnPopup);
}

// The menu stays known to the popup list from construction until destruction.
TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner), impl_(std::make_unique<TImpl>()) {
    impl_->menu = new QMenu();
    Vcl::RegisterPopupMenu(this, true);
}

// Unregistered first, so the popup list no longer reaches the menu while its items are cleared.
TPopupMenu::~TPopupMenu() {
    Vcl::RegisterPopupMenu(this, false);
    items_->Clear();
    delete impl_->menu.data();
}

// Every change, rebuild or not, also goes to the owner-drawn windows.
void TPopupMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) {
    TMenu::MenuChanged(sender, source, rebuild);
    Vcl::MenuWindowsChanged(this, rebuild);
}

QWidget* TPopupMenu::QtWidget() const {
    return impl_ ? impl_->menu.data() : nullptr;
}

void TPopupMenu::Rebuild() {
    if (!impl_ || !impl_->menu) return;
    impl_->menu->clear();
    for (int i = 0; i < items_->Count(); ++i) {
        TMenuItem* item = items_->GetItem(i);
        item->RebuildQt();
        impl_->menu->addAction(item->QtAction());
    }
}

// OnPopup runs first, so its handler can still change items or OwnerDraw. For the Qt menu,
// alignment shifts the left edge by the size hint: a 120-pixel menu at x = 500 opens at 380 for
// paRight and 440 for paCenter.
void TPopupMenu::Popup(int x, int y) {
    if (OnPopup) OnPopup(this);
    if (ownerDraw_) {
        Vcl::TrackMenuWindow(this, x, y);
        return;
    }
    QMenu* m = impl_->menu.data();
    if (!m || items_->Count() == 0) return;
    QSize size = m->sizeHint();
    int left = x;
    if (alignment_ == paRight)
        left = x - size.width();
    else if (alignment_ == paCenter)
        left = x - size.width() / 2;
    m->popup(QPoint(left, y));
}

// Closes both kinds, whichever is showing.
void TPopupMenu::CloseMenu() {
    Vcl::CloseMenuWindows(this);
    if (impl_->menu) impl_->menu->hide();
}

bool TPopupMenu::IsOpen() const {
    return Vcl::MenuWindowsOpen(this) || (impl_->menu && impl_->menu->isVisible());
}
