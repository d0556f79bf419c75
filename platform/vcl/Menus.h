// Menus: TMenuItem trees, the form's main menu (a menu bar in the form's window) and popup menus,
// owner-drawn popup menus with their own menu windows, and the popup list that measures items and
// runs the chosen one. Items and menus live on the user-interface thread. An item frees its
// sub-items.
#pragma once

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/ImgList.h"

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TMenu;

// Shortcut: a virtual key code with scShift, scCtrl and scAlt bits.
using TShortCut = WORD;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;
TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+S", "F5" ...
AnsiString ShortCutToText(TShortCut shortCut);

// What an owner-drawn item's draw handler is told about the item (menu items, list rows): a set
// of bits (1 << TOwnerDrawStateItem).
enum TOwnerDrawStateItem {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = unsigned;
constexpr bool InState(TOwnerDrawState state, TOwnerDrawStateItem item) {
    return (state & (1u << item)) != 0;
}

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// mbBreak and mbBarBreak start a new column of a popup menu with the item.
enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
// Measure handler: the canvas holds the screen's menu font; width and height come preset.
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
// Draw handler: paints the item into ARect of the menu window's canvas.
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;

class TMenuItem : public TComponent {
    VCL_DECLARE_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    // "&File" marks the accelerator; "-" makes a separator.
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& s);
    bool GetChecked() const { return checked_; }
    // Checking a radio item unchecks the radio items of its group among its siblings.
    void SetChecked(bool v);
    bool GetRadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    BYTE GetGroupIndex() const { return groupIndex_; }
    void SetGroupIndex(BYTE v) { groupIndex_ = v; }
    bool GetAutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    bool GetEnabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool GetVisible() const { return visible_; }
    void SetVisible(bool v);
    TShortCut GetShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v);
    bool GetDefault() const { return default_; }
    void SetDefault(bool v);
    AnsiString GetHint() const { return hint_; }
    void SetHint(const AnsiString& s);
    int GetImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    bool IsLine() const { return caption_ == "-"; }
    // A picture shown beside the caption; owned by the item, made on first use.
    TBitmap* GetBitmap();
    void SetBitmap(const TBitmap* bitmap) { GetBitmap()->Assign(bitmap); }
    bool HasBitmap() const { return bitmap_ && !bitmap_->GetEmpty(); }
    TMenuBreak GetBreak() const { return break_; }
    void SetBreak(TMenuBreak v);
    // The item's number among all menu items of the program: WM_COMMAND and WM_MEASUREITEM name
    // items by it. Never 0.
    WORD GetCommand() const { return command_; }
    // The image list of the item's menu, or null.
    TCustomImageList* GetImageList() const;
    // Calls OnMeasureItem when assigned.
    virtual void MeasureItem(TCanvas* canvas, int& width, int& height);
    // Calls OnAdvancedDrawItem when assigned; otherwise draws the caption plainly.
    virtual void AdvancedDrawItem(TCanvas* canvas, const TRect& rect, TOwnerDrawState state, bool topLevel);
    // Finds the item of that command among this item and its sub-items, or null.
    TMenuItem* FindCommand(WORD command);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* GetItem(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    TMenuItem* Items(int index) const { return GetItem(index); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Removes and frees the item at index.
    void Delete(int index);
    // Removes without freeing.
    void Remove(TMenuItem* item);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    int GetMenuIndex() const;
    TMenuItem* GetParent() const { return parent_; }
    // The menu component the item belongs to (through its root item), or null.
    TMenu* GetMenu() const;
    // Runs the item as a user's click does: AutoCheck, then OnClick.
    virtual void Click();

    TNotifyEvent OnClick;
    TMenuMeasureItemEvent OnMeasureItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;

    // The Qt action that stands for the item in its parent (platform use).
    QAction* QtAction();
    // Rebuilds the Qt menus of the item and its sub-items.
    void RebuildQt();

private:
    friend class TMenu;
    void ApplyToAction();
    // The Qt widget listing the sub-items' actions: the menu's own for its root item, else the
    // item's submenu, made when make is set (the item's action in its parent becomes the
    // submenu's). Null when there is none.
    QWidget* QtHolder(bool make);
    // Sub-items came or went: a tree inside a menu keeps its Qt menus current one action at a time
    // (a tree outside any menu is built when it goes in).
    void QtInserted(int index);
    void QtRemoved(TMenuItem* item);
    // The item came into or went from this item's sub-items: the menu hears of it.
    void StructureChanged(TMenuItem* item);
    // A property changed: the action follows and the menu hears of it.
    void PropertyChanged();
    AnsiString caption_;
    bool checked_ = false;
    bool radioItem_ = false;
    BYTE groupIndex_ = 0;
    bool autoCheck_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    TShortCut shortCut_ = 0;
    bool default_ = false;
    AnsiString hint_;
    int imageIndex_ = -1;
    TMenuBreak break_ = mbNone;
    WORD command_ = 0;
    std::unique_ptr<TBitmap> bitmap_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on root items only
    QAction* action_ = nullptr;
    QMenu* submenu_ = nullptr;
};

// Base of menus: a root item whose sub-items are the menu's entries.
class TMenu : public TComponent {
    VCL_DECLARE_CLASS(TMenu, TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* GetItems() const { return items_; }
    // Finds an item by its shortcut anywhere in the tree, or null.
    TMenuItem* FindItemByShortCut(TShortCut shortCut) const;
    // Finds an item by its command number anywhere in the tree, or null.
    TMenuItem* FindItem(WORD command) const { return items_->FindCommand(command); }

    // Owner-drawn menus measure and paint every item through the items' handlers.
    bool GetOwnerDraw() const { return ownerDraw_; }
    virtual void SetOwnerDraw(bool v);
    TCustomImageList* GetImages() const { return images_; }
    virtual void SetImages(TCustomImageList* list);
    TBiDiMode GetBiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode v) { biDiMode_ = v; }
    bool IsRightToLeft() const { return biDiMode_ != bdLeftToRight; }
    // Measures every item again (open menu windows lay themselves out anew).
    void UpdateItems();
    // An item changed: source is the item (null for the whole menu); rebuild when items came,
    // went or must be measured again. The sender is the menu for the whole menu, else the item
    // that changed, came or went (sub-items with it).
    virtual void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild);
    // The Qt widget listing the top-level items' actions, or null (platform use).
    virtual QWidget* QtWidget() const { return nullptr; }

protected:
    friend class TMenuItem;
    // The whole menu changed: rebuild the Qt side (items that come or go update it themselves).
    virtual void Rebuild() {}
    void Notification(TComponent* component, bool removing) override;
    TMenuItem* items_;
    bool ownerDraw_ = false;
    TCustomImageList* images_ = nullptr;
    TBiDiMode biDiMode_ = bdLeftToRight;
};

// The menu bar of a form (attached with the form's Menu property).
class TMainMenu : public TMenu {
    VCL_DECLARE_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    bool GetAutoMerge() const { return false; }
    void SetAutoMerge(bool) {}
    // The menu bar widget (platform use).
    QMenuBar* MenuBarWidget() const;
    QWidget* QtWidget() const override;

protected:
    void Rebuild() override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

// A menu shown at a screen point, by a control's right click (AutoPopup) or by Popup.
class TPopupMenu : public TMenu {
    VCL_DECLARE_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    bool GetAutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TPopupAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    TComponent* GetPopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    // Fires OnPopup, then shows the menu with its corner at the screen point (x, y). An owner-drawn
    // menu opens a menu window of its own, placed by Alignment and kept on the screen, and returns
    // when it closes; the chosen item's OnClick runs after that, from the popup list's window.
    virtual void Popup(int x, int y);
    // Closes the menu if it is open.
    void CloseMenu();
    bool IsOpen() const;
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;
    QWidget* QtWidget() const override;

    TNotifyEvent OnPopup;

protected:
    void Rebuild() override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
    TComponent* popupComponent_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The popup list and owner-drawn menu windows

// The window every popup menu's commands go through: WM_COMMAND (wParam: an item's command) runs
// that item's Click; WM_MEASUREITEM (lParam: MEASUREITEMSTRUCT*, CtlType ODT_MENU, itemID the
// command) measures the item on a canvas holding the screen's menu font and returns TRUE. Made on
// first use.
HWND PopupListWindow();

// A menu window of an open owner-drawn popup menu. Items stand in one column from (3, 3) inside a
// 3-pixel frame (an item with Break starts a new column); the window is 6 pixels larger than its
// items. Level 1 is the menu itself, 2 and more its submenus; OpensLeft when a submenu went to
// the left of its parent for want of room.
struct TMenuWindowInfo {
    TPopupMenu* Menu = nullptr;
    TMenuItem* Parent = nullptr; // the item whose sub-items the window shows
    int Level = 0;
    bool OpensLeft = false;
    int Hover = -1;                // index of the highlighted item among ItemRects, -1 none
    std::vector<TMenuItem*> Items; // the visible items shown
    std::vector<TRect> ItemRects;  // their rectangles in window coordinates
};
// False when the window is no open menu window.
bool GetMenuWindowInfo(HWND window, TMenuWindowInfo& info);
// The open menu window of that level (1 the menu itself), or null.
HWND OpenMenuWindow(int level);

// The screen's menu font (the font menu items are measured and drawn in); owned by the layer.
TFont* ScreenMenuFont();

// The layout preset for an owner-drawn item before its measure handler runs: width 0, height the
// menu font's line height + 4.
TSize MenuItemMeasurePreset();
