// Pixels of a styled popup menu window painted offscreen: icon bar, background, selection,
// separator, the two frame rings and the check box; the window set-up (region, moves, procedure
// put back); the module's counter and the theme loader. SKARVEL_MENU_PICTURES=<folder> also saves
// the program's two menus as BMP files to look at.
#include "editing/AdvMenuUtil.h"
#include "editing/AdvMenus.h"
#include "editing/ThemeApi.h"
#include "testing/MenuTesting.h"

#include "../../common/EnvScope.h"
#include "../../common/PumpUntil.h"
#include "menu_shot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The program's exposure-range menu with a checked item, a separator and a disabled item.
struct TRenderFixture : ::testing::Test {
    std::unique_ptr<TAdvPopupMenu> menu = std::make_unique<TAdvPopupMenu>(nullptr);
    MenuTesting::TMenuWindowHook old;
    void TearDown() override { MenuTesting::SetMenuWindowHook(old); }

    TMenuItem* Add(const AnsiString& caption) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(caption);
        menu->GetItems()->Add(item);
        return item;
    }
    // Opens the menu, selects the item at index `hover` (-1: none), grabs the window and closes.
    TShot Open(int hover) {
        TShot shot;
        old = MenuTesting::SetMenuWindowHook([&](HWND w) {
            MenuTesting::SetMenuWindowHook(nullptr);
            for (int i = 0; i <= hover; ++i)
                SendMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
            shot = Grab(w);
            SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        menu->Popup(40, 40);
        return shot;
    }
};

TColor Px(const TShot& s, int x, int y) {
    return s.Picture->GetCanvas()->GetPixel(x, y);
}

TColor Step(TColor from, TColor to, int d, int n) {
    auto channel = [&](int shift) {
        const int a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        return (a + (b - a) * d / n) & 0xFF;
    };
    return static_cast<TColor>(channel(0) | (channel(8) << 8) | (channel(16) << 16));
}

} // namespace

TEST_F(TRenderFixture, OfficeLookPixels) {
    Add("100ms")->SetChecked(true);
    Add("-");
    Add("500ms");
    Add("1000ms")->SetEnabled(false);
    const TShot shot = Open(0);
    ASSERT_EQ(shot.Info.ItemRects.size(), 4u);
    SavePicture(shot, "exposure-range");
    const TRect first = shot.Info.ItemRects[0], sep = shot.Info.ItemRects[1], third = shot.Info.ItemRects[2];
    const int right = first.Right - 17; // what the draw handler leaves of each item
    // Icon bar of the unselected third item: 24 columns from 0xFFF9F9 toward 0xBBA0A1.
    const int y3 = third.Top + 1;
    EXPECT_EQ(Px(shot, third.Left, y3), 0xFFF9F9);
    EXPECT_EQ(Px(shot, third.Left + 12, y3), Step(0xFFF9F9, 0xBBA0A1, 12, 24));
    EXPECT_EQ(Px(shot, third.Left + 23, y3), Step(0xFFF9F9, 0xBBA0A1, 23, 24));
    // Background to the right of the caption.
    EXPECT_EQ(Px(shot, right - 3, y3), 0xFFFAFD);
    // The selected first item: 0xC2EEFF inside a 0x6F4B4B frame, over the icon bar too.
    EXPECT_EQ(Px(shot, first.Left, first.Top + 5), 0x6F4B4B);
    EXPECT_EQ(Px(shot, right - 1, first.Top + 5), 0x6F4B4B);
    EXPECT_EQ(Px(shot, right - 3, first.Top), 0x6F4B4B);
    EXPECT_EQ(Px(shot, right - 3, first.Top + 2), 0xC2EEFF);
    // Its check box: the selected check colours, framed.
    const TRect box = MenuGlyphBox(TRect(first.Left, first.Top, right, first.Bottom), 24);
    EXPECT_EQ(Px(shot, box.Left, box.Top + box.Height() / 2), 0x6F4B4B);
    EXPECT_EQ(Px(shot, box.Left + 1, box.Top + 1), 0x3E80FE);
    // The separator row: icon bar, then 2 pixels of margin, then the line.
    const int middle = sep.Top + sep.Height() / 2;
    EXPECT_EQ(sep.Height(), 3);
    EXPECT_EQ(Px(shot, sep.Left + 10, middle), Step(0xFFF9F9, 0xBBA0A1, 10, 24));
    EXPECT_EQ(Px(shot, sep.Left + 24, middle), 0xFFFAFD);
    EXPECT_EQ(Px(shot, sep.Left + 26, middle), 0x8F6D6E);
    EXPECT_EQ(Px(shot, right - 3, middle), 0x8F6D6E);
    EXPECT_EQ(Px(shot, right - 2, middle), 0xFFFAFD);
    EXPECT_EQ(Px(shot, sep.Left + 26, middle - 1), 0xFFFAFD);
    // The frame ring in 0x7C7C94 and the background ring inside it.
    const int width = shot.Window.right - shot.Window.left, height = shot.Window.bottom - shot.Window.top;
    EXPECT_EQ(Px(shot, 1, height / 2), 0x7C7C94);
    EXPECT_EQ(Px(shot, width - 19, height / 2), 0x7C7C94);
    EXPECT_EQ(Px(shot, width / 3, 1), 0x7C7C94);
    EXPECT_EQ(Px(shot, width / 3, height - 2), 0x7C7C94);
    EXPECT_EQ(Px(shot, 2, height / 2), 0xFFFAFD);
    EXPECT_EQ(Px(shot, width / 3, 2), 0xFFFAFD);
    EXPECT_EQ(Px(shot, width - 20, height / 2), 0xFFFAFD);
}

TEST_F(TRenderFixture, UnselectedCheckAndDisabledCaption) {
    Add("AVI")->SetChecked(true);
    Add("SER")->SetEnabled(false);
    const TShot shot = Open(-1);
    const TRect first = shot.Info.ItemRects[0], second = shot.Info.ItemRects[1];
    const TRect box = MenuGlyphBox(TRect(first.Left, first.Top, first.Right - 17, first.Bottom), 24);
    EXPECT_EQ(Px(shot, box.Left + 1, box.Top + 1), 0x6FC0FF) << "icon-bar check colour";
    EXPECT_EQ(Px(shot, box.Right - 1, box.Top + 2), 0x6F4B4B);
    // The check glyph sits in the middle of the box in the button-text colour.
    bool ink = false;
    for (int y = box.Top + 2; y < box.Bottom - 2; ++y)
        for (int x = box.Left + 2; x < box.Right - 2; ++x)
            ink = ink || Px(shot, x, y) == ColorToRGB(clBtnText);
    EXPECT_TRUE(ink);
    // The disabled caption: no pixel darker than the button shadow, some in its colour's range.
    bool shadow = false, black = false;
    for (int y = second.Top; y < second.Bottom; ++y)
        for (int x = second.Left + 32; x < second.Left + 60; ++x) {
            const TColor c = Px(shot, x, y);
            shadow = shadow || c == ColorToRGB(clBtnShadow);
            black = black || c == 0;
        }
    EXPECT_TRUE(shadow);
    EXPECT_FALSE(black);
}

TEST_F(TRenderFixture, DefaultItemIsBold) {
    Add("FIT");
    TShot plain = Open(-1);
    menu->GetItems()->GetItem(0)->SetDefault(true);
    TShot bold = Open(-1);
    auto ink = [](const TShot& s) {
        const TRect r = s.Info.ItemRects[0];
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left + 30; x < r.Right - 17; ++x)
                n += Px(s, x, y) != 0xFFFAFD;
        return n;
    };
    EXPECT_GT(ink(bold), ink(plain));
}

TEST_F(TRenderFixture, ProgramMenusLookRight) {
    for (const char* c : {"100ms", "500ms", "1000ms", "2500ms", "5000ms"})
        Add(c);
    SavePicture(Open(1), "expopup");
    menu = std::make_unique<TAdvPopupMenu>(nullptr);
    for (const char* c : {"AVI", "SER", "FIT", "BMP"})
        Add(c);
    menu->GetItems()->GetItem(0)->SetChecked(true);
    menu->GetItems()->GetItem(1)->SetEnabled(false);
    const TShot shot = Open(1);
    SavePicture(shot, "vidtype");
    EXPECT_EQ(shot.Info.ItemRects.size(), 4u);
}

TEST_F(TRenderFixture, WindowSetUpAndItsUndoing) {
    Add("AVI");
    Add("SER");
    struct TSeen {
        bool Hooked = false, HookedAfterHide = true;
        int RegionBefore = 0, RegionAfter = 0;
        RECT Region{}, Window{};
        COLORREF KeptOnErase = 0, ErasedAfter = 0;
        LONG_PTR UserDataAfter = 1;
    } seen;
    old = MenuTesting::SetMenuWindowHook([&](HWND w) {
        MenuTesting::SetMenuWindowHook(nullptr);
        seen.Hooked = MenuWindowHooked(w);
        GetWindowRect(w, &seen.Window);
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        seen.RegionBefore = GetWindowRgn(w, r);
        GetRgnBox(r, &seen.Region);
        // The own procedure does not erase: a pixel drawn stays.
        HDC dc = GetWindowDC(w);
        SetPixel(dc, 10, 5, 0x0000FF);
        SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        seen.KeptOnErase = GetPixel(dc, 10, 5);
        // Hiding undoes the set-up; the default procedure erases again.
        SendMessageA(w, WM_SHOWWINDOW, FALSE, 0);
        seen.HookedAfterHide = MenuWindowHooked(w);
        seen.UserDataAfter = GetWindowLongPtrA(w, GWLP_USERDATA);
        seen.RegionAfter = GetWindowRgn(w, r);
        SendMessageA(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        seen.ErasedAfter = GetPixel(dc, 10, 5);
        ReleaseDC(w, dc);
        DeleteObject(r);
        SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    menu->Popup(100, 100);
    EXPECT_TRUE(seen.Hooked);
    const int width = seen.Window.right - seen.Window.left, height = seen.Window.bottom - seen.Window.top;
    EXPECT_EQ(seen.RegionBefore, SIMPLEREGION);
    EXPECT_EQ(seen.Region.left, 1);
    EXPECT_EQ(seen.Region.top, 1);
    EXPECT_EQ(seen.Region.right, width - 1 - 17);
    EXPECT_EQ(seen.Region.bottom, height - 1);
    EXPECT_EQ(seen.KeptOnErase, 0x0000FFu);
    EXPECT_FALSE(seen.HookedAfterHide);
    EXPECT_EQ(seen.UserDataAfter, 0);
    EXPECT_EQ(seen.RegionAfter, ERROR);
    EXPECT_EQ(seen.ErasedAfter, static_cast<COLORREF>(ColorToRGB(clMenu)));
    // A first-level popup is moved by (-1, -2) from where it opened (menu alignment paLeft).
    EXPECT_EQ(seen.Window.left, 100 - 1);
    EXPECT_EQ(seen.Window.top, 100 - 2);
}

TEST_F(TRenderFixture, CloseAndDestroyUndoTheSetUpToo) {
    Add("AVI");
    for (UINT msg : {WM_CLOSE, WM_DESTROY}) {
        bool hookedAfter = true;
        old = MenuTesting::SetMenuWindowHook([&](HWND w) {
            MenuTesting::SetMenuWindowHook(nullptr);
            SendMessageA(w, msg, 0, 0);
            hookedAfter = MenuWindowHooked(w);
            SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        menu->Popup(10, 10);
        EXPECT_FALSE(hookedAfter) << msg;
    }
}

TEST_F(TRenderFixture, SubmenuOffsetsBySide) {
    TEnvironmentScope screen("SKARVEL_SCREEN_SIZE", "500x400");
    auto* more = Add("More");
    auto* inner = new TMenuItem(nullptr);
    inner->SetCaption("Inner");
    more->Add(inner);
    struct TRow {
        int X;
        bool Left;
    };
    for (const TRow row : {TRow{10, false}, TRow{420, true}}) {
        RECT parent{}, sub{};
        TMenuWindowInfo subInfo;
        TRect itemRect;
        old = MenuTesting::SetMenuWindowHook([&](HWND w) {
            TMenuWindowInfo info;
            GetMenuWindowInfo(w, info);
            if (info.Level == 1) {
                GetWindowRect(w, &parent);
                itemRect = info.ItemRects[0];
                SendMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
                SendMessageA(w, WM_KEYDOWN, VK_RIGHT, 0);
                return;
            }
            subInfo = info;
            GetWindowRect(w, &sub);
            EXPECT_EQ(MenuItemLevel(inner), 2);
            SendMessageA(OpenMenuWindow(1), WM_KEYDOWN, VK_ESCAPE, 0);
        });
        menu->Popup(row.X, 10);
        MenuTesting::SetMenuWindowHook(nullptr);
        ASSERT_EQ(subInfo.Level, 2);
        EXPECT_EQ(subInfo.OpensLeft, row.Left);
        const int subWidth = sub.right - sub.left;
        // Placed beside the parent (overlapping its 3-pixel frame), then moved 17 toward its side
        // and 3 to the right.
        if (row.Left)
            EXPECT_EQ(sub.left, parent.left - subWidth + 3 - 17 + 3);
        else
            EXPECT_EQ(sub.left, parent.right - 3 + 17 + 3);
        EXPECT_EQ(sub.top, parent.top + itemRect.Top - 3);
    }
}

TEST(AdvMenuFrame, Rectangles) {
    struct TRow {
        const char* Name;
        int Level;
        bool Left;
        TRect Border, Background;
    };
    const TRow rows[] = {
        {"level 1", 1, false, TRect(1, 1, 82, 49), TRect(2, 2, 81, 48)},
        {"submenu to the right: no reserve taken", 2, false, TRect(1, 1, 99, 49), TRect(2, 2, 98, 48)},
        {"submenu to the left", 2, true, TRect(1, 1, 82, 49), TRect(2, 2, 81, 48)},
    };
    for (const TRow& r : rows) {
        TRect border, background;
        MenuFrameRects(100, 50, r.Level, r.Left, border, background);
        EXPECT_EQ(border, r.Border) << r.Name;
        EXPECT_EQ(background, r.Background) << r.Name;
    }
}

TEST(AdvMenuModule, AnimationCounterAndThemeLoader) {
    // The library's own start already ran at load: menu animation is off.
    EXPECT_GE(AdvMenusStartCount(), 1);
    BOOL animation = TRUE;
    SystemParametersInfoA(SPI_GETMENUANIMATION, 0, &animation, 0);
    EXPECT_FALSE(animation);
    const int before = AdvMenusStartCount();
    AdvMenusStart();
    EXPECT_EQ(AdvMenusStartCount(), before + 1);
    AdvMenusExit();
    SystemParametersInfoA(SPI_GETMENUANIMATION, 0, &animation, 0);
    EXPECT_FALSE(animation) << "only the outermost exit restores";
    EXPECT_EQ(AdvMenusStartCount(), before);
    // No theme library here: the flag stays cleared and every pointer empty.
    EXPECT_FALSE(ThemeApi::ThemeLibLoaded);
    EXPECT_EQ(ThemeApi::ThemeLib, nullptr);
    ASSERT_EQ(ThemeApi::FunctionNames.size(), 45u);
    EXPECT_STREQ(ThemeApi::FunctionNames.front(), "OpenThemeData");
    EXPECT_STREQ(ThemeApi::FunctionNames[25], "SetWindowTheme");
    EXPECT_STREQ(ThemeApi::FunctionNames.back(), "EnableTheming");
    for (FARPROC f : ThemeApi::Functions)
        EXPECT_EQ(f, nullptr);
    EXPECT_EQ(ThemeApi::Function("IsThemeActive"), nullptr);
    ThemeApi::UnbindThemeApi(); // without a library: nothing happens
    ThemeApi::BindThemeApi();
    EXPECT_FALSE(ThemeApi::ThemeLibLoaded);
    EXPECT_FALSE(LayeredWindowsAvailable);
    EXPECT_EQ(UpdateLayeredWindowProc, nullptr);
}
