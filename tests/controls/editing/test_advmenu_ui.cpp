// TAdvPopupMenu on screen (offscreen): opening by a right click at the pointer, keys and mouse in
// its menu window, the chosen item's OnClick after the menu closed, disabled items, Escape, and
// pictures of the program's two menus.
#include "editing/AdvMenus.h"
#include "testing/MenuTesting.h"

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// A form with a panel whose popup menu is an owner-drawn styled menu of the given captions.
struct TMenuFixture : ::testing::Test {
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TPanel* panel = nullptr;
    TAdvPopupMenu* menu = nullptr;
    std::vector<TMenuItem*> items;
    std::vector<AnsiString> clicked;
    MenuTesting::TMenuWindowHook oldHook;

    void SetUp() override {
        form->SetBounds(100, 100, 300, 200);
        panel = new TPanel(form.get());
        panel->SetParent(form.get());
        panel->SetBounds(10, 10, 200, 100);
        menu = new TAdvPopupMenu(form.get());
        panel->SetPopupMenu(menu);
        form->Show();
    }
    void TearDown() override { MenuTesting::SetMenuWindowHook(oldHook); }

    TMenuItem* Add(const AnsiString& caption) {
        auto* item = new TMenuItem(form.get());
        item->SetCaption(caption);
        item->OnClick = [this, caption](TObject*) {
            // The menu window is gone by the time the item runs.
            EXPECT_EQ(OpenMenuWindow(1), nullptr);
            clicked.push_back(caption);
        };
        menu->GetItems()->Add(item);
        items.push_back(item);
        return item;
    }
    // Runs the steps in the menu window once it is shown.
    void OnOpen(std::function<void(HWND)> steps) {
        oldHook = MenuTesting::SetMenuWindowHook([steps](HWND w) {
            MenuTesting::SetMenuWindowHook(nullptr);
            steps(w);
        });
    }
};

TMenuWindowInfo Info(HWND w) {
    TMenuWindowInfo info;
    GetMenuWindowInfo(w, info);
    return info;
}

LPARAM Centre(const TRect& r) {
    return MAKELPARAM((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace

TEST_F(TMenuFixture, RightClickOpensAtThePointerAndEnterRunsTheItemAfterClosing) {
    Add("100ms");
    Add("500ms");
    TPoint openedAt;
    OnOpen([&](HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        openedAt = TPoint(r.left, r.top);
        PostMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
    });
    panel->Perform(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 30));
    panel->Perform(WM_RBUTTONUP, 0, MAKELPARAM(20, 30));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(clicked.empty()) << "OnClick runs after Popup returned";
    ASSERT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<AnsiString>{"500ms"});
    const TPoint p = panel->ClientToScreen(TPoint(20, 30));
    // Left alignment opens at X (17 further right only near the screen's right edge); the window
    // set-up then moves a first-level window by (-1, -2).
    EXPECT_EQ(openedAt.y, p.y - 2);
    EXPECT_EQ(openedAt.x, p.x - 1);
}

TEST_F(TMenuFixture, ClickRunsTheItemUnderThePointer) {
    Add("AVI");
    Add("SER");
    Add("FIT");
    OnOpen([&](HWND w) {
        const TMenuWindowInfo info = Info(w);
        ASSERT_EQ(info.ItemRects.size(), 3u);
        SendMessageA(w, WM_MOUSEMOVE, 0, Centre(info.ItemRects[2]));
        EXPECT_EQ(Info(w).Hover, 2);
        SendMessageA(w, WM_LBUTTONUP, 0, Centre(info.ItemRects[2]));
    });
    menu->Popup(200, 200);
    ASSERT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<AnsiString>{"FIT"});
}

TEST_F(TMenuFixture, DisabledItemHighlightsButDoesNotRun) {
    Add("AVI");
    Add("SER")->SetEnabled(false);
    int hover = -1;
    OnOpen([&](HWND w) {
        const TMenuWindowInfo info = Info(w);
        SendMessageA(w, WM_MOUSEMOVE, 0, Centre(info.ItemRects[1]));
        hover = Info(w).Hover;
        SendMessageA(w, WM_LBUTTONUP, 0, Centre(info.ItemRects[1]));
        SendMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_NE(OpenMenuWindow(1), nullptr) << "a disabled item leaves the menu open";
        SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    menu->Popup(200, 200);
    EXPECT_EQ(hover, 1);
    EXPECT_FALSE(menu->IsOpen());
    ProcessPendingMessages();
    EXPECT_TRUE(clicked.empty());
}

TEST_F(TMenuFixture, EscapeClosesWithoutRunningAnything) {
    Add("AVI");
    OnOpen([&](HWND w) { PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0); });
    menu->Popup(50, 50);
    EXPECT_FALSE(menu->IsOpen());
    ProcessPendingMessages();
    EXPECT_TRUE(clicked.empty());
}
