// Owner-drawn popup menus and what their windows offer: measure and draw handlers, the window's
// geometry, keys, access keys and submenus, window regions, procedures, user data and window DCs,
// the popup list's messages, standard shortcut texts, monochrome bitmaps and image lists.
#include "testing/EditTesting.h"
#include "testing/MenuTesting.h"
#include "vcl/Controls.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"

#include "../../common/EnvScope.h"
#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An owner-drawn popup menu whose items are measured w x h and paint their rectangle in a colour.
struct TOwnerDrawFixture : ::testing::Test {
    // A fixture member, so it is freed after TearDown.
    std::unique_ptr<TPopupMenu> menu = std::make_unique<TPopupMenu>(nullptr);
    // Captions of clicked items, ampersands included, in click order.
    std::vector<AnsiString> clicked;
    // The state passed to each draw call, in call order.
    std::vector<TOwnerDrawState> drawn;
    // Holds the hook that the latest OnOpen replaced; TearDown puts it back.
    MenuTesting::TMenuWindowHook oldHook;

    // Owner drawing is set before any item is added.
    void SetUp() override { menu->SetOwnerDraw(true); }
    void TearDown() override { MenuTesting::SetMenuWindowHook(oldHook); }

    // Adds an item under parent, or under the menu's root when parent is null; its measure handler
    // reports w x h and its draw handler fills the rectangle red when selected, lime otherwise.
    TMenuItem* Add(TMenuItem* parent, const AnsiString& caption, int w, int h) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption(caption);
        item->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
        item->OnMeasureItem = [w, h](TObject*, TCanvas* canvas, int& width, int& height) {
            EXPECT_NE(canvas, nullptr);
            width = w;
            height = h;
        };
        item->OnAdvancedDrawItem = [this](TObject*, TCanvas* canvas, TRect r, TOwnerDrawState state) {
            drawn.push_back(state);
            canvas->GetBrush()->SetColor(InState(state, odSelected) ? clRed : clLime);
            canvas->FillRect(r);
        };
        (parent ? parent : menu->GetItems())->Add(item);
        return item;
    }
    // Installs a hook that runs steps only for a menu window at the given level whose info can be
    // read; other windows are passed over. Tests read what steps captured after Popup returns, and
    // each steps closes the menu by Escape, a choice or a quit.
    void OnOpen(int level, std::function<void(HWND)> steps) {
        oldHook = MenuTesting::SetMenuWindowHook([level, steps](HWND w) {
            TMenuWindowInfo info;
            if (!GetMenuWindowInfo(w, info) || info.Level != level) return;
            steps(w);
        });
    }
};

// Fails the test, without stopping it, when the window gives no info.
TMenuWindowInfo Info(HWND w) {
    TMenuWindowInfo info;
    EXPECT_TRUE(GetMenuWindowInfo(w, info));
    return info;
}

// A window DC covers the frame too, so (0, 0) is the frame's corner; the DC is released before
// returning.
COLORREF WindowPixel(HWND w, int x, int y) {
    HDC dc = GetWindowDC(w);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
}

} // namespace

TEST_F(TOwnerDrawFixture, ItemsStackFromThreeInsideAThreePixelFrame) {
    Add(nullptr, "&One", 60, 20);
    Add(nullptr, "-", 10, 5);
    Add(nullptr, "&Two", 80, 20);
    auto* third = Add(nullptr, "Three", 40, 10);
    third->SetBreak(mbBreak);
    TMenuWindowInfo info;
    RECT wr{};
    COLORREF itemPixel = 0, framePixel = 0;
    OnOpen(1, [&](HWND w) {
        info = Info(w);
        GetWindowRect(w, &wr);
        itemPixel = WindowPixel(w, 5, 5);
        framePixel = WindowPixel(w, 0, 0);
        SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    menu->Popup(100, 100);
    // With a 3-pixel frame the column is 80 wide (the widest of 60, 10 and 80), x 3 to 83, and
    // heights 20, 5 and 20 stack from y 3 to 23, 28 and 48; Three breaks to a new column at x 83,
    // 40 wide and 10 high.
    ASSERT_EQ(info.ItemRects.size(), 4u);
    EXPECT_EQ(info.Level, 1);
    EXPECT_EQ(info.ItemRects[0], TRect(3, 3, 83, 23)); // column width is the widest item's
    EXPECT_EQ(info.ItemRects[1], TRect(3, 23, 83, 28));
    EXPECT_EQ(info.ItemRects[2], TRect(3, 28, 83, 48));
    EXPECT_EQ(info.ItemRects[3], TRect(83, 3, 123, 13)); // a new column
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.top, 100);
    // Width 123 plus the right frame of 3 gives 126; height 48 plus 3 gives 51.
    EXPECT_EQ(wr.right - wr.left, 123 + 3);
    EXPECT_EQ(wr.bottom - wr.top, 48 + 3);
    // (5, 5) lies in the first item, drawn lime since nothing is selected yet.
    EXPECT_EQ(itemPixel, ColorToRGB(clLime));
    EXPECT_EQ(framePixel, ColorToRGB(clBtnShadow));
}

TEST_F(TOwnerDrawFixture, PlacedByAlignmentAndKeptOnTheScreen) {
    // A 400 x 300 screen for the placement and clamping rows below.
    TEnvironmentScope screen("SKARVEL_SCREEN_SIZE", "400x300");
    Add(nullptr, "A", 94, 44); // a 100 x 50 window
    struct TRow {
        const char* Name;
        TPopupAlignment Alignment;
        int X, Y, Left, Top;
    };
    // With the 100 x 50 window: right alignment at x 150 puts the left edge at 50 and centring at
    // 150 - 50 = 100; at x 390 the window would end at 490, so it moves to 300; at y 280 it would
    // end at 330, so it opens upward to 230; right alignment at x 20 would give -80, clamped to 0.
    const TRow rows[] = {
        {"left", paLeft, 50, 60, 50, 60},
        {"right", paRight, 150, 60, 50, 60},
        {"centre", paCenter, 150, 60, 100, 60},
        {"kept left of the right edge", paLeft, 390, 60, 300, 60},
        {"opens upward at the bottom", paLeft, 50, 280, 50, 230},
        {"kept off negative x", paRight, 20, 10, 0, 10},
    };
    for (const TRow& r : rows) {
        RECT wr{};
        // Each row installs a fresh hook bound to its own wr.
        OnOpen(1, [&](HWND w) {
            GetWindowRect(w, &wr);
            SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
        });
        menu->SetAlignment(r.Alignment);
        menu->Popup(r.X, r.Y);
        EXPECT_EQ(wr.left, r.Left) << r.Name;
        EXPECT_EQ(wr.top, r.Top) << r.Name;
    }
}

TEST_F(TOwnerDrawFixture, KeysSkipSeparatorsWrapAndAccessKeysChoose) {
    Add(nullptr, "&One", 60, 20);
    Add(nullptr, "-", 10, 5);
    Add(nullptr, "&Two", 60, 20);
    std::vector<int> hovers;
    OnOpen(1, [&](HWND w) {
        // From no hover, Down selects 0, then skips the separator at 1 to reach 2, then wraps to
        // 0, and Up wraps back to 2.
        for (WORD key : {VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}) {
            SendMessageA(w, WM_KEYDOWN, key, 0);
            hovers.push_back(Info(w).Hover);
        }
        // Lowercase t chooses "&Two", whose access key is T.
        SendMessageA(w, WM_CHAR, 't', 0);
    });
    menu->Popup(10, 10);
    EXPECT_EQ(hovers, (std::vector<int>{0, 2, 0, 2}));
    ASSERT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<AnsiString>{"&Two"});
    // The hovered item was drawn selected at least once.
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(
        std::any_of(drawn.begin(), drawn.end(), [](TOwnerDrawState s) { return InState(s, odSelected); }));
}

// Access keys beyond ASCII, typed as a keyboard of that layout sends them, in either case.
struct TAccessRow {
    const char* Name;
    // The caption, with its access key marked by &.
    const char* Caption;
    // UTF-8 text, sent as a keyboard of that layout would send it.
    const char* Typed;
};

// Several rows type the other case than the caption's key, and in CyrillicUpper the key starts the
// second word.
const TAccessRow AccessRows[] = {
    {"GermanUmlautLower", "&Äpfel", "ä"},
    {"GermanUmlautUpper", "&über", "Ü"},
    {"FrenchAcute", "&élan", "é"},
    {"FrenchAcuteUpper", "&élan", "É"},
    {"Cyrillic", "&Жук", "ж"},
    {"CyrillicUpper", "Мой &дом", "Д"},
    {"Greek", "&Ωμέγα", "ω"},
    {"AsciiStillWorks", "&Birne", "b"},
};

class TAccessKeyTable : public TOwnerDrawFixture, public ::testing::WithParamInterface<TAccessRow> {};

TEST_P(TAccessKeyTable, ChoosesTheItem) {
    const TAccessRow& r = GetParam();
    // The items before and after use other keys, so only the middle one may be chosen.
    Add(nullptr, "&Kirsche", 60, 20);
    Add(nullptr, r.Caption, 60, 20);
    Add(nullptr, "&Zitrone", 60, 20);
    OnOpen(1, [&](HWND w) { EXPECT_TRUE(EditTesting::SendTypedText(w, r.Typed)); });
    menu->Popup(10, 10);
    ASSERT_TRUE(PumpUntil([&] { return !clicked.empty(); })) << "the menu stayed open";
    EXPECT_EQ(clicked, std::vector<AnsiString>{r.Caption});
}

INSTANTIATE_TEST_SUITE_P(Table, TAccessKeyTable, ::testing::ValuesIn(AccessRows),
                         [](const ::testing::TestParamInfo<TAccessRow>& i) {
                             return std::string(i.param.Name);
                         });

TEST(IsAccel, UnicodeLettersWithoutCase) {
    // A character matches the one after a single & without regard to case; a caseless character
    // such as the emoji matches only itself.
    EXPECT_TRUE(IsAccel(U'ä', "&Äpfel"));
    EXPECT_TRUE(IsAccel(U'Ж', "&жук"));
    EXPECT_TRUE(IsAccel(U'😀', "&😀 smile"));
    EXPECT_FALSE(IsAccel(U'a', "&Äpfel"));
    // "&&" stands for a literal ampersand, so this caption has no access key.
    EXPECT_FALSE(IsAccel(U'ä', "Ä&&pfel"));
    EXPECT_FALSE(IsAccel(U'ö', "&Äpfel"));
}

TEST_F(TOwnerDrawFixture, SubmenusOpenRightOrLeftAndEscapeGoesBack) {
    // On a 400-pixel-wide screen the submenu fits right of a menu at x 10 but not of one at x 300.
    TEnvironmentScope screen("SKARVEL_SCREEN_SIZE", "400x300");
    auto* parent = Add(nullptr, "More", 60, 20);
    Add(parent, "Inner", 60, 20);
    Add(nullptr, "Last", 60, 20);
    struct TRow {
        int X;
        bool Left;
    };
    for (const TRow& row : {TRow{10, false}, TRow{300, true}}) {
        TMenuWindowInfo sub;
        RECT parentRect{}, subRect{};
        HWND subWindow = nullptr;
        bool rootStillOpen = false;
        oldHook = MenuTesting::SetMenuWindowHook([&](HWND w) {
            // Down selects More, the first item, and Right opens its submenu by key.
            if (Info(w).Level == 1) {
                GetWindowRect(w, &parentRect);
                SendMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
                SendMessageA(w, WM_KEYDOWN, VK_RIGHT, 0);
                return;
            }
            subWindow = w;
            sub = Info(w);
            GetWindowRect(w, &subRect);
            // Escape closes only the submenu; the root must still be open and the submenu's window
            // gone, then the second Escape closes the root.
            SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
            rootStillOpen = OpenMenuWindow(1) != nullptr && !IsWindow(subWindow);
            SendMessageA(OpenMenuWindow(1), WM_KEYDOWN, VK_ESCAPE, 0);
        });
        menu->Popup(row.X, 10);
        EXPECT_EQ(sub.Level, 2);
        EXPECT_EQ(sub.Parent, parent);
        EXPECT_EQ(sub.Hover, 0) << "opened by key: the first item is selected";
        EXPECT_EQ(sub.OpensLeft, row.Left);
        // The submenu overlaps its parent by the 3-pixel frame on the side it opens to.
        if (row.Left)
            EXPECT_EQ(subRect.right, parentRect.left + 3);
        else
            EXPECT_EQ(subRect.left, parentRect.right - 3);
        // The parent's first item starts 3 below its top and the submenu's frame is 3 thick, so
        // the first items of both windows line up.
        EXPECT_EQ(subRect.top, parentRect.top + 3 - 3);
        EXPECT_TRUE(rootStillOpen);
    }
    // Escape chose nothing in either row.
    EXPECT_TRUE(clicked.empty());
}

TEST_F(TOwnerDrawFixture, QuitClosesTheMenu) {
    Add(nullptr, "A", 60, 20);
    // A quit posted while the menu is open ends Popup.
    OnOpen(1, [&](HWND) { PostQuitMessage(0); });
    menu->Popup(10, 10);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(OpenMenuWindow(1), nullptr);
    ProcessPendingMessages(); // consumes nothing of the quit: the loop of the test main ends it
    RunMessageLoop();         // takes the pending quit
}

TEST_F(TOwnerDrawFixture, WindowProcedureRegionUserDataAndWindowDC) {
    Add(nullptr, "A", 60, 20);
    OnOpen(1, [&](HWND w) {
        EXPECT_EQ(WindowFromDC(GetWindowDC(w)), w); // (the DC is given back below)
        // Region: none, then one, then removed.
        HRGN probe = CreateRectRgn(0, 0, 0, 0);
        // With no region set, the query fails with ERROR.
        EXPECT_EQ(GetWindowRgn(w, probe), ERROR);
        EXPECT_EQ(SetWindowRgn(w, CreateRectRgn(1, 1, 20, 10), TRUE), 1);
        EXPECT_EQ(GetWindowRgn(w, probe), SIMPLEREGION);
        RECT box{};
        GetRgnBox(probe, &box);
        EXPECT_EQ(box.left, 1);
        EXPECT_EQ(box.right, 20);
        SetWindowRgn(w, nullptr, TRUE);
        EXPECT_EQ(GetWindowRgn(w, probe), ERROR);
        DeleteObject(probe);
        // A procedure put in front sees every message and can hand it on or swallow it.
        std::vector<UINT> seen;
        // old is captured by reference, so the procedure sees the value SetWindowProc assigned to
        // it by the time any message arrives.
        TWndProc old = SetWindowProc(w, [&seen, &old](UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            seen.push_back(msg);
            return msg == WM_KEYDOWN ? 0 : old(msg, wp, lp);
        });
        // The swallowed key never reaches the menu, so nothing is hovered.
        SendMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(Info(w).Hover, -1) << "swallowed";
        // User data starts at 0, which the first set returns as the previous value.
        EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, 42), 0);
        EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 42);
        SetWindowProc(w, old);
        // With the old procedure back, Down selects the first item.
        SendMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(Info(w).Hover, 0);
        // The procedure recorded exactly one message: none came between the calls and none after
        // its removal.
        EXPECT_EQ(seen, std::vector<UINT>{WM_KEYDOWN});
        SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    menu->Popup(10, 10);
    // A null window gives no DC.
    EXPECT_EQ(GetWindowDC(nullptr), nullptr);
}

TEST_F(TOwnerDrawFixture, HideCloseAndDestroyReachTheProcedureInTurn) {
    Add(nullptr, "A", 60, 20);
    std::vector<UINT> seen;
    OnOpen(1, [&](HWND w) {
        // The previous procedure is held in a shared_ptr that the new procedure co-owns, so it
        // stays reachable as long as the procedure lives; it is filled in when SetWindowProc
        // returns.
        auto old = std::make_shared<TWndProc>();
        *old = SetWindowProc(w, [&seen, old](UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
            if (msg == WM_SHOWWINDOW || msg == WM_DESTROY || msg == WM_CLOSE) seen.push_back(msg);
            return (*old)(msg, wp, lp);
        });
        SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    menu->Popup(10, 10);
    // Escape hides and then destroys the window; no WM_CLOSE is expected.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SHOWWINDOW, WM_DESTROY}));
}

TEST_F(TOwnerDrawFixture, PopupListMeasuresAndRunsItems) {
    auto* item = Add(nullptr, "A", 61, 23);
    MEASUREITEMSTRUCT m;
    m.CtlType = ODT_MENU;
    m.itemID = item->GetCommand();
    m.itemWidth = 10;
    m.itemHeight = 10;
    // For the item's command the list window fills in the measured 61 x 23 and returns TRUE.
    EXPECT_EQ(SendMessageA(PopupListWindow(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)), TRUE);
    EXPECT_EQ(m.itemWidth, 61u);
    EXPECT_EQ(m.itemHeight, 23u);
    m.itemID = 0;
    // Command 0 belongs to no item, so the message goes unhandled.
    EXPECT_EQ(SendMessageA(PopupListWindow(), WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m)), FALSE);
    // WM_COMMAND with the item's command runs its OnClick.
    SendMessageA(PopupListWindow(), WM_COMMAND, item->GetCommand(), 0);
    EXPECT_EQ(clicked, std::vector<AnsiString>{"A"});
    EXPECT_EQ(menu->FindItem(item->GetCommand()), item);
    // The preset leaves the width 0 and gives a height above 4.
    EXPECT_GT(MenuItemMeasurePreset().cy, 4);
    EXPECT_EQ(MenuItemMeasurePreset().cx, 0);
}

TEST_F(TOwnerDrawFixture, ChangesReachTheMenu) {
    struct TSpyMenu : TPopupMenu {
        using TPopupMenu::TPopupMenu;
        std::vector<std::pair<TMenuItem*, bool>> changes;
        // Records each change notice before passing it on.
        void MenuChanged(TObject* sender, TMenuItem* source, bool rebuild) override {
            changes.emplace_back(source, rebuild);
            TPopupMenu::MenuChanged(sender, source, rebuild);
        }
    } spy(nullptr);
    auto* item = new TMenuItem(nullptr);
    spy.GetItems()->Add(item);
    item->SetCaption("X");
    spy.UpdateItems();
    // Adding the item rebuilds from the root, the caption change names the item without a rebuild,
    // and UpdateItems rebuilds again.
    ASSERT_EQ(spy.changes.size(), 3u);
    EXPECT_EQ(spy.changes[0], std::make_pair(static_cast<TMenuItem*>(nullptr), true));
    EXPECT_EQ(spy.changes[1], std::make_pair(item, false));
    EXPECT_EQ(spy.changes[2], std::make_pair(static_cast<TMenuItem*>(nullptr), true));
}

TEST(MenuShortCutText, ShiftCtrlAltThenTheKey) {
    // Modifiers are written Shift, Ctrl, Alt, then the key; shortcut 0 has no text.
    EXPECT_EQ(ShortCutToText(ShortCut('S', TShiftState(ssCtrl))), "Ctrl+S");
    EXPECT_EQ(ShortCutToText(static_cast<TShortCut>(scAlt | scCtrl | scShift | VK_F5)), "Shift+Ctrl+Alt+F5");
    EXPECT_EQ(ShortCutToText(VK_F5), "F5");
    EXPECT_EQ(ShortCutToText(0), "");
}

TEST(MonochromeBitmap, DrawsBlackInTheFontColourAndLeavesWhiteOut) {
    TBitmap glyph;
    glyph.SetSize(2, 1);
    glyph.GetCanvas()->SetPixel(0, 0, clBlack);
    glyph.GetCanvas()->SetPixel(1, 0, 0xF0F0F0);
    // Turning monochrome maps the near-white pixel to white and keeps black.
    glyph.SetMonochrome(true);
    EXPECT_TRUE(glyph.GetMonochrome());
    EXPECT_EQ(glyph.GetCanvas()->GetPixel(1, 0), clWhite);
    TBitmap target;
    target.SetSize(4, 1);
    TCanvas* c = target.GetCanvas();
    c->GetBrush()->SetColor(clBlue);
    c->FillRect(TRect(0, 0, 4, 1));
    c->GetFont()->SetColor(clRed);
    glyph.SetTransparent(true);
    // Drawn transparent at x 1, the glyph's black pixel lands at (1, 0) in the font colour and its
    // white pixel at (2, 0) leaves the blue fill.
    c->Draw(1, 0, &glyph);
    EXPECT_EQ(c->GetPixel(1, 0), clRed);
    EXPECT_EQ(c->GetPixel(2, 0), clBlue) << "white is left out";
    glyph.SetTransparent(false);
    c->GetBrush()->SetColor(clYellow);
    // Drawn opaque, the white pixel is filled in the brush colour instead.
    c->Draw(1, 0, &glyph);
    EXPECT_EQ(c->GetPixel(2, 0), clYellow) << "opaque: white in the brush colour";
}

TEST(ImageList, AddsDrawsMaskedAndGreyed) {
    TImageList list(nullptr);
    // A new list holds 16-pixel-wide images.
    EXPECT_EQ(list.GetWidth(), 16);
    TBitmap picture;
    picture.SetSize(16, 16);
    picture.GetCanvas()->GetBrush()->SetColor(clRed);
    picture.GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    picture.GetCanvas()->SetPixel(0, 0, clFuchsia);
    // The first image gets index 0; fuchsia marks the pixels left out.
    EXPECT_EQ(list.AddMasked(&picture, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 1);
    TBitmap target;
    target.SetSize(40, 20);
    TCanvas* c = target.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 40, 20));
    // With true the image is drawn as is; with false, at x 20, it is drawn so that it is neither
    // red nor white.
    list.Draw(c, 0, 0, 0, true);
    list.Draw(c, 20, 0, 0, false);
    list.Draw(c, 20, 0, 5, true); // outside the list: nothing
    EXPECT_EQ(c->GetPixel(5, 5), clRed);
    EXPECT_EQ(c->GetPixel(0, 0), clWhite) << "the mask colour is left out";
    EXPECT_NE(c->GetPixel(25, 5), clRed);
    EXPECT_NE(c->GetPixel(25, 5), clWhite);
    // Changing the width empties the list.
    list.SetWidth(24);
    EXPECT_EQ(list.Count(), 0);
}
