// Menus: TMenuItem trees, the form's main menu (a menu bar in the form's window) and popup menus.
// Items and menus live on the user-interface thread. An item frees its sub-items.
#pragma once

#include "vcl/Classes.h"

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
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
    void SetImageIndex(int v) { imageIndex_ = v; }
    bool IsLine() const { return caption_ == "-"; }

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

    // The Qt action that stands for the item in its parent (platform use).
    QAction* QtAction();
    // Rebuilds the Qt menus of the item and its sub-items.
    void RebuildQt();

private:
    friend class TMenu;
    void ApplyToAction();
    void StructureChanged();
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

protected:
    friend class TMenuItem;
    // The item tree changed: rebuild the Qt side.
    virtual void Rebuild() {}
    TMenuItem* items_;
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
    // Fires OnPopup, then shows the menu with its corner at the screen point (x, y).
    virtual void Popup(int x, int y);
    // Closes the menu if it is open.
    void CloseMenu();
    bool IsOpen() const;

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
