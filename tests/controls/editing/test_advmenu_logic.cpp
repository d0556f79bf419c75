// Styled popup menu logic as tables: appearance defaults, style assignment, popup placement, item
// measuring with an injected text measurer, background image origins, gradient and line-end
// fills, glyph box, marks, text colours and shortcut texts.
#include "editing/AdvMenuUtil.h"
#include "editing/AdvMenus.h"
#include "office/GDIPicture.h"
#include "testing/MenuTesting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Advmenus;

namespace {

// One named default: a getter's result and the expected value, with colours, enums and bools all
// widened to long long so that one table type holds them all.
struct TDefault {
    const char* Name;
    long long Actual;
    long long Expected;
};

// The row's name is streamed on failure so the report says which property differs.
void CheckDefaults(const std::vector<TDefault>& rows) {
    for (const TDefault& row : rows)
        EXPECT_EQ(row.Actual, row.Expected) << row.Name;
}

} // namespace

// Each row reads a getter of a freshly built icon bar; a ColorTo of clNone gives a solid fill, as
// AdvMenuFills.SolidAndEmptyCases shows.
TEST(AdvMenuDefaults, IconBar) {
    TIconBar b;
    CheckDefaults({{"Color", b.GetColor(), 0xFFF9F9},
                   {"ColorTo", b.GetColorTo(), 0xBBA0A1},
                   {"GradientDirection", b.GetGradientDirection(), gdHorizontal},
                   {"CheckColor", b.GetCheckColor(), 0x6FC0FF},
                   {"CheckColorTo", b.GetCheckColorTo(), clNone},
                   {"CheckBorder", b.GetCheckBorder(), 0x6F4B4B},
                   {"CheckGradientDirection", b.GetCheckGradientDirection(), gdVertical},
                   {"RadioColor", b.GetRadioColor(), 0x6FC0FF},
                   {"RadioColorTo", b.GetRadioColorTo(), clNone},
                   {"RadioBorder", b.GetRadioBorder(), 0x6F4B4B},
                   {"RadioGradientDirection", b.GetRadioGradientDirection(), gdVertical},
                   {"SeparatorColor", b.GetSeparatorColor(), clNone},
                   {"Size", b.GetSize(), 24}});
}

TEST(AdvMenuDefaults, SelectedItem) {
    TSelectedItem s;
    CheckDefaults({{"Color", s.GetColor(), 0xC2EEFF},
                   {"ColorTo", s.GetColorTo(), clNone},
                   {"ColorMirror", s.GetColorMirror(), clNone},
                   {"ColorMirrorTo", s.GetColorMirrorTo(), clNone},
                   {"GradientDirection", s.GetGradientDirection(), gdVertical},
                   {"BorderColor", s.GetBorderColor(), 0x6F4B4B},
                   {"UseSystemFont", s.GetUseSystemFont(), true},
                   {"CheckColor", s.GetCheckColor(), 0x3E80FE},
                   {"CheckColorTo", s.GetCheckColorTo(), clNone},
                   {"CheckBorder", s.GetCheckBorder(), 0x6F4B4B},
                   {"RadioColor", s.GetRadioColor(), 0x3E80FE},
                   {"RadioBorder", s.GetRadioBorder(), 0x6F4B4B},
                   {"RadioGradientDirection", s.GetRadioGradientDirection(), gdVertical}});
}

TEST(AdvMenuDefaults, RootItem) {
    TRootItem r;
    CheckDefaults({{"Color", r.GetColor(), 0xE5D7D7},
                   {"ColorTo", r.GetColorTo(), 0xF7F2F2},
                   {"GradientDirection", r.GetGradientDirection(), gdHorizontal},
                   {"UseSystemFont", r.GetUseSystemFont(), true},
                   {"SelectedColor", r.GetSelectedColor(), 0xF2E8E8},
                   {"SelectedColorTo", r.GetSelectedColorTo(), 0xCDB8B9},
                   {"SelectedColorMirror", r.GetSelectedColorMirror(), clNone},
                   {"SelectedBorderColor", r.GetSelectedBorderColor(), 0x947C7C},
                   {"SelectedTextColor", r.GetSelectedTextColor(), clWindowText},
                   {"HoverColor", r.GetHoverColor(), 0xCFF6FF},
                   {"HoverColorTo", r.GetHoverColorTo(), 0x9DD8FF},
                   {"HoverBorderColor", r.GetHoverBorderColor(), 0x6F4B4B},
                   {"HoverTextColor", r.GetHoverTextColor(), clWindowText}});
}

// Four parts in one test. The image and font style are compared as bools because the table holds
// numbers, and font names, being strings, are checked outside the table.
TEST(AdvMenuDefaults, BackgroundSeparatorSideBarAndButtons) {
    TBackground bg;
    CheckDefaults({{"Background.Color", bg.GetColor(), 0xFFFAFD},
                   {"Background.ColorTo", bg.GetColorTo(), clNone},
                   {"Background.GradientDirection", bg.GetGradientDirection(), gdVertical},
                   {"Background.Position", bg.GetPosition(), bpCenter},
                   {"Background.Image empty", bg.GetImage()->GetGraphic() == nullptr, true}});
    TSeparator sep;
    CheckDefaults({{"Separator.Color", sep.GetColor(), 0x8F6D6E},
                   {"Separator.ColorTo", sep.GetColorTo(), clNone},
                   {"Separator.GradientDirection", sep.GetGradientDirection(), gdHorizontal},
                   {"Separator.Width", sep.GetWidth(), 1},
                   {"Separator.GradientType", sep.GetGradientType(), gtBoth},
                   {"Separator.GradientWidth", sep.GetGradientWidth(), 0},
                   {"Separator.Margin", sep.GetMargin(), 2}});
    TSideBar side;
    CheckDefaults({{"SideBar.Visible", side.GetVisible(), false},
                   {"SideBar.VisibleIn", side.GetVisibleIn(), viFirstVisible},
                   {"SideBar.Size", side.GetSize(), 24},
                   {"SideBar.SplitterColor", side.GetSplitterColor(), 0x808080},
                   {"SideBar.SplitterColorTo", side.GetSplitterColorTo(), clNone},
                   {"SideBar.SplitterWidth", side.GetSplitterWidth(), 1},
                   {"SideBar.SplitterGradientType", side.GetSplitterGradientType(), gtBoth},
                   {"SideBar.BorderColor", side.GetBorderColor(), 0xA19D9D},
                   {"SideBar.Alignment", side.GetAlignment(), taLeftJustify},
                   {"SideBar.ShadowColor", side.GetShadowColor(), clNone},
                   {"SideBar.Depth", side.GetDepth(), 1},
                   {"SideBar.Direction", side.GetDirection(), dDownToUp},
                   {"SideBar.Font.Size", side.GetFont()->GetSize(), 14},
                   {"SideBar.Font.Color", side.GetFont()->GetColor(), clWhite},
                   {"SideBar.Font bold italic",
                    side.GetFont()->GetStyle() == (TFontStyles() << fsBold << fsItalic), true}});
    EXPECT_EQ(side.GetFont()->GetName(), "Tahoma");
    TButtonAppearance button;
    CheckDefaults({{"Button.Color", button.GetColor(), clNone},
                   {"Button.HoverColor", button.GetHoverColor(), 0xD2BDB6},
                   {"Button.DownColor", button.GetDownColor(), 0xB59285},
                   {"Button.BorderColor", button.GetBorderColor(), clNone},
                   {"Button.HoverBorderColor", button.GetHoverBorderColor(), 0x6A240A},
                   {"Button.DownBorderColor", button.GetDownBorderColor(), 0x6A240A},
                   {"Button.UseSystemFont", button.GetUseSystemFont(), true}});
    // The caption font's default name depends on IsVistaOrLater.
    EXPECT_EQ(button.GetCaptionFont()->GetName(), IsVistaOrLater() ? "Segoe UI" : "Tahoma");
    TMenuGlyphs glyphs;
    // Each glyph slot starts empty.
    EXPECT_TRUE(glyphs.GetSubMenu()->GetEmpty());
    EXPECT_TRUE(glyphs.GetCheck()->GetEmpty());
    EXPECT_TRUE(glyphs.GetRadio()->GetEmpty());
}

// A new menu builds its own styler, named "InternalMenuStyler", while its MenuStyler property
// stays null.
TEST(AdvMenuDefaults, StylerAndMenu) {
    TAdvPopupMenu menu(nullptr);
    TCustomAdvMenuStyler* s = menu.GetCurrentMenuStyler();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s, menu.GetInternalMenuStyler());
    EXPECT_EQ(s->GetName(), "InternalMenuStyler");
    EXPECT_EQ(menu.GetMenuStyler(), nullptr);
    EXPECT_EQ(s->GetMenuBorderColor(), 0x7C7C94);
    EXPECT_TRUE(s->GetUseSystemFont());
    EXPECT_EQ(s->GetNotesFont()->GetColor(), 0x808080);
    // The notes font is two sizes smaller than the screen's menu font.
    EXPECT_EQ(s->GetNotesFont()->GetSize(), ScreenMenuFont()->GetSize() - 2);
    EXPECT_EQ(s->GetFont()->GetName(), ScreenMenuFont()->GetName());
    EXPECT_TRUE(menu.GetOwnerDraw());
    EXPECT_FALSE(menu.GetIntlKeybShortCuts());
    EXPECT_TRUE(menu.GetShowNotes());
    EXPECT_EQ(menu.GetVersion(), "2.5.2.4");
    // SetVersion is ignored; the version stays fixed.
    menu.SetVersion("9.9");
    EXPECT_EQ(menu.GetVersion(), "2.5.2.4");
    EXPECT_EQ(menu.GetVersionNr(), 0x02050204u);
}

// Sizes below 16 store 16, while 30 is kept as it is.
TEST(AdvMenuStyler, IconBarSizeBelowSixteenStoresSixteen) {
    TIconBar b;
    b.SetSize(10);
    EXPECT_EQ(b.GetSize(), 16);
    b.SetSize(30);
    EXPECT_EQ(b.GetSize(), 30);
}

// OnChange fires only when a value actually changes: 0xD2BDB6 is already the hover colour, so the
// first set counts nothing and the next two count 2.
TEST(AdvMenuStyler, ButtonAppearanceFiresOnlyForChanges) {
    TButtonAppearance b;
    int changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    b.SetHoverColor(0xD2BDB6);
    EXPECT_EQ(changes, 0);
    b.SetHoverColor(clRed);
    b.SetDownBorderColor(clBlue);
    EXPECT_EQ(changes, 2);
    // Turning UseSystemFont back on replaces the Arial name set in between with the system caption
    // font.
    b.SetUseSystemFont(false);
    b.GetCaptionFont()->SetName("Arial");
    b.SetUseSystemFont(true);
    EXPECT_EQ(b.GetCaptionFont()->GetName(), IsVistaOrLater() ? "Segoe UI" : "Tahoma");
}

// An assigned styler replaces the internal one, which is freed, and links back to the menu.
// Setting null makes a new internal styler with the stock defaults, not the assigned styler's red
// and lime, and the assigned styler is unlinked.
TEST(AdvMenuStyler, NilMenuStylerBringsBackTheInternalDefaults) {
    TComponent owner(nullptr);
    auto* styler = new TCustomAdvMenuStyler(&owner);
    styler->GetIconBar()->SetColor(clRed);
    styler->GetSelectedItem()->SetBorderColor(clLime);
    TAdvPopupMenu menu(&owner);
    menu.SetMenuStyler(styler);
    EXPECT_EQ(menu.GetCurrentMenuStyler(), styler);
    EXPECT_EQ(menu.GetInternalMenuStyler(), nullptr);
    EXPECT_EQ(styler->GetMenu(), &menu);
    menu.SetMenuStyler(nullptr);
    TCustomAdvMenuStyler* internal = menu.GetCurrentMenuStyler();
    ASSERT_NE(internal, nullptr);
    EXPECT_NE(internal, styler);
    EXPECT_EQ(internal->GetName(), "InternalMenuStyler");
    EXPECT_EQ(internal->GetIconBar()->GetColor(), 0xFFF9F9);
    EXPECT_EQ(internal->GetSelectedItem()->GetBorderColor(), 0x6F4B4B);
    EXPECT_EQ(styler->GetMenu(), nullptr);
}

// Deleting the assigned styler clears the menu's reference to it, and a new internal styler takes
// its place, so the current styler is not null afterwards.
TEST(AdvMenuStyler, FreedStylerGivesWayToANewInternalOne) {
    TComponent owner(nullptr);
    auto* styler = new TCustomAdvMenuStyler(&owner);
    TAdvPopupMenu menu(nullptr);
    menu.SetMenuStyler(styler);
    delete styler;
    EXPECT_EQ(menu.GetMenuStyler(), nullptr);
    ASSERT_NE(menu.GetCurrentMenuStyler(), nullptr);
    EXPECT_EQ(menu.GetCurrentMenuStyler()->GetName(), "InternalMenuStyler");
}

// Assign copies background, icon bar, selected item, root item, side bar, separator, font and
// UseSystemFont; the last three checks show which parts are left at their defaults.
TEST(AdvMenuStyler, AssignCopiesOnlyTheListedParts) {
    TCustomAdvMenuStyler from(nullptr), to(nullptr);
    from.GetBackground()->SetColor(0x010203);
    from.GetIconBar()->SetSize(40);
    from.GetSelectedItem()->SetColor(0x040506);
    from.GetRootItem()->SetHoverColor(0x070809);
    from.GetSideBar()->SetSize(33);
    from.GetSeparator()->SetMargin(7);
    from.GetFont()->SetName("Arial");
    from.SetUseSystemFont(false);
    from.SetMenuBorderColor(clRed);
    from.GetNotesFont()->SetColor(clBlue);
    from.GetButtonAppearance()->SetHoverColor(clLime);
    to.Assign(&from);
    EXPECT_EQ(to.GetBackground()->GetColor(), 0x010203);
    EXPECT_EQ(to.GetIconBar()->GetSize(), 40);
    EXPECT_EQ(to.GetSelectedItem()->GetColor(), 0x040506);
    EXPECT_EQ(to.GetRootItem()->GetHoverColor(), 0x070809);
    EXPECT_EQ(to.GetSideBar()->GetSize(), 33);
    EXPECT_EQ(to.GetSeparator()->GetMargin(), 7);
    EXPECT_EQ(to.GetFont()->GetName(), "Arial");
    EXPECT_FALSE(to.GetUseSystemFont());
    // Not copied: border colour, notes font, button appearance.
    EXPECT_EQ(to.GetMenuBorderColor(), 0x7C7C94);
    EXPECT_EQ(to.GetNotesFont()->GetColor(), 0x808080);
    EXPECT_EQ(to.GetButtonAppearance()->GetHoverColor(), 0xD2BDB6);
}

// An icon bar takes the colours and direction from a background, while its own Size keeps the
// default 24.
TEST(AdvMenuStyler, GradientBarAssignTakesTheGradientPartOfAnyBar) {
    TIconBar bar;
    TBackground bg;
    bg.SetColor(0x112233);
    bg.SetColorTo(0x445566);
    bg.SetGradientDirection(gdHorizontal);
    bar.Assign(&bg);
    EXPECT_EQ(bar.GetColor(), 0x112233);
    EXPECT_EQ(bar.GetColorTo(), 0x445566);
    EXPECT_EQ(bar.GetSize(), 24);
}

// ---------------------------------------------------------------------------------------------
// Popup placement

TEST(AdvMenuPopup, XByAlignment) {
    struct TRow {
        const char* Name;
        int X, W;
        TPopupAlignment Alignment;
        int Screen, Expected;
    };
    // Each row gives the click x, the menu width, the alignment, the screen width and the x
    // AdvPopupX returns. The last two rows show the result clamped to Screen - 1 = 1023 for a
    // 1024-pixel screen.
    const TRow rows[] = {
        {"left, room", 100, 120, paLeft, 1024, 100},
        {"left, near the right edge", 900, 120, paLeft, 1024, 917},
        {"left, exactly at the limit", 870, 120, paLeft, 1024, 887},
        {"right, room on the left", 300, 120, paRight, 1024, 317},
        {"right, no room on the left", 100, 120, paRight, 1024, 100},
        {"centre", 300, 120, paCenter, 1024, 308},
        {"clamped to screen width - 1", 1020, 120, paLeft, 1024, 1023},
        {"centre clamped", 1020, 50, paCenter, 1024, 1023},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(AdvPopupX(r.X, r.W, r.Alignment, r.Screen), r.Expected) << r.Name;
}

// A menu with no items fires no OnPopup, opens no window and does not count as open.
TEST(AdvMenuPopup, EmptyMenuDoesNotOpen) {
    TAdvPopupMenu menu(nullptr);
    int popups = 0, windows = 0;
    menu.OnPopup = [&](TObject*) { ++popups; };
    // The hook only counts windows; the previous hook is put back right after Popup.
    MenuTesting::TMenuWindowHook old = MenuTesting::SetMenuWindowHook([&](HWND) { ++windows; });
    menu.Popup(10, 10);
    MenuTesting::SetMenuWindowHook(old);
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(popups, 0);
    EXPECT_FALSE(menu.IsOpen());
}

// ---------------------------------------------------------------------------------------------
// Measuring (item font: 6 pixels a character, 13 high; notes font: 5 a character, 11 high)

namespace {
// Replaces font measuring, so every width below follows from caption lengths alone.
TMenuTextMeasure FixedMeasure() {
    TMenuTextMeasure m;
    m.ItemText = [](const AnsiString& t) { return TSize(6 * static_cast<int>(t.size()), 13); };
    m.NotesText = [](const AnsiString& t) { return TSize(5 * static_cast<int>(t.size()), 11); };
    return m;
}

struct TMeasured {
    int Width, Height;
};

// Width starts at 0 and height at the preset, as the measuring call expects them; 17 is the
// default preset the row comments assume.
TMeasured Measure(TAdvPopupMenu& menu, TMenuItem* item, int presetHeight = 17) {
    int w = 0, h = presetHeight;
    MeasureAdvMenuItem(&menu, item, FixedMeasure(), w, h);
    return {w, h};
}
} // namespace

// A separator measures -2 by 3, its height being the default separator Width 1 plus 2. "100ms" is
// 5 characters at 6 pixels, so 24 + 15 + 30 + 7 + 17 = 93. For "Save" with Ctrl+S, the 4 caption
// characters and the 6 of "Ctrl+S" make 10 characters; with Win+S, "Win+" is counted twice, adding
// 24 to the 9 characters.
TEST(AdvMenuMeasure, Table) {
    TAdvPopupMenu menu(nullptr);
    struct TRow {
        const char* Name;
        AnsiString Caption;
        TShortCut ShortCut;
        bool ShowNotes;
        int Width, Height;
    };
    // Plain item: width 24 + 15 + text + 7 + 17; height 17 - 3 + 5 = 19, made even = 20.
    const TRow rows[] = {
        {"separator", "-", 0, true, -2, 3},
        {"plain 100ms", "100ms", 0, true, 24 + 15 + 30 + 7 + 17, 20},
        {"plain AVI", "AVI", 0, true, 24 + 15 + 18 + 7 + 17, 20},
        {"shortcut text added", "Save", ShortCut('S', TShiftState(ssCtrl)), true, 24 + 15 + 6 * 10 + 7 + 17,
         20},
        {"Win+ counted twice", "Save", static_cast<TShortCut>(scWin | 'S'), true,
         24 + 15 + 6 * 9 + 7 + 24 + 17, 20},
        // Notes: two lines of 11; the last line's width + 17 + 24 + 15 wins.
        {"notes shown", "Main\\nx\\nlonger notes line", 0, true, 17 * 5 + 17 + 24 + 15, 20 + 22},
        {"notes off: shown as text", "Main\\nx\\nlonger notes line", 0, false, 24 + 15 + 6 * 26 + 7 + 17, 20},
        {"wide first notes line", "M\\nabcdefghijklmnopqrstuvwxyzabcd\\ny", 0, true, 30 * 5, 20 + 22},
    };
    // For "notes shown", the caption is "Main" and the notes lines are "x" and the 17-character
    // "longer notes line", so the width is 85 + 17 + 24 + 15 = 141. In the last row the
    // 30-character first notes line gives 30 * 5 = 150, more than the other candidates.
    for (const TRow& r : rows) {
        TMenuItem item(nullptr);
        item.SetCaption(r.Caption);
        item.SetShortCut(r.ShortCut);
        menu.SetShowNotes(r.ShowNotes);
        const TMeasured m = Measure(menu, &item);
        EXPECT_EQ(m.Width, r.Width) << r.Name;
        EXPECT_EQ(m.Height, r.Height) << r.Name;
    }
}

// For each preset from 10 to 29 the height comes out even and at least 2 above the preset, so 17
// gives 20.
TEST(AdvMenuMeasure, HeightsAreAlwaysEven) {
    TAdvPopupMenu menu(nullptr);
    TMenuItem item(nullptr);
    item.SetCaption("FIT");
    for (int preset = 10; preset < 30; ++preset) {
        const TMeasured m = Measure(menu, &item, preset);
        EXPECT_EQ(m.Height % 2, 0) << preset;
        EXPECT_GE(m.Height, preset + 2) << preset;
    }
    // Without the standard height the text height + 6 counts, still even.
    menu.GetCurrentMenuStyler()->SetUseSystemFont(false);
    EXPECT_EQ(Measure(menu, &item).Height, 20); // 13 + 6 = 19 -> 20
}

// A 16-pixel bitmap lifts a preset of 10 to 16 + 5 = 21, made even to 22; an image list 24 high
// overrides the bitmap and gives 30.
TEST(AdvMenuMeasure, PicturesRaiseTheHeight) {
    TAdvPopupMenu menu(nullptr);
    TMenuItem item(nullptr);
    item.SetCaption("AVI");
    item.GetBitmap()->SetSize(16, 16);
    EXPECT_EQ(Measure(menu, &item, 10).Height, 16 + 5 + 1); // at least 16, + 5, even
    TImageList images(nullptr);
    images.SetHeight(24);
    menu.SetImages(&images);
    EXPECT_EQ(Measure(menu, &item, 10).Height, 24 + 5 + 1);
    // The list is unhooked before it is destroyed, since it is declared after the menu and goes
    // first.
    menu.SetImages(nullptr);
}

// The icon bar grows from its default 24 to 40, so every item widens by the same 16 pixels.
TEST(AdvMenuMeasure, IconBarSizeWidensEveryItem) {
    TAdvPopupMenu menu(nullptr);
    TMenuItem item(nullptr);
    item.SetCaption("BMP");
    const int before = Measure(menu, &item).Width;
    menu.GetCurrentMenuStyler()->GetIconBar()->SetSize(40);
    EXPECT_EQ(Measure(menu, &item).Width, before + 16);
}

// ---------------------------------------------------------------------------------------------
// Background image origin

TEST(AdvMenuBackground, ImageOriginPerPosition) {
    // Worked for a 30 x 40 image with offsets (2, 3): top left is (10 + 2, 20 + 3), right is 110 -
    // 30 + 2 = 82, bottom is 220 - 40 + 3 = 183, and centre is 10 + 35 + 2 = 47 across and 20 + 80
    // + 3 = 103 down. Tiled, stretched and XY all start at the rectangle's corner with no offset.
    const TRect r(10, 20, 110, 220); // 100 x 200
    struct TRow {
        TBackgroundPosition Position;
        int X, Y;
    };
    // A 30 x 40 image with offsets (2, 3).
    const TRow rows[] = {
        {bpTopLeft, 12, 23},      {bpTopRight, 82, 23},  {bpBottomLeft, 12, 183},
        {bpBottomRight, 82, 183}, {bpTopCenter, 47, 23}, {bpBottomCenter, 47, 183},
        {bpCenter, 47, 103},      {bpTiled, 10, 20},     {bpStretched, 10, 20},
        {bpXY, 10, 20},
    };
    for (const TRow& row : rows) {
        const TPoint p = BackgroundImageOrigin(r, 30, 40, row.Position, 2, 3);
        EXPECT_EQ(p.x, row.X) << row.Position;
        EXPECT_EQ(p.y, row.Y) << row.Position;
    }
}

// ---------------------------------------------------------------------------------------------
// Fills

TEST(AdvMenuFills, GradientPerLine) {
    // Red 0 -> 255 over 4 rows: 0, 63, 127, 191; blue 255 -> 0 truncates toward zero: 255, 192,
    // 128, 64.
    const TMenuFills f = GradientFills(0xFF0000, 0x0000FF, gdVertical, TRect(0, 0, 5, 4));
    ASSERT_EQ(f.size(), 4u);
    // TColor keeps red in the low byte, so 0xC0003F is blue 192 and red 63.
    const TColor expected[] = {0xFF0000, 0xC0003F, 0x80007F, 0x4000BF};
    for (int i = 0; i < 4; ++i) {
        // Each fill is one row high for a vertical gradient.
        EXPECT_EQ(f[static_cast<std::size_t>(i)].Rect, TRect(0, i, 5, i + 1));
        EXPECT_EQ(f[static_cast<std::size_t>(i)].Color, expected[i]) << i;
    }
    // Falling channels truncate toward zero: 10 -> 0 over 3 columns gives 10, 7 (not 6), 4.
    const TMenuFills h = GradientFills(0x00000A, 0x000000, gdHorizontal, TRect(2, 0, 5, 9));
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[1].Rect, TRect(3, 0, 4, 9));
    EXPECT_EQ(h[0].Color, 0x0A);
    EXPECT_EQ(h[1].Color, 0x07);
    EXPECT_EQ(h[2].Color, 0x04);
}

// A ColorTo of clNone, or one equal to Color, gives one solid fill over the whole rectangle; a
// rectangle with no height gives no fills at all.
TEST(AdvMenuFills, SolidAndEmptyCases) {
    EXPECT_EQ(GradientFills(0x123456, clNone, gdVertical, TRect(0, 0, 4, 9)),
              (TMenuFills{{TRect(0, 0, 4, 9), 0x123456}}));
    EXPECT_EQ(GradientFills(0x123456, 0x123456, gdHorizontal, TRect(0, 0, 4, 9)),
              (TMenuFills{{TRect(0, 0, 4, 9), 0x123456}}));
    EXPECT_TRUE(GradientFills(0x123456, 0xFFFFFF, gdVertical, TRect(0, 5, 4, 5)).empty());
    // System colours resolve to RGB.
    EXPECT_EQ(GradientFills(clBtnShadow, clNone, gdVertical, TRect(0, 0, 1, 1)).front().Color,
              ColorToRGB(clBtnShadow));
}

namespace {
// One part of a line-end fill: a fade from one colour to another over a rectangle (a solid part
// when both are the same).
struct TPart {
    TRect Rect;
    TColor From, To;
};
// Builds the expected list by joining each part's GradientFills in the given order, so the
// comparison also checks the order in which LineEndFills emits its parts.
TMenuFills FillsOf(const std::vector<TPart>& parts, TGradientDirection direction) {
    TMenuFills out;
    for (const TPart& p : parts) {
        const TMenuFills f = GradientFills(p.From, p.To, direction, p.Rect);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}
struct TLineRow {
    const char* Name;
    TGradientType Type;
    int Width;
    std::vector<TPart> Parts;
};
// Color is black and ColorTo is 0x0000FF, pure red in TColor.
const TColor C = 0x000000, S = 0x0000FF; // Color and ColorTo
} // namespace

TEST(AdvMenuFills, LineEndHorizontal) {
    // A line of 100 pixels; margin 2 leaves 2..98 (W = 96).
    const TRect line(0, 10, 100, 11);
    auto at = [](int l, int r) { return TRect(l, 10, r, 11); };
    // On the 96-pixel run from 2 to 98: gtLeft fades over its 20 pixels at the left end, gtRight
    // over its 20 at the right end, and gtBoth over 10 at each end around a solid Color middle. A
    // width of at least 96 turns the run into one fade, or two halves meeting at 50 for gtBoth,
    // and a width of 0 gives one solid part. The solid part comes first in the output.
    const std::vector<TLineRow> rows = {
        {"gtLeft w<W: 20-pixel fade then ColorTo", gtLeft, 20, {{at(22, 98), S, S}, {at(2, 22), C, S}}},
        {"gtRight w<W", gtRight, 20, {{at(2, 78), S, S}, {at(78, 98), S, C}}},
        {"gtBoth w<W: 10-pixel fades to a Color middle",
         gtBoth,
         20,
         {{at(12, 88), C, C}, {at(2, 12), S, C}, {at(88, 98), C, S}}},
        {"gtLeft w>W: one fade", gtLeft, 200, {{at(2, 98), C, S}}},
        {"gtRight w=W: one fade", gtRight, 96, {{at(2, 98), S, C}}},
        {"gtBoth w>W: two half fades", gtBoth, 500, {{at(2, 50), S, C}, {at(50, 98), C, S}}},
        {"gtLeft w=0: solid ColorTo", gtLeft, 0, {{at(2, 98), S, S}}},
        {"gtBoth w=0: solid Color", gtBoth, 0, {{at(2, 98), C, C}}},
    };
    for (const TLineRow& r : rows)
        EXPECT_EQ(LineEndFills(line, 2, r.Width, r.Type, gdHorizontal, C, S), FillsOf(r.Parts, gdHorizontal))
            << r.Name;
    // ColorTo clNone: every part is Color.
    EXPECT_EQ(LineEndFills(line, 0, 20, gtLeft, gdHorizontal, 0x123456, clNone),
              FillsOf({{at(20, 100), 0x123456, 0x123456}, {at(0, 20), 0x123456, 0x123456}}, gdHorizontal));
}

TEST(AdvMenuFills, LineEndVertical) {
    // The side bar's splitter: 1 wide, 0..100 high, margin 0; gtBoth doubles the width.
    const TRect line(5, 0, 6, 100);
    auto at = [](int t, int b) { return TRect(5, t, 6, b); };
    // Vertically, gtLeft fades at the bottom end, over 80 to 100 from ColorTo to Color, and
    // gtRight at the top. gtBoth's 20 doubles to 40, 20 at each end, and 60 doubles to 120, which
    // passes 100 and so gives two halves meeting at 50.
    const std::vector<TLineRow> rows = {
        {"gtLeft w<H", gtLeft, 20, {{at(0, 80), S, S}, {at(80, 100), S, C}}},
        {"gtRight w<H", gtRight, 20, {{at(20, 100), S, S}, {at(0, 20), C, S}}},
        {"gtBoth w<H (doubled to 40)",
         gtBoth,
         20,
         {{at(20, 80), C, C}, {at(0, 20), S, C}, {at(80, 100), C, S}}},
        {"gtLeft w=H", gtLeft, 100, {{at(0, 100), S, C}}},
        {"gtBoth doubled past H", gtBoth, 60, {{at(0, 50), S, C}, {at(50, 100), C, S}}},
        {"gtRight w=0", gtRight, 0, {{at(0, 100), S, S}}},
    };
    for (const TLineRow& r : rows)
        EXPECT_EQ(LineEndFills(line, 0, r.Width, r.Type, gdVertical, C, S), FillsOf(r.Parts, gdVertical))
            << r.Name;
    // The margin comes off the top and the bottom.
    EXPECT_EQ(LineEndFills(line, 3, 0, gtBoth, gdVertical, C, S), FillsOf({{at(3, 97), C, C}}, gdVertical));
}

// The item spans 40 to 43, so the one-pixel line sits on row 41 and starts after the 24-pixel icon
// bar at 3 + 24 = 27. A margin of 2 leaves 29 to 118, and with the default gradient width of 0 and
// gtBoth the result is one solid fill in Color.
TEST(AdvMenuFills, DefaultSeparatorIsASolidLineTwoShortOfEachEnd) {
    TSeparator sep;
    const TRect item(3, 40, 120, 43); // a separator item: height Width + 2 = 3
    const TRect line = SeparatorLineRect(item, 24, sep.GetWidth());
    EXPECT_EQ(line, TRect(27, 41, 120, 42));
    const TMenuFills f = LineEndFills(line, sep.GetMargin(), sep.GetGradientWidth(), sep.GetGradientType(),
                                      gdHorizontal, sep.GetColor(), sep.GetColorTo());
    EXPECT_EQ(f, (TMenuFills{{TRect(29, 41, 118, 42), 0x8F6D6E}}));
    // Wider separators centre on the middle row.
    EXPECT_EQ(SeparatorLineRect(TRect(0, 0, 50, 10), 24, 3), TRect(24, 4, 50, 7));
    EXPECT_EQ(SeparatorLineRect(TRect(0, 0, 50, 10), 24, 2), TRect(24, 4, 50, 6));
}

// ---------------------------------------------------------------------------------------------
// Item painting helpers

TEST(AdvMenuPaint, GlyphBox) {
    struct TRow {
        TRect Item;
        int IconBar;
        TRect Box;
    };
    // The glyph area is the icon bar's width by the item's height less one pixel top and bottom,
    // and the box is the largest square centred in it. In the first row that area is 24 x 18, so
    // the box is 18 square from 6 to 24. In the second row it is 24 x 38, so the box is (38 - 24)
    // / 2 = 7 below row 1, at 8. In the third row there is no height left, so the box is empty at
    // the area's centre.
    const TRow rows[] = {
        {TRect(3, 3, 100, 23), 24, TRect(6, 4, 24, 22)}, // 24 x 18 area: an 18-pixel square
        {TRect(0, 0, 100, 40), 24, TRect(0, 8, 24, 32)}, // 24 x 38 area: a 24-pixel square
        {TRect(0, 10, 80, 12), 16, TRect(8, 11, 8, 11)}, // no height left: an empty box
    };
    for (const TRow& r : rows)
        EXPECT_EQ(MenuGlyphBox(r.Item, r.IconBar), r.Box);
}

// The mark goes from none to check, then to bitmap once the item has a picture, and to image only
// while an image list is set and the index falls inside it.
TEST(AdvMenuPaint, MarkChoice) {
    TPopupMenu menu(nullptr);
    TImageList images(nullptr);
    TBitmap picture;
    picture.SetSize(16, 16);
    // The list holds one image, so index 0 is valid and index 1 is not.
    images.Add(&picture, nullptr);
    auto* item = new TMenuItem(nullptr);
    menu.GetItems()->Add(item);
    EXPECT_EQ(MenuMarkOf(item), mmNone);
    item->SetChecked(true);
    EXPECT_EQ(MenuMarkOf(item), mmCheck);
    item->GetBitmap()->SetSize(16, 16);
    EXPECT_EQ(MenuMarkOf(item), mmBitmap);
    item->SetImageIndex(0);
    EXPECT_EQ(MenuMarkOf(item), mmBitmap) << "no image list yet";
    menu.SetImages(&images);
    EXPECT_EQ(MenuMarkOf(item), mmImage);
    item->SetImageIndex(1);
    EXPECT_EQ(MenuMarkOf(item), mmBitmap) << "index outside the list";
    // The list is unhooked before it is destroyed, since it is declared after the menu.
    menu.SetImages(nullptr);
}

TEST(AdvMenuPaint, DisabledTextColourAndShortCutRectangle) {
    // The classic palette's highlight differs from the button shadow.
    ASSERT_NE(ColorToRGB(clHighlight), ColorToRGB(clBtnShadow));
    // Selected or not, disabled text uses the button shadow colour.
    EXPECT_EQ(DisabledMenuTextColor(false), clBtnShadow);
    EXPECT_EQ(DisabledMenuTextColor(true), clBtnShadow);
    // A text rectangle reaching right 200 is kept, and a narrower one is widened to that same
    // right edge.
    EXPECT_EQ(ShortCutRect(TRect(35, 5, 200, 20), TRect(3, 3, 210, 23)), TRect(35, 5, 200, 20));
    EXPECT_EQ(ShortCutRect(TRect(35, 5, 120, 20), TRect(3, 3, 210, 23)).Right, 200);
}

// ---------------------------------------------------------------------------------------------
// Shortcut texts

TEST(AdvMenuShortCut, Texts) {
    struct TRow {
        const char* Name;
        TShortCut ShortCut;
        bool Layout;
        const char* Text;
    };
    // The standard texts put Shift, Ctrl and Alt in that order and put Win first. The layout texts
    // use Alt, Ctrl, Shift, and take key names cased as FormatKeyName does, such as "Page up".
    const TRow rows[] = {
        {"standard Ctrl+S", ShortCut('S', TShiftState(ssCtrl)), false, "Ctrl+S"},
        {"standard order", static_cast<TShortCut>(scShift | scCtrl | scAlt | 'A'), false, "Shift+Ctrl+Alt+A"},
        {"standard Win+", static_cast<TShortCut>(scWin | scCtrl | 'S'), false, "Win+Ctrl+S"},
        {"layout Ctrl+F5", static_cast<TShortCut>(scCtrl | VK_F5), true, "Ctrl+F5"},
        {"layout order", static_cast<TShortCut>(scShift | scCtrl | scAlt | 'A'), true, "Alt+Ctrl+Shift+A"},
        {"layout lower tail", VK_PRIOR, true, "Page up"},
        {"layout Backspace", VK_BACK, true, "Backspace"},
        {"layout Enter", static_cast<TShortCut>(scShift | VK_RETURN), true, "Shift+Enter"},
    };
    for (const TRow& r : rows)
        EXPECT_EQ(AdvShortCutToText(r.ShortCut, r.Layout), r.Text) << r.Name;
}

// The first character is kept as given, the rest are lowered, and a character after an opening
// parenthesis is raised; a parenthesis at the end and an empty name are left unchanged.
TEST(AdvMenuShortCut, KeyNameCasing) {
    EXPECT_EQ(FormatKeyName("PAGE UP"), "Page up");
    EXPECT_EQ(FormatKeyName("num lock (pad)"), "num lock (Pad)");
    EXPECT_EQ(FormatKeyName("X"), "X");
    EXPECT_EQ(FormatKeyName("A(b"), "A(B");
    EXPECT_EQ(FormatKeyName("end("), "end(");
    EXPECT_EQ(FormatKeyName(""), "");
}
