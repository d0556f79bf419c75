// TAdvPopupMenu: the owner-drawn popup menu in an office look, its style component
// TCustomAdvMenuStyler with the appearance objects, item measuring, the draw dispatch and the
// item painters; the module's start and exit (menu animation off while it is loaded).
//
// Sections: 1 enumerations - 2 appearance objects - 3 style component - 4 the menu - 5 measuring
// and painting routines - 6 module start and exit.
#pragma once

#include "vcl/Controls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class TCustomAdvMenuStyler;
class TAdvPopupMenu;

// ---------------------------------------------------------------------------------------------
// 1. Enumerations (scoped to the unit: other units of the library use the same names)

namespace Advmenus {
enum TGradientDirection { gdVertical, gdHorizontal };
enum TGradientType { gtLeft, gtRight, gtBoth };
enum TBackgroundPosition {
    bpTopLeft,
    bpTopRight,
    bpBottomLeft,
    bpBottomRight,
    bpTopCenter,
    bpBottomCenter,
    bpTiled,
    bpStretched,
    bpCenter,
    bpXY
};
enum TDirection { dDownToUp, dUpToDown };
enum TSideBarVisibleIn { viFirstVisible, viFirstLevel, viAnyLevel };
} // namespace Advmenus

// ---------------------------------------------------------------------------------------------
// 2. Appearance objects. Each belongs to a style component; its setters store the value and
// pass a change notice to the style component's linked menu: those that change item sizes or
// pictures make the menu measure its items again, the others only store (the next drawing uses
// the value). User-interface thread only.

class TMenuAppearance : public TPersistent {
    VCL_DECLARE_CLASS(TMenuAppearance, TPersistent)
public:
    // The component change notices go to (the linked menu), or null.
    TComponent* GetNotifyTarget() const { return target_; }
    void SetNotifyTarget(TComponent* target) { target_ = target; }

protected:
    // The linked menu measures its items again.
    void Rebuild();

private:
    TComponent* target_ = nullptr;
};

#define ADVMENU_PROP(Type, Name, field)                                                                      \
    Type Get##Name() const {                                                                                 \
        return field;                                                                                        \
    }                                                                                                        \
    void Set##Name(Type value) {                                                                             \
        if (value == field) return;                                                                          \
        field = value;                                                                                       \
    }
// Sizes, margins and offsets: clamped to the coordinate range, so the layout sums stay in int.
#define ADVMENU_SIZE_PROP(Name, field)                                                                       \
    int Get##Name() const {                                                                                  \
        return field;                                                                                        \
    }                                                                                                        \
    void Set##Name(int value) {                                                                              \
        value = std::clamp(value, -CoordinateLimit, CoordinateLimit);                                        \
        if (value == field) return;                                                                          \
        field = value;                                                                                       \
    }

class TGradientBar : public TMenuAppearance {
    VCL_DECLARE_CLASS(TGradientBar, TMenuAppearance)
public:
    TGradientBar();
    // A gradient bar copies the gradient part of any gradient bar, every property of its own class.
    void Assign(const TPersistent* source) override;
    ADVMENU_PROP(TColor, Color, color_)
    ADVMENU_PROP(TColor, ColorTo, colorTo_)
    ADVMENU_PROP(Advmenus::TGradientDirection, GradientDirection, direction_)

protected:
    TColor color_ = 0xD8BDAF;
    TColor colorTo_ = clNone;
    Advmenus::TGradientDirection direction_ = Advmenus::gdVertical;
};

class TIconBar : public TGradientBar {
    VCL_DECLARE_CLASS(TIconBar, TGradientBar)
public:
    TIconBar();
    void Assign(const TPersistent* source) override;
    ADVMENU_PROP(TColor, CheckColor, checkColor_)
    ADVMENU_PROP(TColor, CheckColorTo, checkColorTo_)
    ADVMENU_PROP(TColor, CheckBorder, checkBorder_)
    ADVMENU_PROP(Advmenus::TGradientDirection, CheckGradientDirection, checkDirection_)
    ADVMENU_PROP(TColor, RadioColor, radioColor_)
    ADVMENU_PROP(TColor, RadioColorTo, radioColorTo_)
    ADVMENU_PROP(TColor, RadioBorder, radioBorder_)
    ADVMENU_PROP(Advmenus::TGradientDirection, RadioGradientDirection, radioDirection_)
    ADVMENU_PROP(TColor, SeparatorColor, separatorColor_)
    int GetSize() const { return size_; }
    // Below 16 is stored as 16, above the coordinate range as its end; the menu measures again.
    void SetSize(int value);

private:
    TColor checkColor_ = 0x6FC0FF, checkColorTo_ = clNone, checkBorder_ = 0x6F4B4B;
    Advmenus::TGradientDirection checkDirection_ = Advmenus::gdVertical;
    TColor radioColor_ = 0x6FC0FF, radioColorTo_ = clNone, radioBorder_ = 0x6F4B4B;
    Advmenus::TGradientDirection radioDirection_ = Advmenus::gdVertical;
    TColor separatorColor_ = clNone;
    int size_ = 24;
};

class TSelectedItem : public TGradientBar {
    VCL_DECLARE_CLASS(TSelectedItem, TGradientBar)
public:
    TSelectedItem();
    ~TSelectedItem() override;
    void Assign(const TPersistent* source) override;
    ADVMENU_PROP(TColor, ColorMirror, colorMirror_)
    ADVMENU_PROP(TColor, ColorMirrorTo, colorMirrorTo_)
    ADVMENU_PROP(TColor, BorderColor, borderColor_)
    ADVMENU_PROP(TColor, CheckColor, checkColor_)
    ADVMENU_PROP(TColor, CheckColorTo, checkColorTo_)
    ADVMENU_PROP(TColor, CheckBorder, checkBorder_)
    ADVMENU_PROP(Advmenus::TGradientDirection, CheckGradientDirection, checkDirection_)
    ADVMENU_PROP(TColor, RadioColor, radioColor_)
    ADVMENU_PROP(TColor, RadioColorTo, radioColorTo_)
    ADVMENU_PROP(TColor, RadioBorder, radioBorder_)
    ADVMENU_PROP(Advmenus::TGradientDirection, RadioGradientDirection, radioDirection_)
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* f) { font_->Assign(f); }
    TFont* GetNotesFont() const { return notesFont_.get(); }
    void SetNotesFont(const TFont* f) { notesFont_->Assign(f); }
    bool GetUseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool value);

private:
    TColor colorMirror_ = clNone, colorMirrorTo_ = clNone, borderColor_ = 0x6F4B4B;
    TColor checkColor_ = 0x3E80FE, checkColorTo_ = clNone, checkBorder_ = 0x6F4B4B;
    Advmenus::TGradientDirection checkDirection_ = Advmenus::gdVertical;
    TColor radioColor_ = 0x3E80FE, radioColorTo_ = clNone, radioBorder_ = 0x6F4B4B;
    Advmenus::TGradientDirection radioDirection_ = Advmenus::gdVertical;
    std::unique_ptr<TFont> font_, notesFont_;
    bool useSystemFont_ = true;
};

class TRootItem : public TGradientBar {
    VCL_DECLARE_CLASS(TRootItem, TGradientBar)
public:
    TRootItem();
    ~TRootItem() override;
    void Assign(const TPersistent* source) override;
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* f) { font_->Assign(f); }
    bool GetUseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool value);
    ADVMENU_PROP(TColor, SelectedColor, selectedColor_)
    ADVMENU_PROP(TColor, SelectedColorTo, selectedColorTo_)
    ADVMENU_PROP(TColor, SelectedColorMirror, selectedColorMirror_)
    ADVMENU_PROP(TColor, SelectedColorMirrorTo, selectedColorMirrorTo_)
    ADVMENU_PROP(Advmenus::TGradientDirection, SelectedGradientDirection, selectedDirection_)
    ADVMENU_PROP(TColor, SelectedBorderColor, selectedBorderColor_)
    ADVMENU_PROP(TColor, SelectedTextColor, selectedTextColor_)
    ADVMENU_PROP(TColor, HoverColor, hoverColor_)
    ADVMENU_PROP(TColor, HoverColorTo, hoverColorTo_)
    ADVMENU_PROP(TColor, HoverColorMirror, hoverColorMirror_)
    ADVMENU_PROP(TColor, HoverColorMirrorTo, hoverColorMirrorTo_)
    ADVMENU_PROP(Advmenus::TGradientDirection, HoverGradientDirection, hoverDirection_)
    ADVMENU_PROP(TColor, HoverBorderColor, hoverBorderColor_)
    ADVMENU_PROP(TColor, HoverTextColor, hoverTextColor_)

private:
    std::unique_ptr<TFont> font_;
    bool useSystemFont_ = true;
    TColor selectedColor_ = 0xF2E8E8, selectedColorTo_ = 0xCDB8B9, selectedColorMirror_ = clNone,
           selectedColorMirrorTo_ = clNone;
    Advmenus::TGradientDirection selectedDirection_ = Advmenus::gdVertical;
    TColor selectedBorderColor_ = 0x947C7C, selectedTextColor_ = clWindowText;
    TColor hoverColor_ = 0xCFF6FF, hoverColorTo_ = 0x9DD8FF, hoverColorMirror_ = clNone,
           hoverColorMirrorTo_ = clNone;
    Advmenus::TGradientDirection hoverDirection_ = Advmenus::gdVertical;
    TColor hoverBorderColor_ = 0x6F4B4B, hoverTextColor_ = clWindowText;
};

class TBackground : public TGradientBar {
    VCL_DECLARE_CLASS(TBackground, TGradientBar)
public:
    TBackground();
    ~TBackground() override;
    void Assign(const TPersistent* source) override;
    // A bitmap is drawn transparently (its own transparent colour); the menu measures again.
    TPicture* GetImage() const { return image_.get(); }
    void SetImage(const TPicture* picture);
    ADVMENU_PROP(Advmenus::TBackgroundPosition, Position, position_)
    ADVMENU_SIZE_PROP(OffsetX, offsetX_)
    ADVMENU_SIZE_PROP(OffsetY, offsetY_)
    ADVMENU_SIZE_PROP(MarginX, marginX_)
    ADVMENU_SIZE_PROP(MarginY, marginY_)

private:
    std::unique_ptr<TPicture> image_;
    Advmenus::TBackgroundPosition position_ = Advmenus::bpCenter;
    int offsetX_ = 0, offsetY_ = 0, marginX_ = 0, marginY_ = 0;
};

class TSeparator : public TGradientBar {
    VCL_DECLARE_CLASS(TSeparator, TGradientBar)
public:
    TSeparator();
    void Assign(const TPersistent* source) override;
    ADVMENU_SIZE_PROP(Width, width_)
    ADVMENU_PROP(Advmenus::TGradientType, GradientType, gradientType_)
    ADVMENU_SIZE_PROP(GradientWidth, gradientWidth_)
    ADVMENU_SIZE_PROP(Margin, margin_)

private:
    int width_ = 1;
    Advmenus::TGradientType gradientType_ = Advmenus::gtBoth;
    int gradientWidth_ = 0;
    int margin_ = 2;
};

class TBarCaption : public TMenuAppearance {
    VCL_DECLARE_CLASS(TBarCaption, TMenuAppearance)
public:
    TBarCaption();
    ~TBarCaption() override;
    void Assign(const TPersistent* source) override;
    ADVMENU_PROP(TAlignment, Alignment, alignment_)
    ADVMENU_PROP(AnsiString, Caption, caption_)
    TFont* GetFont() const { return font_.get(); }
    // The menu measures again.
    void SetFont(const TFont* f);
    ADVMENU_PROP(TColor, ShadowColor, shadowColor_)
    ADVMENU_SIZE_PROP(Depth, depth_)
    ADVMENU_PROP(Advmenus::TDirection, Direction, direction_)

protected:
    TAlignment alignment_ = taLeftJustify;
    AnsiString caption_;
    std::unique_ptr<TFont> font_;
    TColor shadowColor_ = clNone;
    int depth_ = 1;
    Advmenus::TDirection direction_ = Advmenus::dDownToUp;
};

class TSideBar : public TBarCaption {
    VCL_DECLARE_CLASS(TSideBar, TBarCaption)
public:
    TSideBar();
    ~TSideBar() override;
    void Assign(const TPersistent* source) override;
    bool GetVisible() const { return visible_; }
    void SetVisible(bool value); // the menu measures again
    ADVMENU_PROP(Advmenus::TSideBarVisibleIn, VisibleIn, visibleIn_)
    TBackground* GetImage() const { return image_.get(); }
    void SetImage(const TBackground* value); // the menu measures again
    TBackground* GetBackground() const { return background_.get(); }
    void SetBackground(const TBackground* value) { background_->Assign(value); }
    ADVMENU_SIZE_PROP(Size, size_)
    ADVMENU_PROP(TColor, SplitterColor, splitterColor_)
    ADVMENU_PROP(TColor, SplitterColorTo, splitterColorTo_)
    ADVMENU_SIZE_PROP(SplitterWidth, splitterWidth_)
    ADVMENU_SIZE_PROP(SplitterMargin, splitterMargin_)
    ADVMENU_SIZE_PROP(SplitterGradientWidth, splitterGradientWidth_)
    ADVMENU_PROP(Advmenus::TGradientType, SplitterGradientType, splitterGradientType_)
    ADVMENU_PROP(TColor, BorderColor, borderColor_)
    // Whether the side bar shows in a menu window of that level.
    bool ShownAtLevel(int level) const;

private:
    bool visible_ = false;
    Advmenus::TSideBarVisibleIn visibleIn_ = Advmenus::viFirstVisible;
    std::unique_ptr<TBackground> image_, background_;
    int size_ = 24;
    TColor splitterColor_ = 0x808080, splitterColorTo_ = clNone;
    int splitterWidth_ = 1, splitterMargin_ = 0, splitterGradientWidth_ = 0;
    Advmenus::TGradientType splitterGradientType_ = Advmenus::gtBoth;
    TColor borderColor_ = 0xA19D9D;
};

// The submenu arrow, check and radio marks; empty ones fall back to the resource bitmaps.
class TMenuGlyphs : public TMenuAppearance {
    VCL_DECLARE_CLASS(TMenuGlyphs, TMenuAppearance)
public:
    TMenuGlyphs();
    ~TMenuGlyphs() override;
    void Assign(const TPersistent* source) override;
    TBitmap* GetSubMenu() const { return subMenu_.get(); }
    void SetSubMenu(const TBitmap* b) { subMenu_->Assign(b); }
    TBitmap* GetCheck() const { return check_.get(); }
    void SetCheck(const TBitmap* b) { check_->Assign(b); }
    TBitmap* GetRadio() const { return radio_.get(); }
    void SetRadio(const TBitmap* b) { radio_->Assign(b); }

private:
    std::unique_ptr<TBitmap> subMenu_, check_, radio_;
};

// Colours of menu buttons; its setters store a changed value and fire OnChange.
class TButtonAppearance : public TPersistent {
    VCL_DECLARE_CLASS(TButtonAppearance, TPersistent)
public:
    TButtonAppearance();
    ~TButtonAppearance() override;
    void Assign(const TPersistent* source) override;
#define ADVMENU_BUTTON_PROP(Type, Name, field)                                                               \
    Type Get##Name() const {                                                                                 \
        return field;                                                                                        \
    }                                                                                                        \
    void Set##Name(Type value) {                                                                             \
        if (value == field) return;                                                                          \
        field = value;                                                                                       \
        Changed();                                                                                           \
    }
    ADVMENU_BUTTON_PROP(TColor, Color, color_)
    ADVMENU_BUTTON_PROP(TColor, ColorTo, colorTo_)
    ADVMENU_BUTTON_PROP(TColor, HoverColor, hoverColor_)
    ADVMENU_BUTTON_PROP(TColor, HoverColorTo, hoverColorTo_)
    ADVMENU_BUTTON_PROP(TColor, DownColor, downColor_)
    ADVMENU_BUTTON_PROP(TColor, DownColorTo, downColorTo_)
    ADVMENU_BUTTON_PROP(Advmenus::TGradientDirection, GradientDirection, direction_)
    ADVMENU_BUTTON_PROP(TColor, BorderColor, borderColor_)
    ADVMENU_BUTTON_PROP(TColor, HoverBorderColor, hoverBorderColor_)
    ADVMENU_BUTTON_PROP(TColor, DownBorderColor, downBorderColor_)
#undef ADVMENU_BUTTON_PROP
    TFont* GetCaptionFont() const {
        return captionFont_.get();
    }
    void SetCaptionFont(const TFont* f) {
        captionFont_->Assign(f);
    }
    bool GetUseSystemFont() const {
        return useSystemFont_;
    }
    // Switching it on gives the caption font the system's face again.
    void SetUseSystemFont(bool value);

    TNotifyEvent OnChange;

private:
    void Changed();
    TColor color_ = clNone, colorTo_ = clNone, hoverColor_ = 0xD2BDB6, hoverColorTo_ = clNone;
    TColor downColor_ = 0xB59285, downColorTo_ = clNone;
    Advmenus::TGradientDirection direction_ = Advmenus::gdVertical;
    TColor borderColor_ = clNone, hoverBorderColor_ = 0x6A240A, downBorderColor_ = 0x6A240A;
    std::unique_ptr<TFont> captionFont_;
    bool useSystemFont_ = true;
};
#undef ADVMENU_PROP

// ---------------------------------------------------------------------------------------------
// 3. Style component

// Holds the look of the menus that use it. Owned by its form (or, as "InternalMenuStyler", by
// the menu that made it). User-interface thread only.
class TCustomAdvMenuStyler : public TComponent {
    VCL_DECLARE_CLASS(TCustomAdvMenuStyler, TComponent)
public:
    explicit TCustomAdvMenuStyler(TComponent* owner);
    ~TCustomAdvMenuStyler() override;
    // From another style component: Background, IconBar, SelectedItem, RootItem, Glyphs, SideBar
    // and Separator through their setters, then the menu font and the standard-height flag.
    void Assign(const TPersistent* source) override;

    TSideBar* GetSideBar() const { return sideBar_.get(); }
    void SetSideBar(const TSideBar* v); // the menu measures again
    TBackground* GetBackground() const { return background_.get(); }
    void SetBackground(const TBackground* v) { background_->Assign(v); }
    TIconBar* GetIconBar() const { return iconBar_.get(); }
    void SetIconBar(const TIconBar* v) { iconBar_->Assign(v); }
    TSelectedItem* GetSelectedItem() const { return selectedItem_.get(); }
    void SetSelectedItem(const TSelectedItem* v) { selectedItem_->Assign(v); }
    TRootItem* GetRootItem() const { return rootItem_.get(); }
    void SetRootItem(const TRootItem* v) { rootItem_->Assign(v); }
    TMenuGlyphs* GetGlyphs() const { return glyphs_.get(); }
    void SetGlyphs(const TMenuGlyphs* v) { glyphs_->Assign(v); }
    TSeparator* GetSeparator() const { return separator_.get(); }
    void SetSeparator(const TSeparator* v) { separator_->Assign(v); }
    TFont* GetFont() const { return font_.get(); }
    void SetFont(const TFont* f) { font_->Assign(f); }
    // Standard height: items take the system menu font's height.
    bool GetUseSystemFont() const { return useSystemFont_; }
    void SetUseSystemFont(bool value); // the menu measures again
    TColor GetMenuBorderColor() const { return menuBorderColor_; }
    void SetMenuBorderColor(TColor v) { menuBorderColor_ = v; }
    TFont* GetNotesFont() const { return notesFont_.get(); }
    void SetNotesFont(const TFont* f) { notesFont_->Assign(f); }
    TButtonAppearance* GetButtonAppearance() const { return buttonAppearance_.get(); }
    void SetButtonAppearance(const TButtonAppearance* v) { buttonAppearance_->Assign(v); }
    // The menu that hears of changes; handed on to every appearance object.
    TComponent* GetMenu() const { return menu_; }
    void SetMenu(TComponent* menu);
    // The cache of the background image, the menu rectangle's size.
    TBitmap* GetBackgroundCache() const { return cache_.get(); }
    // Text drawing: aaNone the system's text drawing (the internal style), else GDI+ text with
    // ClearType grid-fit (aaClearType) or anti-alias (aaAntiAlias).
    int GetTextRendering() const { return textRendering_; }
    void SetTextRendering(int v) { textRendering_ = v; }

    // The linked menu measures its items again.
    void Rebuild();

protected:
    void Notification(TComponent* component, bool removing) override;

private:
    std::unique_ptr<TSideBar> sideBar_;
    std::unique_ptr<TBackground> background_;
    std::unique_ptr<TIconBar> iconBar_;
    std::unique_ptr<TSelectedItem> selectedItem_;
    std::unique_ptr<TRootItem> rootItem_;
    std::unique_ptr<TMenuGlyphs> glyphs_;
    std::unique_ptr<TSeparator> separator_;
    std::unique_ptr<TFont> font_;
    bool useSystemFont_ = true;
    bool flag_ = false;
    TColor menuBorderColor_ = 0x7C7C94;
    TComponent* menu_ = nullptr;
    std::unique_ptr<TBitmap> cache_;
    std::unique_ptr<TFont> notesFont_;
    std::unique_ptr<TButtonAppearance> buttonAppearance_;
    int textRendering_ = 0;
};

// ---------------------------------------------------------------------------------------------
// 4. The menu

// A popup menu whose items are measured and painted in the style of its style component (the
// assigned MenuStyler, else its own internal one). Owned by its form; user-interface thread only.
class TAdvPopupMenu : public TPopupMenu {
    VCL_DECLARE_CLASS(TAdvPopupMenu, TPopupMenu)
public:
    explicit TAdvPopupMenu(TComponent* owner);
    ~TAdvPopupMenu() override;

    TCustomAdvMenuStyler* GetMenuStyler() const { return menuStyler_; }
    void SetMenuStyler(TCustomAdvMenuStyler* styler);
    // The style component in use: the assigned one or the internal one.
    TCustomAdvMenuStyler* GetCurrentMenuStyler() const { return currentStyler_; }
    TCustomAdvMenuStyler* GetInternalMenuStyler() const { return internalStyler_; }
    bool GetIntlKeybShortCuts() const { return intlKeybShortCuts_; }
    void SetIntlKeybShortCuts(bool v) { intlKeybShortCuts_ = v; }
    bool GetShowNotes() const { return showNotes_; }
    void SetShowNotes(bool v);
    TCustomImageList* GetDisabledImages() const { return disabledImages_; }
    void SetDisabledImages(TCustomImageList* list);
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}

    virtual DWORD GetVersionNr() const;
    // Opens the menu: the first item is measured through the popup list, X moved by the
    // alignment rule and limited to the screen width - 1. An empty menu does not open.
    void Popup(int x, int y) override;
    void PopupAtPoint(const TPoint& p) { Popup(p.x, p.y); }
    void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override;

protected:
    void Loaded() override;
    void Notification(TComponent* component, bool removing) override;

private:
    void InstallHandlers(TMenuItem* item);
    void MeasureItemHandler(TObject* sender, TCanvas* canvas, int& width, int& height);
    void DrawItemHandler(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state);
    void CreateInternalStyler();

    TCustomAdvMenuStyler* menuStyler_ = nullptr;
    TCustomAdvMenuStyler* internalStyler_ = nullptr; // owned
    TCustomAdvMenuStyler* currentStyler_ = nullptr;
    bool intlKeybShortCuts_ = false;
    bool showNotes_ = true;
    TCustomImageList* disabledImages_ = nullptr;
    BYTE byte_ = 255;
    bool flagOn_ = true;
    bool flagOff_ = false;
    bool destroying_ = false;
};

// ---------------------------------------------------------------------------------------------
// 5. Measuring and painting routines (state in, what is filled out, so tests can read them)

// Text extents in the item font and in the notes font.
struct TMenuTextMeasure {
    std::function<TSize(const AnsiString&)> ItemText;
    std::function<TSize(const AnsiString&)> NotesText;
};
// Item measuring rules 1-8 for an item of a popup menu (width and height come preset).
void MeasureAdvMenuItem(const TAdvPopupMenu* menu, TMenuItem* item, const TMenuTextMeasure& text, int& width,
                        int& height);
// The x Popup opens at (rule of the alignment and the clamp to screen width - 1); w is the first
// item's measured width + 17.
int AdvPopupX(int x, int w, TPopupAlignment alignment, int screenWidth);
// The origin of a background image of iw x ih in r by the position rule.
TPoint BackgroundImageOrigin(const TRect& r, int iw, int ih, Advmenus::TBackgroundPosition position,
                             int offsetX, int offsetY);

// One solid rectangle of a fill.
struct TMenuFill {
    TRect Rect;
    TColor Color; // RGB
    bool operator==(const TMenuFill&) const = default;
};
using TMenuFills = std::vector<TMenuFill>;
// The gradient fill, one line at a time (or one rectangle for a solid fill); with `shown`, only the
// lines that fall inside it.
TMenuFills GradientFills(TColor from, TColor to, Advmenus::TGradientDirection direction, const TRect& r,
                         const TRect* shown = nullptr);
// The line-end fill of separators and the side bar's splitter.
TMenuFills LineEndFills(const TRect& r, int margin, int gradientWidth, Advmenus::TGradientType type,
                        Advmenus::TGradientDirection direction, TColor color, TColor colorTo,
                        const TRect* shown = nullptr);
// The separator item's line rectangle.
TRect SeparatorLineRect(const TRect& item, int iconBarSize, int separatorWidth);
void PaintFills(TCanvas* canvas, const TMenuFills& fills);
// The square glyph box centred in the icon-bar part of the item.
TRect MenuGlyphBox(const TRect& item, int iconBarSize);
enum TMenuMark { mmNone, mmImage, mmBitmap, mmCheck };
TMenuMark MenuMarkOf(TMenuItem* item);
// The text colour of a disabled item.
TColor DisabledMenuTextColor(bool selected);
// The rectangle the shortcut text is drawn right-aligned in.
TRect ShortCutRect(const TRect& textRect, const TRect& item);

// Draw dispatch: icon bar, background, the item, the window set-up (the rectangle comes with the
// 17 pixels already taken off).
void DrawAdvMenuItem(TAdvPopupMenu* menu, TMenuItem* item, TCanvas* canvas, const TRect& rect,
                     TOwnerDrawState state);

// ---------------------------------------------------------------------------------------------
// 6. Module start and exit: counted; the outermost start reads the menu-animation setting and
// switches it off, the outermost exit writes the saved value back. Run when the library loads
// and unloads.
void AdvMenusStart();
void AdvMenusExit();
int AdvMenusStartCount();
