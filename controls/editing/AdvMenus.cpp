// TAdvPopupMenu with its style component and appearance objects: property tables, defaults,
// change notices, item measuring, popup placement, the draw dispatch, the item painters and the
// module's start and exit.
//
// Sections: 1 property tables - 2 appearance objects - 3 style component - 4 the menu - 5 fills
// and geometry - 6 measuring - 7 painting - 8 module start and exit.
#include "editing/AdvMenus.h"

#include "editing/AdvMenuUtil.h"
#include "office/AdvGDIP.h"
#include "office/GDIPicture.h"

#include <algorithm>
#include <mutex>

using namespace Advmenus;

// ---------------------------------------------------------------------------------------------
// 1. Property tables

namespace {
// Name lists shared by several property tables: the gradient directions, and the separator and
// splitter gradient types.
const std::initializer_list<const char*> kDirections = {"gdVertical", "gdHorizontal"};
const std::initializer_list<const char*> kGradientTypes = {"gtLeft", "gtRight", "gtBoth"};
} // namespace

VCL_REGISTER_CLASS(TMenuAppearance) {}

// Base gradient part of every appearance object; its colours have no default in the table.
VCL_REGISTER_CLASS(TGradientBar) {
    using T = TGradientBar;
    b.Color("Color", &T::GetColor, &T::SetColor)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo)
        .Enum("GradientDirection", &T::GetGradientDirection, &T::SetGradientDirection, kDirections);
}

VCL_REGISTER_CLASS(TIconBar) {
    using T = TIconBar;
    b.Color("CheckColor", &T::GetCheckColor, &T::SetCheckColor, 0x6FC0FF)
        .Color("CheckColorTo", &T::GetCheckColorTo, &T::SetCheckColorTo, clNone)
        .Color("CheckBorder", &T::GetCheckBorder, &T::SetCheckBorder, 0x6F4B4B)
        .Enum("CheckGradientDirection", &T::GetCheckGradientDirection, &T::SetCheckGradientDirection,
              kDirections, gdVertical)
        .Color("RadioColor", &T::GetRadioColor, &T::SetRadioColor, 0x6FC0FF)
        .Color("RadioColorTo", &T::GetRadioColorTo, &T::SetRadioColorTo, clNone)
        .Color("RadioBorder", &T::GetRadioBorder, &T::SetRadioBorder, 0x6F4B4B)
        .Enum("RadioGradientDirection", &T::GetRadioGradientDirection, &T::SetRadioGradientDirection,
              kDirections, gdVertical)
        .Color("SeparatorColor", &T::GetSeparatorColor, &T::SetSeparatorColor, clNone)
        .Int("Size", &T::GetSize, &T::SetSize, 24);
}

VCL_REGISTER_CLASS(TSelectedItem) {
    using T = TSelectedItem;
    b.Color("ColorMirror", &T::GetColorMirror, &T::SetColorMirror, clNone)
        .Color("ColorMirrorTo", &T::GetColorMirrorTo, &T::SetColorMirrorTo, clNone)
        .Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, 0x6F4B4B)
        .Object("Font", &T::GetFont)
        .Object("NotesFont", &T::GetNotesFont)
        .Bool("UseSystemFont", &T::GetUseSystemFont, &T::SetUseSystemFont, true)
        .Color("CheckColor", &T::GetCheckColor, &T::SetCheckColor, 0x3E80FE)
        .Color("CheckColorTo", &T::GetCheckColorTo, &T::SetCheckColorTo, clNone)
        .Color("CheckBorder", &T::GetCheckBorder, &T::SetCheckBorder, 0x6F4B4B)
        .Enum("CheckGradientDirection", &T::GetCheckGradientDirection, &T::SetCheckGradientDirection,
              kDirections, gdVertical)
        .Color("RadioColor", &T::GetRadioColor, &T::SetRadioColor, 0x3E80FE)
        .Color("RadioColorTo", &T::GetRadioColorTo, &T::SetRadioColorTo, clNone)
        .Color("RadioBorder", &T::GetRadioBorder, &T::SetRadioBorder, 0x6F4B4B)
        .Enum("RadioGradientDirection", &T::GetRadioGradientDirection, &T::SetRadioGradientDirection,
              kDirections, gdVertical);
}

VCL_REGISTER_CLASS(TRootItem) {
    using T = TRootItem;
    b.Object("Font", &T::GetFont)
        .Bool("UseSystemFont", &T::GetUseSystemFont, &T::SetUseSystemFont, true)
        .Color("SelectedColor", &T::GetSelectedColor, &T::SetSelectedColor, 0xF2E8E8)
        .Color("SelectedColorTo", &T::GetSelectedColorTo, &T::SetSelectedColorTo, 0xCDB8B9)
        .Color("SelectedColorMirror", &T::GetSelectedColorMirror, &T::SetSelectedColorMirror, clNone)
        .Color("SelectedColorMirrorTo", &T::GetSelectedColorMirrorTo, &T::SetSelectedColorMirrorTo, clNone)
        .Enum("SelectedGradientDirection", &T::GetSelectedGradientDirection, &T::SetSelectedGradientDirection,
              kDirections, gdVertical)
        .Color("SelectedBorderColor", &T::GetSelectedBorderColor, &T::SetSelectedBorderColor, 0x947C7C)
        .Color("SelectedTextColor", &T::GetSelectedTextColor, &T::SetSelectedTextColor,
               static_cast<std::uint32_t>(clWindowText))
        .Color("HoverColor", &T::GetHoverColor, &T::SetHoverColor, 0xCFF6FF)
        .Color("HoverColorTo", &T::GetHoverColorTo, &T::SetHoverColorTo, 0x9DD8FF)
        .Color("HoverColorMirror", &T::GetHoverColorMirror, &T::SetHoverColorMirror, clNone)
        .Color("HoverColorMirrorTo", &T::GetHoverColorMirrorTo, &T::SetHoverColorMirrorTo, clNone)
        .Enum("HoverGradientDirection", &T::GetHoverGradientDirection, &T::SetHoverGradientDirection,
              kDirections, gdVertical)
        .Color("HoverBorderColor", &T::GetHoverBorderColor, &T::SetHoverBorderColor, 0x6F4B4B)
        .Color("HoverTextColor", &T::GetHoverTextColor, &T::SetHoverTextColor,
               static_cast<std::uint32_t>(clWindowText));
}

VCL_REGISTER_CLASS(TBackground) {
    using T = TBackground;
    b.Object("Image", &T::GetImage)
        .Enum("Position", &T::GetPosition, &T::SetPosition,
              {"bpTopLeft", "bpTopRight", "bpBottomLeft", "bpBottomRight", "bpTopCenter", "bpBottomCenter",
               "bpTiled", "bpStretched", "bpCenter", "bpXY"},
              bpCenter)
        .Int("OffsetX", &T::GetOffsetX, &T::SetOffsetX, 0)
        .Int("OffsetY", &T::GetOffsetY, &T::SetOffsetY, 0)
        .Int("MarginX", &T::GetMarginX, &T::SetMarginX, 0)
        .Int("MarginY", &T::GetMarginY, &T::SetMarginY, 0);
}

VCL_REGISTER_CLASS(TSeparator) {
    using T = TSeparator;
    // The separator's direction is hidden from the property table; PaintSeparator always draws it
    // horizontally.
    b.Hide("GradientDirection")
        .Int("Width", &T::GetWidth, &T::SetWidth, 1)
        .Enum("GradientType", &T::GetGradientType, &T::SetGradientType, kGradientTypes, gtBoth)
        .Int("GradientWidth", &T::GetGradientWidth, &T::SetGradientWidth, 0)
        .Int("Margin", &T::GetMargin, &T::SetMargin, 2);
}

VCL_REGISTER_CLASS(TBarCaption) {
    using T = TBarCaption;
    b.Enum("Alignment", &T::GetAlignment, &T::SetAlignment, {"taLeftJustify", "taRightJustify", "taCenter"},
           taLeftJustify)
        .String("Caption", &T::GetCaption, &T::SetCaption, AnsiString())
        .Object("Font", &T::GetFont)
        .Color("ShadowColor", &T::GetShadowColor, &T::SetShadowColor, clNone)
        .Int("Depth", &T::GetDepth, &T::SetDepth, 1)
        .Enum("Direction", &T::GetDirection, &T::SetDirection, {"dDownToUp", "dUpToDown"}, dDownToUp);
}

VCL_REGISTER_CLASS(TSideBar) {
    using T = TSideBar;
    b.Bool("Visible", &T::GetVisible, &T::SetVisible, false)
        .Enum("VisibleIn", &T::GetVisibleIn, &T::SetVisibleIn,
              {"viFirstVisible", "viFirstLevel", "viAnyLevel"}, viFirstVisible)
        .Object("Image", &T::GetImage)
        .Object("Background", &T::GetBackground)
        .Int("Size", &T::GetSize, &T::SetSize, 24)
        .Color("SplitterColor", &T::GetSplitterColor, &T::SetSplitterColor, 0x808080)
        .Color("SplitterColorTo", &T::GetSplitterColorTo, &T::SetSplitterColorTo, clNone)
        .Int("SplitterWidth", &T::GetSplitterWidth, &T::SetSplitterWidth, 1)
        .Int("SplitterMargin", &T::GetSplitterMargin, &T::SetSplitterMargin, 0)
        .Int("SplitterGradientWidth", &T::GetSplitterGradientWidth, &T::SetSplitterGradientWidth, 0)
        .Enum("SplitterGradientType", &T::GetSplitterGradientType, &T::SetSplitterGradientType,
              kGradientTypes, gtBoth)
        .Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, 0xA19D9D);
}

VCL_REGISTER_CLASS(TMenuGlyphs) {
    using T = TMenuGlyphs;
    b.Object("SubMenu", &T::GetSubMenu).Object("Check", &T::GetCheck).Object("Radio", &T::GetRadio);
}

VCL_REGISTER_CLASS(TButtonAppearance) {
    using T = TButtonAppearance;
    b.Color("Color", &T::GetColor, &T::SetColor, clNone)
        .Color("ColorTo", &T::GetColorTo, &T::SetColorTo, clNone)
        .Color("HoverColor", &T::GetHoverColor, &T::SetHoverColor, 0xD2BDB6)
        .Color("HoverColorTo", &T::GetHoverColorTo, &T::SetHoverColorTo, clNone)
        .Color("DownColor", &T::GetDownColor, &T::SetDownColor, 0xB59285)
        .Color("DownColorTo", &T::GetDownColorTo, &T::SetDownColorTo, clNone)
        .Enum("GradientDirection", &T::GetGradientDirection, &T::SetGradientDirection, kDirections,
              gdVertical)
        .Color("BorderColor", &T::GetBorderColor, &T::SetBorderColor, clNone)
        .Color("HoverBorderColor", &T::GetHoverBorderColor, &T::SetHoverBorderColor, 0x6A240A)
        .Color("DownBorderColor", &T::GetDownBorderColor, &T::SetDownBorderColor, 0x6A240A)
        .Object("CaptionFont", &T::GetCaptionFont)
        .Bool("UseSystemFont", &T::GetUseSystemFont, &T::SetUseSystemFont, true);
}

VCL_REGISTER_CLASS(TCustomAdvMenuStyler) {}

// Menu property table. OwnerDraw defaults to true, matching the constructor and Loaded, which both
// force it on.
VCL_REGISTER_CLASS(TAdvPopupMenu) {
    using T = TAdvPopupMenu;
    b.Component<TCustomAdvMenuStyler>("MenuStyler", &T::GetMenuStyler, &T::SetMenuStyler)
        .Bool("OwnerDraw", &T::GetOwnerDraw, &T::SetOwnerDraw, true)
        .Bool("IntlKeybShortCuts", &T::GetIntlKeybShortCuts, &T::SetIntlKeybShortCuts, false)
        .Bool("ShowNotes", &T::GetShowNotes, &T::SetShowNotes, true)
        .Component<TCustomImageList>("DisabledImages", &T::GetDisabledImages, &T::SetDisabledImages)
        .String("Version", &T::GetVersion, &T::SetVersion, "2.5.2.4");
}

// ---------------------------------------------------------------------------------------------
// 2. Appearance objects

void TMenuAppearance::Rebuild() {
    // A change to an appearance part reaches the menu only when the part's notify target is a
    // TMenu, which then refreshes its items.
    if (auto* menu = dynamic_cast<TMenu*>(target_)) menu->UpdateItems();
}

namespace {
// A font that follows the screen's menu font.
std::unique_ptr<TFont> MenuFontCopy() {
    auto f = std::make_unique<TFont>();
    f->Assign(ScreenMenuFont());
    return f;
}

// Copies colour, end colour and direction through the setters. Returns false for a source that is
// not a gradient bar, so the caller hands it to TPersistent instead.
template <class T> bool CopyGradientPart(TGradientBar* self, const TPersistent* source) {
    auto* bar = dynamic_cast<const TGradientBar*>(source);
    if (!bar) return false;
    self->SetColor(bar->GetColor());
    self->SetColorTo(bar->GetColorTo());
    self->SetGradientDirection(bar->GetGradientDirection());
    return true;
}
} // namespace

TGradientBar::TGradientBar() = default;

void TGradientBar::Assign(const TPersistent* source) {
    if (!CopyGradientPart<TGradientBar>(this, source)) TPersistent::Assign(source);
}

// The icon bar's defaults replace the base gradient's with a horizontal gradient between these two
// colours.
TIconBar::TIconBar() {
    color_ = 0xFFF9F9;
    colorTo_ = 0xBBA0A1;
    direction_ = gdHorizontal;
}

void TIconBar::SetSize(int value) {
    // Sizes are held between 16 and CoordinateLimit, so a value of 8 becomes 16. The menu is
    // rebuilt only when the held value differs.
    value = std::clamp(value, 16, CoordinateLimit);
    if (value == size_) return;
    size_ = value;
    Rebuild();
}

void TIconBar::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TIconBar*>(source)) {
        // A same-type source copies every registered property; another gradient bar gives only its
        // gradient part.
        Vcl::AssignProperties(this, s);
        return;
    }
    TGradientBar::Assign(source);
}

// Both fonts start as copies of the screen's menu font.
TSelectedItem::TSelectedItem() : font_(MenuFontCopy()), notesFont_(MenuFontCopy()) {
    color_ = 0xC2EEFF;
}
TSelectedItem::~TSelectedItem() = default;

void TSelectedItem::SetUseSystemFont(bool value) {
    if (value == useSystemFont_) return;
    useSystemFont_ = value;
    Rebuild();
}

void TSelectedItem::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSelectedItem*>(source)) {
        Vcl::AssignProperties(this, s);
        return;
    }
    TGradientBar::Assign(source);
}

TRootItem::TRootItem() : font_(MenuFontCopy()) {
    color_ = 0xE5D7D7;
    colorTo_ = 0xF7F2F2;
    direction_ = gdHorizontal;
}
TRootItem::~TRootItem() = default;

void TRootItem::SetUseSystemFont(bool value) {
    if (value == useSystemFont_) return;
    useSystemFont_ = value;
    Rebuild();
}

void TRootItem::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TRootItem*>(source)) {
        Vcl::AssignProperties(this, s);
        return;
    }
    TGradientBar::Assign(source);
}

TBackground::TBackground() : image_(std::make_unique<TPicture>()) {
    color_ = 0xFFFAFD;
    image_->OnChange = [this](TObject*) { Rebuild(); };
}
TBackground::~TBackground() = default;

void TBackground::SetImage(const TPicture* picture) {
    image_->Assign(picture);
}

void TBackground::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TBackground*>(source)) {
        Vcl::AssignProperties(this, s);
        return;
    }
    TGradientBar::Assign(source);
}

TSeparator::TSeparator() {
    color_ = 0x8F6D6E;
    direction_ = gdHorizontal;
}

void TSeparator::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSeparator*>(source)) {
        Vcl::AssignProperties(this, s);
        return;
    }
    TGradientBar::Assign(source);
    // A plain gradient-bar source brings its direction along, so the direction is reset to
    // horizontal here.
    direction_ = gdHorizontal; // fixed
}

// Default caption font is bold italic white; every change to it rebuilds the menu.
TBarCaption::TBarCaption() : font_(std::make_unique<TFont>()) {
    font_->SetName("Tahoma");
    font_->SetSize(14);
    font_->SetColor(clWhite);
    font_->SetStyle(TFontStyles() << fsBold << fsItalic);
    font_->OnChange = [this](TObject*) { Rebuild(); };
}
TBarCaption::~TBarCaption() = default;

void TBarCaption::SetFont(const TFont* f) {
    font_->Assign(f);
}

void TBarCaption::Assign(const TPersistent* source) {
    // Only a source of exactly the same class is copied; a subclass goes to TPersistent.
    if (auto* s = dynamic_cast<const TBarCaption*>(source); s && s->ClassType() == ClassType()) {
        Vcl::AssignProperties(this, s);
        return;
    }
    TPersistent::Assign(source);
}

TSideBar::TSideBar()
    : image_(std::make_unique<TBackground>()), background_(std::make_unique<TBackground>()) {}
TSideBar::~TSideBar() = default;

void TSideBar::SetVisible(bool value) {
    if (value == visible_) return;
    visible_ = value;
    Rebuild();
}

void TSideBar::SetImage(const TBackground* value) {
    image_->Assign(value);
    Rebuild();
}

// A hidden bar shows nowhere. viAnyLevel shows at every level, and both other settings show only
// at level 1. SideBarFor adds the column-break rule.
bool TSideBar::ShownAtLevel(int level) const {
    if (!visible_) return false;
    return visibleIn_ == viAnyLevel || level == 1;
}

void TSideBar::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TSideBar*>(source)) {
        Vcl::AssignProperties(this, s);
        return;
    }
    TPersistent::Assign(source);
}

TMenuGlyphs::TMenuGlyphs()
    : subMenu_(std::make_unique<TBitmap>()), check_(std::make_unique<TBitmap>()),
      radio_(std::make_unique<TBitmap>()) {}
TMenuGlyphs::~TMenuGlyphs() = default;

void TMenuGlyphs::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TMenuGlyphs*>(source)) {
        subMenu_->Assign(s->subMenu_.get());
        check_->Assign(s->check_.get());
        radio_->Assign(s->radio_.get());
        return;
    }
    TPersistent::Assign(source);
}

TButtonAppearance::TButtonAppearance() : captionFont_(std::make_unique<TFont>()) {
    // Segoe UI on Vista or later, Tahoma before.
    captionFont_->SetName(IsVistaOrLater() ? "Segoe UI" : "Tahoma");
}
TButtonAppearance::~TButtonAppearance() = default;

// The button appearance tells its owner through OnChange rather than through a menu rebuild.
void TButtonAppearance::Changed() {
    if (OnChange) OnChange(this);
}

void TButtonAppearance::SetUseSystemFont(bool value) {
    if (value == useSystemFont_) return;
    useSystemFont_ = value;
    // Switching the system font on resets only the font name; switching it off keeps the font as
    // it is.
    if (value) captionFont_->SetName(IsVistaOrLater() ? "Segoe UI" : "Tahoma");
    Changed();
}

void TButtonAppearance::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TButtonAppearance*>(source)) {
        Vcl::AssignProperties(this, s);
        return;
    }
    TPersistent::Assign(source);
}

// ---------------------------------------------------------------------------------------------
// 3. Style component

TCustomAdvMenuStyler::TCustomAdvMenuStyler(TComponent* owner)
    : TComponent(owner), sideBar_(std::make_unique<TSideBar>()), background_(std::make_unique<TBackground>()),
      iconBar_(std::make_unique<TIconBar>()), selectedItem_(std::make_unique<TSelectedItem>()),
      rootItem_(std::make_unique<TRootItem>()), glyphs_(std::make_unique<TMenuGlyphs>()),
      separator_(std::make_unique<TSeparator>()), font_(MenuFontCopy()), cache_(std::make_unique<TBitmap>()),
      notesFont_(MenuFontCopy()), buttonAppearance_(std::make_unique<TButtonAppearance>()) {
    // Notes text is drawn 2 points smaller than the menu font, in grey.
    notesFont_->SetSize(notesFont_->GetSize() - 2);
    notesFont_->SetColor(0x808080);
}

TCustomAdvMenuStyler::~TCustomAdvMenuStyler() = default;

// Copies the parts through their setters, each of which rebuilds the menu.
void TCustomAdvMenuStyler::Assign(const TPersistent* source) {
    if (auto* s = dynamic_cast<const TCustomAdvMenuStyler*>(source)) {
        SetBackground(s->GetBackground());
        SetIconBar(s->GetIconBar());
        SetSelectedItem(s->GetSelectedItem());
        SetRootItem(s->GetRootItem());
        SetGlyphs(s->GetGlyphs());
        SetSideBar(s->GetSideBar());
        SetSeparator(s->GetSeparator());
        SetFont(s->GetFont());
        SetUseSystemFont(s->GetUseSystemFont());
        return;
    }
    TComponent::Assign(source);
}

void TCustomAdvMenuStyler::SetSideBar(const TSideBar* v) {
    sideBar_->Assign(v);
    Rebuild();
}

void TCustomAdvMenuStyler::SetUseSystemFont(bool value) {
    if (value == useSystemFont_) return;
    useSystemFont_ = value;
    Rebuild();
}

void TCustomAdvMenuStyler::SetMenu(TComponent* menu) {
    // The old menu is released from free notification and the new one registered, so Notification
    // can clear menu_ when that menu is freed.
    if (menu_ && menu_ != menu) menu_->RemoveFreeNotification(this);
    menu_ = menu;
    if (menu_) menu_->FreeNotification(this);
    // Every appearance part, including the side bar's image and background, gets the menu as its
    // notify target, so a change in any of them rebuilds it. A null menu cuts them all off.
    TMenuAppearance* parts[] = {sideBar_.get(),    sideBar_->GetImage(), sideBar_->GetBackground(),
                                background_.get(), iconBar_.get(),       selectedItem_.get(),
                                rootItem_.get(),   glyphs_.get(),        separator_.get()};
    for (TMenuAppearance* p : parts)
        p->SetNotifyTarget(menu);
}

void TCustomAdvMenuStyler::Rebuild() {
    if (auto* menu = dynamic_cast<TMenu*>(menu_)) menu->UpdateItems();
}

void TCustomAdvMenuStyler::Notification(TComponent* component, bool removing) {
    TComponent::Notification(component, removing);
    // When the styled menu is freed, the styler lets go of it and clears every part's target.
    if (removing && component == menu_) SetMenu(nullptr);
}

// ---------------------------------------------------------------------------------------------
// 4. The menu

TAdvPopupMenu::TAdvPopupMenu(TComponent* owner) : TPopupMenu(owner) {
    // Owner drawing is on from the start, since the item handlers paint everything.
    ownerDraw_ = true;
    CreateInternalStyler();
}

TAdvPopupMenu::~TAdvPopupMenu() {
    // Set first so that a Notification during destruction does not make a new internal styler for
    // a menu that is going away.
    destroying_ = true;
    if (menuStyler_) menuStyler_->RemoveFreeNotification(this);
    if (currentStyler_ && currentStyler_->GetMenu() == this) currentStyler_->SetMenu(nullptr);
    delete internalStyler_;
}

// The internal styler has no owner. The menu holds it by raw pointer and deletes it when it is
// replaced or the menu is destroyed.
void TAdvPopupMenu::CreateInternalStyler() {
    internalStyler_ = new TCustomAdvMenuStyler(nullptr);
    internalStyler_->SetName("InternalMenuStyler");
    currentStyler_ = internalStyler_;
    currentStyler_->SetMenu(this);
}

void TAdvPopupMenu::SetMenuStyler(TCustomAdvMenuStyler* styler) {
    if (styler == menuStyler_) return;
    if (menuStyler_) {
        menuStyler_->RemoveFreeNotification(this);
        if (menuStyler_->GetMenu() == this) menuStyler_->SetMenu(nullptr);
    }
    menuStyler_ = styler;
    if (styler) {
        // While loading, the internal styler is kept until Loaded deletes it once streaming ends.
        if (!IsLoading()) {
            delete internalStyler_;
            internalStyler_ = nullptr;
        }
        styler->FreeNotification(this);
        currentStyler_ = styler;
    } else {
        // Clearing the styler replaces the internal one with a fresh default one.
        delete internalStyler_;
        CreateInternalStyler();
    }
    // Whichever styler is current is bound to this menu, and the items are rebuilt with its look.
    currentStyler_->SetMenu(this);
    UpdateItems();
}

void TAdvPopupMenu::SetShowNotes(bool v) {
    if (v == showNotes_) return;
    showNotes_ = v;
    UpdateItems();
}

void TAdvPopupMenu::SetDisabledImages(TCustomImageList* list) {
    if (list == disabledImages_) return;
    if (disabledImages_) disabledImages_->RemoveFreeNotification(this);
    disabledImages_ = list;
    if (list) list->FreeNotification(this);
}

// One byte per version part, most significant first.
DWORD TAdvPopupMenu::GetVersionNr() const {
    return 0x02050204;
}

AnsiString TAdvPopupMenu::GetVersion() const {
    const DWORD v = GetVersionNr();
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 0xFF) + "." +
           std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

// Routes measuring and drawing of the item and all its descendants to this menu, depth first.
void TAdvPopupMenu::InstallHandlers(TMenuItem* item) {
    item->OnMeasureItem = [this](TObject* s, TCanvas* c, int& w, int& h) { MeasureItemHandler(s, c, w, h); };
    item->OnAdvancedDrawItem = [this](TObject* s, TCanvas* c, TRect r, TOwnerDrawState st) {
        DrawItemHandler(s, c, r, st);
    };
    for (int i = 0; i < item->Count(); ++i)
        InstallHandlers(item->GetItem(i));
}

// Streamed items arrive without the handlers, so they are installed after loading. An external
// styler that was streamed in then replaces the internal one kept during loading.
void TAdvPopupMenu::Loaded() {
    TPopupMenu::Loaded();
    ownerDraw_ = true;
    for (int i = 0; i < items_->Count(); ++i)
        InstallHandlers(items_->GetItem(i));
    if (menuStyler_ && internalStyler_) {
        delete internalStyler_;
        internalStyler_ = nullptr;
    }
}

void TAdvPopupMenu::MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) {
    // An item that came or went is the sender: one that came needs the handlers (its sub-items
    // with it), one that went none.
    TMenuItem* changed = source ? source : dynamic_cast<TMenuItem*>(sender);
    // A single item that joined this menu gets the handlers for its subtree. With no item, or with
    // the root, every top item is done again.
    if (changed && changed != items_) {
        if (changed->GetMenu() == this) InstallHandlers(changed);
    } else {
        for (int i = 0; i < items_->Count(); ++i)
            InstallHandlers(items_->GetItem(i));
    }
    TPopupMenu::MenuChanged(sender, source, rebuild);
}

void TAdvPopupMenu::Notification(TComponent* component, bool removing) {
    TPopupMenu::Notification(component, removing);
    if (!removing) return;
    // A freed external styler is dropped and a new internal one is made, unless the menu itself is
    // being destroyed.
    if (component == menuStyler_ && menuStyler_) {
        menuStyler_ = nullptr;
        if (!destroying_) {
            delete internalStyler_;
            CreateInternalStyler();
        }
    }
    if (component == disabledImages_) disabledImages_ = nullptr;
}

// Shifts the popup's x to make room for the 17-pixel reserve. paRight shifts when the menu still
// fits left of x, paLeft when it would reach the screen's right edge, and paCenter moves 8 pixels.
// For example, paRight at x 500 with w 200 gives 500 - 17 - 200 = 283, so x becomes 517. The
// result never passes the last screen column.
int AdvPopupX(int x, int w, TPopupAlignment alignment, int screenWidth) {
    if ((alignment == paRight && x - 17 - w >= 0) || (alignment == paLeft && screenWidth <= x + w + 34))
        x += 17;
    else if (alignment == paCenter)
        x += 8;
    return std::min(x, screenWidth - 1);
}

void TAdvPopupMenu::Popup(int x, int y) {
    // An empty menu shows nothing.
    if (items_->Count() == 0) return;
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_MENU;
    // The first item is measured through the popup list window to learn the menu width; 10 by 10
    // is the starting size the handler adjusts.
    m.itemID = items_->GetItem(0)->GetCommand();
    m.itemWidth = 10;
    m.itemHeight = 10;
    SendMessageA(PopupListWindow(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
    // The width includes the same 17-pixel reserve that measuring adds.
    const int w = static_cast<int>(m.itemWidth) + 17;
    TPopupMenu::Popup(AdvPopupX(x, w, GetAlignment(), GetSystemMetrics(SM_CXSCREEN)), y);
}

void TAdvPopupMenu::MeasureItemHandler(TObject* sender, TCanvas* canvas, int& width, int& height) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || !canvas) return;
    // For the item font, with the system font on, the selected-item font is used only when the
    // selected item has its own font; otherwise the styler's font is used.
    TCustomAdvMenuStyler* s = currentStyler_;
    // Rule 4: the item font.
    if (s->GetUseSystemFont()) {
        if (!s->GetSelectedItem()->GetUseSystemFont())
            canvas->GetFont()->Assign(s->GetSelectedItem()->GetFont());
    } else {
        canvas->GetFont()->Assign(s->GetFont());
    }
    // The chosen font is kept aside because measuring notes switches the canvas to the notes font;
    // ItemText puts it back before each measure.
    TFont itemFont;
    itemFont.Assign(canvas->GetFont());
    TMenuTextMeasure text;
    text.ItemText = [canvas, &itemFont](const AnsiString& t) {
        canvas->GetFont()->Assign(&itemFont);
        return canvas->TextExtent(t);
    };
    text.NotesText = [canvas, s](const AnsiString& t) {
        canvas->GetFont()->Assign(s->GetNotesFont());
        return canvas->TextExtent(t);
    };
    MeasureAdvMenuItem(this, item, text, width, height);
}

void TAdvPopupMenu::DrawItemHandler(TObject* sender, TCanvas* canvas, TRect rect, TOwnerDrawState state) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || !canvas) return;
    // Takes off the 17-pixel reserve that measuring added, so items paint short of the window's
    // right edge.
    rect.Right -= 17;
    DrawAdvMenuItem(this, item, canvas, rect, state);
}

// ---------------------------------------------------------------------------------------------
// 5. Fills and geometry

namespace {
// System colours become their RGB value, with the top byte cleared.
TColor Rgb(TColor c) {
    return ColorToRGB(c) & 0xFFFFFF;
}
} // namespace

// Returns one fill per pixel line, from the start colour toward the end colour. An empty rectangle
// gives none. A missing or equal end colour gives one solid fill of the whole rectangle, whatever
// part is shown.
TMenuFills GradientFills(TColor from, TColor to, TGradientDirection direction, const TRect& r, const TRect* shown) {
    TMenuFills out;
    if (r.Height() <= 0 || r.Width() <= 0) return out;
    const TColor a = Rgb(from);
    if (to == clNone || Rgb(to) == a) {
        out.push_back({r, a});
        return out;
    }
    const TColor b = Rgb(to);
    const bool vertical = direction == gdVertical;
    const int n = vertical ? r.Height() : r.Width();
    // The lines inside the shown part only: the work follows the pixels, not the rectangle.
    std::int64_t first = 0, last = n;
    if (shown) {
        const std::int64_t start = vertical ? r.Top : r.Left;
        first = std::max<std::int64_t>(0, (vertical ? shown->Top : shown->Left) - start);
        last = std::min<std::int64_t>(n, (vertical ? shown->Bottom : shown->Right) - start);
    }
    for (int d = static_cast<int>(first); d < last; ++d) {
        auto channel = [&](int shift) {
            const int s = (a >> shift) & 0xFF, e = (b >> shift) & 0xFF;
            // Each channel moves linearly by d / n of the way, so the last line (d = n - 1) stops
            // one step short of the end colour. A channel from 0 to 255 over 4 lines gives 0, 63,
            // 127 and 191. The 64-bit product keeps large rectangles from overflowing.
            return static_cast<int>((s + static_cast<std::int64_t>(e - s) * d / n) & 0xFF);
        };
        const TColor c = static_cast<TColor>(channel(0) | (channel(8) << 8) | (channel(16) << 16));
        if (direction == gdVertical)
            out.push_back({TRect(r.Left, r.Top + d, r.Right, r.Top + d + 1), c});
        else
            out.push_back({TRect(r.Left + d, r.Top, r.Left + d + 1, r.Bottom), c});
    }
    return out;
}

// Fills of a line with faded ends: the margin is trimmed off both ends, the middle is solid, and
// the ends fade over gradientWidth. The end colour S is colorTo, or color when colorTo is clNone.
TMenuFills LineEndFills(const TRect& rect, int margin, int gradientWidth, TGradientType type,
                        TGradientDirection direction, TColor color, TColor colorTo, const TRect* shown) {
    TMenuFills out;
    const TColor S = colorTo == clNone ? color : colorTo;
    auto solid = [&](const TRect& r, TColor c) {
        if (r.Width() > 0 && r.Height() > 0) out.push_back({r, Rgb(c)});
    };
    auto fade = [&](const TRect& r, TColor from, TColor to) {
        const TMenuFills f = GradientFills(from, to, direction, r, shown);
        out.insert(out.end(), f.begin(), f.end());
    };
    TRect r = rect;
    int w = gradientWidth;
    // Horizontal lines: gtLeft fades from color to S over the left w and is S after it; gtRight
    // mirrors that; gtBoth is color in the middle and fades out to S over w / 2 at each end. A
    // gradient at least as wide as the line takes all of it, and the solid part is left out.
    if (direction == gdHorizontal) {
        r.Left += margin;
        r.Right -= margin;
        const int W = r.Width();
        if (w < W) {
            if (type == gtLeft) solid(TRect(r.Left + w, r.Top, r.Right, r.Bottom), S);
            if (type == gtRight) solid(TRect(r.Left, r.Top, r.Right - w, r.Bottom), S);
            // For example, a 100-wide line with margin 2 and gradient width 20 under gtBoth: W is
            // 96, the solid part runs from Left + 12 to Right - 12, and each end fades over 10
            // pixels.
            if (type == gtBoth) solid(TRect(r.Left + w / 2, r.Top, r.Right - w / 2, r.Bottom), color);
        } else {
            w = W;
        }
        if (w > 0) {
            if (type == gtLeft) fade(TRect(r.Left, r.Top, r.Left + w, r.Bottom), color, S);
            if (type == gtRight) fade(TRect(r.Right - w, r.Top, r.Right, r.Bottom), S, color);
            if (type == gtBoth) {
                fade(TRect(r.Left, r.Top, r.Left + w / 2, r.Bottom), S, color);
                fade(TRect(r.Right - w / 2, r.Top, r.Right, r.Bottom), color, S);
            }
        }
    } else {
        r.Top += margin;
        r.Bottom -= margin;
        const int H = r.Height();
        // Vertical lines double the width under gtBoth, so each end fades over the full gradient
        // width (20 fades 20 at top and bottom). gtLeft fades at the bottom and gtRight at the
        // top.
        if (type == gtBoth) w *= 2;
        if (w < H) {
            if (type == gtLeft) solid(TRect(r.Left, r.Top, r.Right, r.Bottom - w), S);
            if (type == gtRight) solid(TRect(r.Left, r.Top + w, r.Right, r.Bottom), S);
            if (type == gtBoth) solid(TRect(r.Left, r.Top + w / 2, r.Right, r.Bottom - w / 2), color);
        } else {
            w = H;
        }
        if (w > 0) {
            if (type == gtLeft) fade(TRect(r.Left, r.Bottom - w, r.Right, r.Bottom), S, color);
            if (type == gtRight) fade(TRect(r.Left, r.Top, r.Right, r.Top + w), color, S);
            if (type == gtBoth) {
                fade(TRect(r.Left, r.Top, r.Right, r.Top + w / 2), S, color);
                fade(TRect(r.Left, r.Bottom - w / 2, r.Right, r.Bottom), color, S);
            }
        }
    }
    return out;
}

// A line separatorWidth high, centred in the item and starting after the icon bar. For example,
// top 0 and height 9 give rows 3 to 5 for width 3, and rows 3 and 4 for width 2.
TRect SeparatorLineRect(const TRect& item, int iconBarSize, int separatorWidth) {
    const int middle = item.Top + item.Height() / 2;
    return TRect(item.Left + iconBarSize, middle - separatorWidth / 2, item.Right,
                 middle + (separatorWidth + 1) / 2);
}

// Every fill is painted as a solid brush rectangle in list order, so later fills cover earlier
// ones.
void PaintFills(TCanvas* canvas, const TMenuFills& fills) {
    TBrush* brush = canvas->GetBrush();
    brush->SetStyle(bsSolid);
    for (const TMenuFill& f : fills) {
        brush->SetColor(f.Color);
        canvas->FillRect(f.Rect);
    }
}

namespace {
// The part of the canvas that can show anything: fills outside it are not worked out.
TRect ShownBox(TCanvas* canvas) {
    RECT box{};
    // A failed clip query gives an empty box, which limits only gradient fills; solid fills are
    // painted whole either way.
    if (GetClipBox(canvas->GetHandle(), &box) == ERROR) return TRect(0, 0, 0, 0);
    return TRect(box);
}
} // namespace

// The largest square that fits in the icon-bar column, one pixel in from the item's top and
// bottom, centred. For example, item (0, 0, 200, 22) with size 24 gives (2, 1, 22, 21).
TRect MenuGlyphBox(const TRect& item, int iconBarSize) {
    const TRect area(item.Left, item.Top + 1, item.Left + iconBarSize, item.Bottom - 1);
    const int side = std::max(0, std::min(area.Width(), area.Height()));
    const int x = area.Left + (area.Width() - side) / 2, y = area.Top + (area.Height() - side) / 2;
    return TRect(x, y, x + side, y + side);
}

namespace {
TCustomImageList* ImagesOf(TMenuItem* item) {
    return item->GetImageList();
}
bool ShowsImage(TMenuItem* item) {
    TCustomImageList* list = ImagesOf(item);
    // An image shows only with an image list and an index inside it.
    return list && item->GetImageIndex() >= 0 && item->GetImageIndex() < list->Count();
}
} // namespace

// An image-list picture wins over the item's bitmap, and either one wins over the check mark.
TMenuMark MenuMarkOf(TMenuItem* item) {
    if (ShowsImage(item)) return mmImage;
    if (item->HasBitmap()) return mmBitmap;
    if (item->GetChecked()) return mmCheck;
    return mmNone;
}

TColor DisabledMenuTextColor(bool selected) {
    // Disabled text takes the button shadow colour, except on a selected row where highlight and
    // shadow resolve to the same colour; there it takes the button highlight colour.
    if (selected && ColorToRGB(clHighlight) == ColorToRGB(clBtnShadow)) return clBtnHighlight;
    return clBtnShadow;
}

// The shortcut area runs from the text rectangle's left to 10 pixels inside the item's right edge.
TRect ShortCutRect(const TRect& textRect, const TRect& item) {
    TRect r = textRect;
    r.Right = item.Right - 10;
    return r;
}

// Each axis is placed on its own. bpTiled, bpStretched and bpXY fall to the defaults and keep the
// rectangle's top-left with no offsets. For example, bpCenter in (0, 0, 100, 50) for a 20 by 10
// image gives (40, 20).
TPoint BackgroundImageOrigin(const TRect& r, int iw, int ih, TBackgroundPosition position, int offsetX,
                             int offsetY) {
    TPoint p(r.Left, r.Top);
    const int w = r.Width(), h = r.Height();
    switch (position) {
    case bpTopLeft:
    case bpBottomLeft:
        p.x = r.Left + offsetX;
        break;
    case bpTopRight:
    case bpBottomRight:
        p.x = r.Left + w - iw + offsetX;
        break;
    case bpTopCenter:
    case bpBottomCenter:
    case bpCenter:
        p.x = r.Left + (w - iw) / 2 + offsetX;
        break;
    default:
        break;
    }
    switch (position) {
    case bpTopLeft:
    case bpTopRight:
    case bpTopCenter:
        p.y = r.Top + offsetY;
        break;
    case bpBottomLeft:
    case bpBottomRight:
    case bpBottomCenter:
        p.y = r.Top + h - ih + offsetY;
        break;
    case bpCenter:
        p.y = r.Top + (h - ih) / 2 + offsetY;
        break;
    default:
        break;
    }
    return p;
}

// ---------------------------------------------------------------------------------------------
// 6. Measuring

namespace {
// The parts of a caption split at each backslash-n pair.
std::vector<AnsiString> CaptionParts(const AnsiString& caption) {
    // Splits at the two characters backslash and n, not at a line break. There is always at least
    // one part: a caption without the pair gives itself, and Open\nRecent written with a literal
    // backslash gives "Open" and "Recent".
    std::vector<AnsiString> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = caption.find("\\n", start);
        if (at == AnsiString::npos) {
            parts.push_back(caption.substr(start));
            return parts;
        }
        parts.push_back(caption.substr(start, at - start));
        start = at + 2;
    }
}

// Whether a side bar shows for the item: visible at its level and no visible item up to it
// starts a new column.
bool SideBarFor(const TAdvPopupMenu* menu, TMenuItem* item) {
    // The bar is left out for any item at or after the first visible sibling that starts a column,
    // that sibling included, so only the first column gets it.
    if (!menu->GetCurrentMenuStyler()->GetSideBar()->ShownAtLevel(MenuItemLevel(item))) return false;
    TMenuItem* parent = item->GetParent();
    if (!parent) return false;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* sibling = parent->GetItem(i);
        if (sibling->GetVisible() && sibling->GetBreak() != mbNone) return false;
        if (sibling == item) break;
    }
    return true;
}
} // namespace

void MeasureAdvMenuItem(const TAdvPopupMenu* menu, TMenuItem* item, const TMenuTextMeasure& text, int& width,
                        int& height) {
    // Width and height arrive holding the default measure; the steps below adjust them.
    TCustomAdvMenuStyler* s = menu->GetCurrentMenuStyler();
    // 1. separators
    if (item->IsLine()) {
        // A separator is the separator width plus 2 high and reports a width of -2.
        height = s->GetSeparator()->GetWidth() + 2;
        width = -2;
        return;
    }
    // 2. the icon bar and the picture
    width = s->GetIconBar()->GetSize();
    // An image list sets the height to at least its image height, an item bitmap to at least 16.
    // With neither, the height shrinks by 3, so after the 5 added below it is 2 above the default.
    if (TCustomImageList* list = menu->GetImages())
        height = std::max(height, list->GetHeight());
    else if (item->HasBitmap())
        height = std::max(height, 16);
    else
        height -= 3;
    width += 15;
    height += 5;
    // 3. the text
    const AnsiString caption = item->GetCaption();
    const std::vector<AnsiString> parts = CaptionParts(caption);
    // With notes on, only the first part is measured as the caption. With notes off, the whole
    // caption, backslash pairs included, is measured as one line.
    AnsiString shown = menu->GetShowNotes() ? parts.front() : caption;
    // The shortcut text is appended directly, so its width is counted with the caption's.
    if (item->GetShortCut()) shown += AdvShortCutToText(item->GetShortCut(), menu->GetIntlKeybShortCuts());
    // 5. its extent
    const TSize extent = text.ItemText(shown);
    width += extent.cx + 7;
    // With the styler's own font, the height is the text height plus 6, replacing the
    // picture-based height; for example, 14 gives 20.
    if (!s->GetUseSystemFont()) height = extent.cy + 6;
    // 6. the Windows key and the side bar
    if (item->GetShortCut() & scWin) width += text.ItemText(SWinKey).cx;
    // The Windows-key prefix, and a side bar with its splitter, widen the item.
    if (SideBarFor(menu, item)) width += s->GetSideBar()->GetSize() + s->GetSideBar()->GetSplitterWidth();
    // 7. even heights, the reserve
    if (height % 2) ++height;
    // Odd heights have just been rounded up (21 becomes 22). The 17 added here is the reserve that
    // DrawItemHandler takes off again.
    width += 17;
    // 8. notes lines
    if (menu->GetShowNotes() && parts.size() > 1) {
        // Each notes line adds the height of "gh" in the notes font, and the widest note can widen
        // the item.
        for (std::size_t i = 1; i < parts.size(); ++i) {
            height += text.NotesText("gh").cy;
            width = std::max(width, static_cast<int>(text.NotesText(parts[i]).cx));
        }
        // The last note is measured again with room for the reserve, the icon bar and 15 more.
        width = std::max(width, static_cast<int>(text.NotesText(parts.back()).cx) + 17 +
                                    s->GetIconBar()->GetSize() + 15);
    }
}

// ---------------------------------------------------------------------------------------------
// 7. Painting

namespace {

// The DC of a canvas with its font, text colour and a clear background selected (raw text calls
// draw with the canvas's font).
HDC TextDC(TCanvas* canvas) {
    // Measuring makes the canvas select its font into the DC, so the raw DrawText calls use the
    // canvas font.
    canvas->TextExtent(" ");
    HDC dc = canvas->GetHandle();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(canvas->GetFont()->GetColor())));
    return dc;
}

// The resource bitmaps of the glyphs, loaded once.
TBitmap* ResourceGlyph(const char* name) {
    // Cached by name for the life of the process. A resource that fails to load is kept as an
    // empty bitmap, which DrawCentred then skips.
    static std::map<AnsiString, std::unique_ptr<TBitmap>> glyphs;
    auto& slot = glyphs[name];
    if (!slot) {
        slot = std::make_unique<TBitmap>();
        try {
            slot->LoadFromResourceName(nullptr, name);
            slot->SetMonochrome(true);
            slot->SetTransparent(true);
        } catch (const Exception&) {
            slot->SetSize(0, 0);
        }
    }
    return slot.get();
}

// A glyph set by the user wins when it is not empty; otherwise the built-in resource is used.
TBitmap* GlyphOr(TBitmap* glyph, const char* resource) {
    return glyph && !glyph->GetEmpty() ? glyph : ResourceGlyph(resource);
}

// A framed gradient: the fill inside a one-pixel frame; disabled, the fill only.
void FramedFill(TCanvas* canvas, const TRect& r, TColor color, TColor colorTo, TGradientDirection direction,
                TColor border, bool disabled) {
    // The gradient fills the inside, one pixel in. The frame is drawn only when the item is
    // enabled and the frame colour is not clNone.
    const TRect inner(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    const TRect shown = ShownBox(canvas);
    PaintFills(canvas, GradientFills(color, colorTo, direction, inner, &shown));
    if (disabled || border == clNone) return;
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(border);
    canvas->FrameRect(r);
}

void SelectionFill(TCanvas* canvas, TSelectedItem* sel, const TRect& r, bool disabled) {
    // Without a mirror colour, the selection is one framed gradient. With one, the upper half
    // takes the normal gradient and the lower half the mirror gradient, so an inner height of 20
    // splits 10 and 10.
    if (sel->GetColorMirror() == clNone) {
        FramedFill(canvas, r, sel->GetColor(), sel->GetColorTo(), sel->GetGradientDirection(),
                   sel->GetBorderColor(), disabled);
        return;
    }
    const TRect inner(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    const int middle = inner.Top + inner.Height() / 2;
    const TRect shown = ShownBox(canvas);
    PaintFills(canvas, GradientFills(sel->GetColor(), sel->GetColorTo(), sel->GetGradientDirection(),
                                     TRect(inner.Left, inner.Top, inner.Right, middle), &shown));
    PaintFills(canvas,
               GradientFills(sel->GetColorMirror(), sel->GetColorMirrorTo(), sel->GetGradientDirection(),
                             TRect(inner.Left, middle, inner.Right, inner.Bottom), &shown));
    if (disabled) return;
    canvas->GetBrush()->SetColor(sel->GetBorderColor());
    canvas->FrameRect(r);
}

struct TCheckSet {
    TColor Color, ColorTo, Border;
    TGradientDirection Direction;
};

// A selected row takes the selected item's check or radio colours; any other row takes the icon
// bar's.
TCheckSet CheckSetOf(TCustomAdvMenuStyler* s, bool selected, bool radio) {
    if (selected) {
        TSelectedItem* p = s->GetSelectedItem();
        return radio ? TCheckSet{p->GetRadioColor(), p->GetRadioColorTo(), p->GetRadioBorder(),
                                 p->GetRadioGradientDirection()}
                     : TCheckSet{p->GetCheckColor(), p->GetCheckColorTo(), p->GetCheckBorder(),
                                 p->GetCheckGradientDirection()};
    }
    TIconBar* p = s->GetIconBar();
    return radio ? TCheckSet{p->GetRadioColor(), p->GetRadioColorTo(), p->GetRadioBorder(),
                             p->GetRadioGradientDirection()}
                 : TCheckSet{p->GetCheckColor(), p->GetCheckColorTo(), p->GetCheckBorder(),
                             p->GetCheckGradientDirection()};
}

// Draws a bitmap centred in a box, clipped to it.
void DrawCentred(TCanvas* canvas, TBitmap* bitmap, const TRect& box) {
    // The DC's clip is saved and restored around the draw, so a bitmap larger than the box is cut
    // at its edges without affecting later drawing.
    if (!bitmap || bitmap->GetEmpty()) return;
    const int x = box.Left + (box.Width() - bitmap->GetWidth()) / 2;
    const int y = box.Top + (box.Height() - bitmap->GetHeight()) / 2;
    HDC dc = canvas->GetHandle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, box.Left, box.Top, box.Right, box.Bottom);
    canvas->Draw(x, y, bitmap);
    RestoreDC(dc, saved);
}

// The caption routine: text in rect by format; measuring with DT_CALCRECT.
void DrawCaption(TAdvPopupMenu* menu, TMenuItem* item, TCanvas* canvas, AnsiString text, TRect& rect,
                 UINT format, TOwnerDrawState state) {
    // Draws a caption in rect, or measures it with DT_CALCRECT, using the row's font. A selected
    // row uses the selected-item font and other rows the styler's font, or the screen menu font
    // where the system font is chosen. Default items are bold and disabled items get the disabled
    // colour.
    TCustomAdvMenuStyler* s = menu->GetCurrentMenuStyler();
    const bool selected = InState(state, odSelected);
    if (menu->IsRightToLeft()) format |= DT_RIGHT | DT_RTLREADING;
    // An empty caption or a lone "&" is measured as a space, so it still gets a line height.
    if ((format & DT_CALCRECT) && (text.empty() || text == "&")) text += " ";
    canvas->GetBrush()->SetStyle(bsClear);
    TFont* font = canvas->GetFont();
    if (selected)
        font->Assign(s->GetSelectedItem()->GetUseSystemFont() ? ScreenMenuFont()
                                                              : s->GetSelectedItem()->GetFont());
    else
        font->Assign(s->GetUseSystemFont() ? ScreenMenuFont() : s->GetFont());
    if (item->GetDefault()) font->SetStyle(font->GetStyle() << fsBold);
    if (!item->GetEnabled()) font->SetColor(DisabledMenuTextColor(selected));
    RECT rc = rect;
    // Measuring always uses GDI DrawText, and only this path writes the result back into rect.
    if (s->GetTextRendering() == 0 || (format & DT_CALCRECT)) {
        DrawTextA(TextDC(canvas), text.c_str(), static_cast<int>(text.size()), &rc, format);
        rect = rc;
        return;
    }
    // GDI+ text: the canvas font's name and point size, hot-key prefixes shown, the same colour.
    TGPGraphics graphics(canvas->GetHandle());
    // Rendering 1 uses ClearType grid fitting; any other non-zero value uses anti-aliasing.
    graphics.SetTextRenderingHint(s->GetTextRendering() == 1 ? TextRenderingHintClearTypeGridFit
                                                             : TextRenderingHintAntiAlias);
    const WideString face = ToWideString(font->GetName().c_str(), -1);
    TGPFontFamily family(face.c_str());
    int style = FontStyleRegular;
    if (font->GetStyle().Contains(fsBold)) style |= FontStyleBold;
    if (font->GetStyle().Contains(fsItalic)) style |= FontStyleItalic;
    TGPFont gpFont(&family, static_cast<REAL>(font->GetSize()), style, UnitPoint);
    // An ellipsis request turns off wrapping and trims with an ellipsis character, the GDI+ form
    // of DT_END_ELLIPSIS.
    TGPStringFormat stringFormat((format & DT_END_ELLIPSIS) ? StringFormatFlagsNoWrap : 0);
    stringFormat.SetHotkeyPrefix(HotkeyPrefixShow);
    if (format & DT_END_ELLIPSIS) stringFormat.SetTrimming(StringTrimmingEllipsisCharacter);
    stringFormat.SetAlignment((format & DT_RIGHT)    ? StringAlignmentFar
                              : (format & DT_CENTER) ? StringAlignmentCenter
                                                     : StringAlignmentNear);
    TGPSolidBrush brush(ColorToARGB(font->GetColor()));
    graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &gpFont,
                        MakeRect(static_cast<REAL>(rect.Left), static_cast<REAL>(rect.Top),
                                 static_cast<REAL>(rect.Width()), static_cast<REAL>(rect.Height())),
                        &stringFormat, &brush);
}

void PaintSeparator(TCustomAdvMenuStyler* s, TCanvas* canvas, const TRect& r) {
    TSeparator* sep = s->GetSeparator();
    // The separator runs from the icon bar's edge to the item's right and is always faded
    // horizontally.
    const TRect line = SeparatorLineRect(r, s->GetIconBar()->GetSize(), sep->GetWidth());
    const TRect shown = ShownBox(canvas);
    PaintFills(canvas, LineEndFills(line, sep->GetMargin(), sep->GetGradientWidth(), sep->GetGradientType(),
                                    gdHorizontal, sep->GetColor(), sep->GetColorTo(), &shown));
}

void PaintNormalItem(TAdvPopupMenu* menu, TMenuItem* item, TCanvas* canvas, const TRect& r,
                     TOwnerDrawState state) {
    TCustomAdvMenuStyler* s = menu->GetCurrentMenuStyler();
    const bool selected = InState(state, odSelected);
    const bool enabled = item->GetEnabled();
    const int iconSize = s->GetIconBar()->GetSize();
    // 1. selection
    if (selected) SelectionFill(canvas, s->GetSelectedItem(), r, !enabled);
    // 2.-5. glyph box, check, image, bitmap or mark
    const TRect box = MenuGlyphBox(r, iconSize);
    // The picture kind and the check-box colours are chosen once for the steps below.
    const TMenuMark mark = MenuMarkOf(item);
    const TCheckSet set = CheckSetOf(s, selected, item->GetRadioItem());
    // Every checked item gets the box fill, so a checked item with an image shows the image on it.
    // A plain checked item is filled again below, with the selected border when selected.
    if (item->GetChecked())
        FramedFill(canvas, box, set.Color, set.ColorTo, set.Direction, set.Border, !enabled);
    if (mark == mmImage) {
        TCustomImageList* list = ImagesOf(item);
        bool drawEnabled = enabled;
        // A disabled image comes from the disabled list when that list holds the index. It is then
        // drawn as enabled so the list's own look shows.
        if (!enabled && menu->GetDisabledImages() &&
            item->GetImageIndex() < menu->GetDisabledImages()->Count()) {
            list = menu->GetDisabledImages();
            drawEnabled = true;
        }
        list->Draw(canvas, box.Left + (box.Width() - list->GetWidth()) / 2,
                   box.Top + (box.Height() - list->GetHeight()) / 2, item->GetImageIndex(), drawEnabled);
    } else if (mark == mmBitmap) {
        // Item bitmaps go in a 16 by 16 box centred in the glyph box.
        const TRect bitmapBox(box.Left + (box.Width() - 16) / 2, box.Top + (box.Height() - 16) / 2,
                              box.Left + (box.Width() - 16) / 2 + 16, box.Top + (box.Height() - 16) / 2 + 16);
        item->GetBitmap()->SetTransparent(true);
        DrawCentred(canvas, item->GetBitmap(), bitmapBox);
    } else if (mark == mmCheck) {
        FramedFill(canvas, box, set.Color, set.ColorTo, set.Direction,
                   selected ? s->GetSelectedItem()->GetBorderColor() : set.Border, !enabled);
        TMenuGlyphs* g = s->GetGlyphs();
        TBitmap* glyph = item->GetRadioItem() ? GlyphOr(g->GetRadio(), "ADVRADIOITEM")
                                              : GlyphOr(g->GetCheck(), "ADVCHECKITEM");
        const TColor old = canvas->GetFont()->GetColor();
        canvas->GetFont()->SetColor(clBtnText);
        DrawCentred(canvas, glyph, box);
        canvas->GetFont()->SetColor(old);
    }
    // 6. submenu arrow
    bool hasSub = false;
    // The arrow shows only when at least one sub-item is visible.
    for (int i = 0; i < item->Count(); ++i)
        hasSub = hasSub || item->GetItem(i)->GetVisible();
    if (hasSub) {
        TBitmap* arrow = GlyphOr(s->GetGlyphs()->GetSubMenu(), "ADVSUBMENUITEM");
        const int top = r.Top + (r.Height() - 5) / 2;
        // Right-to-left menus put the arrow 5 pixels from the left, others 8 from the right,
        // centred on a 5-pixel height.
        const int left = menu->IsRightToLeft() ? r.Left + 5 : r.Right - 8;
        canvas->GetFont()->SetColor(enabled ? clMenuText : DisabledMenuTextColor(selected));
        canvas->Draw(left, top, arrow);
    }
    // 7.-8. caption (and notes lines)
    TRect textRect = r;
    // Text starts 8 pixels past the icon bar.
    textRect.Left += iconSize + 8;
    UINT align = DT_LEFT;
    if (menu->GetAlignment() == paRight) align = DT_RIGHT;
    if (menu->GetAlignment() == paCenter) align = DT_CENTER;
    const UINT format = align | DT_SINGLELINE | DT_EXPANDTABS;
    const std::vector<AnsiString> parts = CaptionParts(item->GetCaption());
    const bool notes = menu->GetShowNotes() && parts.size() > 1;
    const AnsiString caption = notes ? parts.front() : item->GetCaption();
    TRect measured = textRect;
    // The caption is measured first so the caption and notes block can be centred vertically.
    DrawCaption(menu, item, canvas, caption, measured, format | DT_CALCRECT | DT_NOCLIP, state);
    int blockHeight = measured.Height();
    int notesLine = 0;
    if (notes) {
        canvas->GetFont()->Assign(s->GetNotesFont());
        notesLine = canvas->TextHeight("gh");
        // For example, a caption 16 high and two notes lines of 13 make a block of 42; in a
        // 46-high item the block starts 2 pixels down.
        blockHeight += notesLine * static_cast<int>(parts.size() - 1);
    }
    TRect drawRect = textRect;
    drawRect.Top = r.Top + (r.Height() - blockHeight) / 2;
    drawRect.Bottom = drawRect.Top + measured.Height();
    // A caption too wide for the item (a menu as wide as the screen) ends in an ellipsis before
    // the shortcut instead of running under it.
    UINT captionFormat = format;
    TRect captionRect = drawRect;
    if (item->GetShortCut()) {
        TRect shortCut = drawRect;
        DrawCaption(menu, item, canvas, AdvShortCutToText(item->GetShortCut(), menu->GetIntlKeybShortCuts()),
                    shortCut, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT | DT_NOCLIP, state);
        // For example, item right 300 gives a shortcut area ending at 290, and a 40-wide shortcut
        // leaves the caption room up to 242.
        const int limit = ShortCutRect(drawRect, r).Right - shortCut.Width() - 8;
        if (measured.Right > limit) {
            captionRect.Right = std::max(captionRect.Left, limit);
            captionFormat |= DT_END_ELLIPSIS;
        }
    }
    DrawCaption(menu, item, canvas, caption, captionRect, captionFormat, state);
    drawRect.Top = captionRect.Top;
    drawRect.Bottom = captionRect.Bottom;
    if (notes) {
        // Notes lines follow below the caption, one notes height each, drawn with GDI in the notes
        // font.
        int y = drawRect.Bottom;
        for (std::size_t i = 1; i < parts.size(); ++i) {
            canvas->GetFont()->Assign(s->GetNotesFont());
            canvas->GetBrush()->SetStyle(bsClear);
            RECT rc{textRect.Left, y, textRect.Right, y + notesLine};
            DrawTextA(TextDC(canvas), parts[i].c_str(), static_cast<int>(parts[i].size()), &rc, format);
            y += notesLine;
        }
    }
    // 9. shortcut
    if (item->GetShortCut()) {
        // The shortcut is right-aligned on the caption's row.
        TRect sr = ShortCutRect(drawRect, r);
        const AnsiString text = AdvShortCutToText(item->GetShortCut(), menu->GetIntlKeybShortCuts());
        DrawCaption(menu, item, canvas, text, sr, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX, state);
    }
}

// The side bar over the menu rectangle: background, image, caption, splitter.
void PaintSideBar(TCustomAdvMenuStyler* s, TCanvas* canvas, const TRect& menuRect) {
    // The side bar covers the whole menu height at its left with a gradient background, an
    // optional image, a rotated caption and a splitter.
    TSideBar* bar = s->GetSideBar();
    const TRect area(menuRect.Left, menuRect.Top, menuRect.Left + bar->GetSize(), menuRect.Bottom);
    TBackground* bg = bar->GetBackground();
    const TRect shown = ShownBox(canvas);
    PaintFills(canvas, GradientFills(bg->GetColor(), bg->GetColorTo(), bg->GetGradientDirection(), area, &shown));
    TBackground* image = bar->GetImage();
    // The image is drawn only when its colour is not clNone and a non-empty graphic is loaded.
    if (image->GetColor() != clNone && image->GetImage()->GetGraphic() &&
        !image->GetImage()->GetGraphic()->GetEmpty()) {
        TGraphic* g = image->GetImage()->GetGraphic();
        const TPoint at = BackgroundImageOrigin(area, g->GetWidth(), g->GetHeight(), image->GetPosition(),
                                                image->GetOffsetX(), image->GetOffsetY());
        canvas->Draw(at.x, at.y, g);
    }
    if (!bar->GetCaption().empty()) {
        canvas->GetFont()->Assign(bar->GetFont());
        // Orientation is in tenths of a degree: 900 writes bottom to top, 2700 top to bottom.
        canvas->GetFont()->SetOrientation(bar->GetDirection() == dDownToUp ? 900 : 2700);
        canvas->GetBrush()->SetStyle(bsClear);
        const int tw = canvas->TextWidth(bar->GetCaption()), th = canvas->TextHeight(bar->GetCaption());
        // along is where the text starts on the upward axis: 4 from the bottom, centred, or ending
        // 4 from the top. Downward text mirrors it, so in an area from 0 to 200, left alignment
        // starts at 196 going up and at 4 going down.
        int along = area.Bottom - 4;
        if (bar->GetAlignment() == taCenter) along = area.Top + (area.Height() + tw) / 2;
        if (bar->GetAlignment() == taRightJustify) along = area.Top + 4 + tw;
        const bool up = bar->GetDirection() == dDownToUp;
        const int x = up ? area.Left + (area.Width() - th) / 2 : area.Left + (area.Width() + th) / 2;
        const int y = up ? along : area.Top + area.Bottom - along;
        if (bar->GetShadowColor() != clNone) {
            canvas->GetFont()->SetColor(bar->GetShadowColor());
            canvas->TextOut(x + bar->GetDepth(), y + bar->GetDepth(), bar->GetCaption());
            canvas->GetFont()->SetColor(bar->GetFont()->GetColor());
        }
        canvas->TextOut(x, y, bar->GetCaption());
        canvas->GetFont()->SetOrientation(0);
    }
    // The splitter sits just right of the bar and fades vertically at its ends.
    const TRect splitter(area.Right, area.Top, area.Right + bar->GetSplitterWidth(), area.Bottom);
    PaintFills(canvas, LineEndFills(splitter, bar->GetSplitterMargin(), bar->GetSplitterGradientWidth(),
                                    bar->GetSplitterGradientType(), gdVertical, bar->GetSplitterColor(),
                                    bar->GetSplitterColorTo(), &shown));
}

} // namespace

// Paints one item and its share of the menu: the side bar, the icon bar, the background with its
// cached picture, then the item itself. Finally SetupMenuWindow frames the window after every
// item.
void DrawAdvMenuItem(TAdvPopupMenu* menu, TMenuItem* item, TCanvas* canvas, const TRect& rect,
                     TOwnerDrawState state) {
    TCustomAdvMenuStyler* s = menu->GetCurrentMenuStyler();
    TRect r = rect;
    const bool side = SideBarFor(menu, item);
    // 1.-2. side bar and the menu rectangle
    TMenuWindowInfo info;
    const HWND window = WindowFromDC(canvas->GetHandle());
    const bool inWindow = GetMenuWindowInfo(window, info);
    TRect all = r;
    // The union of all item rectangles gives the menu's extent. Its top-left maps item coordinates
    // into the background cache, and the 17-pixel reserve is taken off the width.
    if (inWindow && !info.ItemRects.empty()) {
        all = info.ItemRects.front();
        for (const TRect& ir : info.ItemRects)
            all = TRect(std::min(all.Left, ir.Left), std::min(all.Top, ir.Top), std::max(all.Right, ir.Right),
                        std::max(all.Bottom, ir.Bottom));
    }
    const TPoint origin(all.Left, all.Top);
    const TRect menuRect(0, 0, all.Width() - 17, all.Height());
    if (side) {
        r.Left += s->GetSideBar()->GetSize() + s->GetSideBar()->GetSplitterWidth();
        // The side bar is painted only when the window's first item is drawn, over the whole menu
        // rectangle.
        if (inWindow && !info.Items.empty() && info.Items.front() == item) PaintSideBar(s, canvas, menuRect);
    }
    // 3. icon bar
    TIconBar* bar = s->GetIconBar();
    const TRect icon(r.Left, r.Top, r.Left + bar->GetSize(), r.Bottom);
    const TRect shown = ShownBox(canvas);
    PaintFills(canvas, GradientFills(bar->GetColor(), bar->GetColorTo(), bar->GetGradientDirection(), icon, &shown));
    // An optional one-pixel line down the icon bar's last column.
    if (bar->GetSeparatorColor() != clNone) {
        canvas->GetPen()->SetColor(bar->GetSeparatorColor());
        canvas->MoveTo(icon.Right - 1, icon.Top);
        canvas->LineTo(icon.Right - 1, icon.Bottom);
    }
    // 4. background
    TBackground* bg = s->GetBackground();
    TRect back(icon.Right, r.Top, r.Right, r.Bottom);
    // The area is first filled solid in the background colour, so the margins keep that colour
    // around the inset gradient.
    PaintFills(canvas, {{back, Rgb(bg->GetColor())}});
    if (bg->GetMarginX() || bg->GetMarginY())
        back = TRect(back.Left + bg->GetMarginX(), back.Top + bg->GetMarginY(), back.Right - bg->GetMarginX(),
                     back.Bottom - bg->GetMarginY());
    PaintFills(canvas, GradientFills(bg->GetColor(), bg->GetColorTo(), bg->GetGradientDirection(), back, &shown));
    TGraphic* picture = bg->GetImage()->GetGraphic();
    if (picture && !picture->GetEmpty() && menuRect.Width() > 0 && menuRect.Height() > 0) {
        TBitmap* cache = s->GetBackgroundCache();
        // The cache holds the gradient and picture for the whole menu and is redrawn only when the
        // menu size changes; each item copies just its slice.
        if (cache->GetWidth() != menuRect.Width() || cache->GetHeight() != menuRect.Height()) {
            cache->SetSize(menuRect.Width(), menuRect.Height());
            PaintFills(cache->GetCanvas(),
                       GradientFills(bg->GetColor(), bg->GetColorTo(), bg->GetGradientDirection(), menuRect));
            if (auto* b = dynamic_cast<TBitmap*>(picture)) b->SetTransparent(true);
            const TPoint at = BackgroundImageOrigin(menuRect, picture->GetWidth(), picture->GetHeight(),
                                                    bg->GetPosition(), bg->GetOffsetX(), bg->GetOffsetY());
            cache->GetCanvas()->Draw(at.x, at.y, picture);
        }
        // The item's background area moved into menu coordinates, where the same pixels sit in the
        // cache.
        const TRect from(back.Left - origin.x, back.Top - origin.y, back.Right - origin.x,
                         back.Bottom - origin.y);
        canvas->CopyRect(back, cache->GetCanvas(), from);
    }
    // 5. the item
    if (item->IsLine())
        PaintSeparator(s, canvas, r);
    else
        PaintNormalItem(menu, item, canvas, r, state);
    // 6. the window
    SetupMenuWindow(canvas->GetHandle(), item, s->GetMenuBorderColor(), s->GetBackground()->GetColor());
}

// ---------------------------------------------------------------------------------------------
// 8. Module start and exit

namespace {
// A function-local lock made on first use, so it exists even when the start code runs during
// static initialisation.
std::mutex& ModuleLock() {
    static std::mutex lock;
    return lock;
}
int gStartCount = 0;
BOOL gSavedAnimation = FALSE;

// Starts the module when it loads and ends it when it unloads; explicit calls add to the same
// count.
struct TAdvMenusModule {
    TAdvMenusModule() { AdvMenusStart(); }
    ~TAdvMenusModule() { AdvMenusExit(); }
} advMenusModule;
} // namespace

void AdvMenusStart() {
    std::lock_guard lock(ModuleLock());
    // Only the first start saves the menu animation setting and turns it off for the whole system,
    // broadcasting the change.
    if (gStartCount++ > 0) return;
    SystemParametersInfoA(SPI_GETMENUANIMATION, 0, &gSavedAnimation, 0);
    SystemParametersInfoA(SPI_SETMENUANIMATION, 0, nullptr, SPIF_SENDCHANGE);
}

void AdvMenusExit() {
    std::lock_guard lock(ModuleLock());
    // Extra exits at zero do nothing; the last one restores the saved setting.
    if (gStartCount == 0 || --gStartCount > 0) return;
    SystemParametersInfoA(SPI_SETMENUANIMATION, 0,
                          reinterpret_cast<void*>(static_cast<std::intptr_t>(gSavedAnimation)),
                          SPIF_SENDCHANGE);
}

int AdvMenusStartCount() {
    std::lock_guard lock(ModuleLock());
    return gStartCount;
}
