// TAdvPopupMenu at the extremes: a menu of 400 items fits the screen and scrolls (keys, Home and
// End, wheel, the scroll arrows), and size properties at the ends of int are clamped so that the
// menu still measures, opens on the screen and paints its icon bar.
#include "editing/AdvMenus.h"
#include "testing/MenuTesting.h"

#include "vcl/Forms.h"

#include "../../common/PumpUntil.h"
#include "menu_shot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture for opening one popup menu beside a shown form: Fill gives the menu numbered items whose
// clicks record their captions, Run opens it and runs a test's steps on its window, and TearDown
// puts back whatever menu window hook was installed before Run.
struct TLongMenu : ::testing::Test {
    // A shown form, as the program has: the menu belongs to an active application.
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    // Made without an owner, so the fixture's pointer frees it; the items Fill makes name this
    // menu as their owner.
    std::unique_ptr<TAdvPopupMenu> menu = std::make_unique<TAdvPopupMenu>(nullptr);
    // The menu is opened only after the form reports Showing, with messages pumped until then; if
    // it never shows, the assertion ends the test before any menu opens.
    void SetUp() override {
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Showing(); }));
    }
    // Kept in creation order, so items[i] is the item captioned "Item i".
    std::vector<TMenuItem*> items;
    // Captions in click order; a test waits for the first one with PumpUntil instead of reading it
    // as soon as Popup returns.
    std::vector<AnsiString> clicked;
    // The hook that Run replaced; it stays default-constructed when a test never calls Run, and
    // that value is then what TearDown installs.
    MenuTesting::TMenuWindowHook old;
    void TearDown() override { MenuTesting::SetMenuWindowHook(old); }

    void Fill(int count) {
        for (int i = 0; i < count; ++i) {
            auto* item = new TMenuItem(menu.get());
            const AnsiString caption = "Item " + std::to_string(i);
            item->SetCaption(caption);
            // The caption is captured by value so that each item reports its own text, and this is
            // captured so that the click lands in the fixture's list.
            item->OnClick = [this, caption](TObject*) { clicked.push_back(caption); };
            menu->GetItems()->Add(item);
            items.push_back(item);
        }
    }
    // The hook removes itself before calling steps, so the steps run for the first menu window
    // reported and not again for a later one. Popup then opens the menu at screen point (40, 40)
    // by default; the tests read values the steps set right after Run, so the steps have run by
    // the time it returns.
    void Run(std::function<void(HWND)> steps, int x = 40, int y = 40) {
        old = MenuTesting::SetMenuWindowHook([steps](HWND w) {
            MenuTesting::SetMenuWindowHook(nullptr);
            steps(w);
        });
        menu->Popup(x, y);
    }
};

// The result of GetMenuWindowInfo is ignored; callers see only what the info holds afterwards.
TMenuWindowInfo Info(HWND w) {
    TMenuWindowInfo info;
    GetMenuWindowInfo(w, info);
    return info;
}

// The outer height, taken from the window's screen rectangle.
int WindowHeight(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r.bottom - r.top;
}

// The hovered item lies wholly inside the window, between the scroll arrows.
void ExpectHoverShown(HWND w) {
    const TMenuWindowInfo info = Info(w);
    // Hover is -1 when nothing is hovered, so asserting first keeps the index below from going
    // negative.
    ASSERT_GE(info.Hover, 0);
    const TRect r = info.ItemRects[static_cast<std::size_t>(info.Hover)];
    // 3 is the inner margin: in the short-menu test the first item starts at 3 and the window ends
    // 3 below the last item.
    EXPECT_GE(r.Top, 3) << info.Hover;
    EXPECT_LE(r.Bottom, WindowHeight(w) - 3) << info.Hover;
}

} // namespace

// Item 0 and item 399 are disabled and item 398 is a separator, so the enabled ends are 1 and 397.
// The keys then go End to 397, Home to 1, Up onto the disabled 0, Up again round to 399, and
// finally Home, Down and Return choose item 2.
TEST_F(TLongMenu, FourHundredItemsFitTheScreenAndHomeEndReachTheEnabledEnds) {
    Fill(400);
    items[0]->SetEnabled(false);
    items[399]->SetEnabled(false);
    items[398]->SetCaption("-");
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Filled inside the steps while the window exists, and checked only after the menu has closed.
    RECT window{};
    std::vector<int> hovers;
    Run([&](HWND w) {
        GetWindowRect(w, &window);
        const TShot top = Grab(w);
        SavePicture(top, "long-menu-top");
        ASSERT_EQ(top.Info.ItemRects.size(), 400u);
        // 16 rather than the 3 of a menu without arrows: a scrolling menu leaves room for the top
        // arrow above its first item.
        EXPECT_EQ(top.Info.ItemRects.front().Top, 16) << "below the top arrow";
        // All 400 items get a rectangle, even those past the bottom of the screen.
        EXPECT_GT(top.Info.ItemRects.back().Top, sh) << "the end lies below, to be scrolled to";
        // SendMessageA returns only after the window has handled the key, so Info reads the hover
        // that the key chose.
        SendMessageA(w, WM_KEYDOWN, VK_END, 0);
        hovers.push_back(Info(w).Hover);
        ExpectHoverShown(w);
        SavePicture(Grab(w), "long-menu-end");
        SendMessageA(w, WM_KEYDOWN, VK_HOME, 0);
        hovers.push_back(Info(w).Hover);
        ExpectHoverShown(w);
        SendMessageA(w, WM_KEYDOWN, VK_UP, 0); // the arrows reach disabled items too
        hovers.push_back(Info(w).Hover);
        ExpectHoverShown(w);
        SendMessageA(w, WM_KEYDOWN, VK_UP, 0); // and wrap to the last one that is no separator
        hovers.push_back(Info(w).Hover);
        ExpectHoverShown(w);
        SendMessageA(w, WM_KEYDOWN, VK_HOME, 0);
        SendMessageA(w, WM_KEYDOWN, VK_DOWN, 0);
        // Home hovers 1, Down moves to 2, and Return chooses "Item 2" and closes the menu.
        SendMessageA(w, WM_KEYDOWN, VK_RETURN, 0);
    });
    EXPECT_LE(window.bottom - window.top, sh);
    EXPECT_GE(window.top, -2) << "the style's set-up moves a first-level window by (-1, -2)";
    EXPECT_LE(window.bottom, sh);
    EXPECT_LE(window.right, sw);
    // 397 and 1 are the last and first enabled items, 0 is the disabled item Up reaches from 1,
    // and 399 is where Up from item 0 wraps to.
    EXPECT_EQ(hovers, (std::vector<int>{397, 1, 0, 399}));
    // Messages are pumped until the click arrives, rather than expecting it as soon as Popup
    // returns.
    ASSERT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
    EXPECT_EQ(clicked, std::vector<AnsiString>{"Item 2"});
}

// One wheel notch, then the pointer on the top arrow, on the bottom arrow and in the middle, and a
// button release on the hovered item; first is item 0's top before any scrolling, and later
// positions are measured against it.
TEST_F(TLongMenu, WheelAndArrowsScrollAndClicksHitWhatIsShown) {
    Fill(400);
    Run([&](HWND w) {
        const int first = Info(w).ItemRects[0].Top;
        // -120 in the high word is one wheel notch toward the user, which scrolls down.
        SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
        const TMenuWindowInfo down = Info(w);
        EXPECT_LT(down.ItemRects[0].Top, first) << "a notch down scrolls the items up";
        // Item 3 now sits where item 0 was, so one notch moved the list by three item heights.
        EXPECT_EQ(down.ItemRects[3].Top, first) << "by three items";
        // Reaching the top arrow scrolls one item at once, and on while the pointer rests there;
        // nothing is hit under it.
        SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, 5));
        // The pointer at y 5 is above the first item's top of 16, on the top arrow, so no item is
        // hovered.
        EXPECT_EQ(Info(w).Hover, -1);
        // Item 2 at first: the arrow has taken back one of the three items the wheel moved.
        EXPECT_EQ(Info(w).ItemRects[2].Top, first);
        auto topOf = [&](std::size_t i) {
            const TMenuWindowInfo info = Info(w);
            return info.ItemRects.size() > i ? info.ItemRects[i].Top : INT_MIN; // INT_MIN: closed
        };
        // Waits while the arrow keeps scrolling, and stops once item 0 is back at first or the
        // menu has closed; the next line tells which of the two happened.
        ASSERT_TRUE(PumpUntil([&] { return topOf(0) == first || topOf(0) == INT_MIN; }));
        ASSERT_EQ(topOf(0), first) << "the menu stays open while it scrolls";
        // 5 pixels above the window's bottom, on the bottom arrow.
        SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, WindowHeight(w) - 5));
        // Item 1 at first means the list moved one item down, taking item 0 above it.
        EXPECT_EQ(topOf(1), first) << "the bottom arrow scrolls one item down at once";
        SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(40, WindowHeight(w) / 2)); // off the arrow: it stops
        const TMenuWindowInfo now = Info(w);
        ASSERT_GE(now.Hover, 0);
        const TRect hovered = now.ItemRects[static_cast<std::size_t>(now.Hover)];
        // The hovered item must contain the middle row that the pointer rests on.
        EXPECT_TRUE(hovered.Top <= WindowHeight(w) / 2 && WindowHeight(w) / 2 < hovered.Bottom);
        // Releasing the button in the middle of the hovered item chooses that item and closes the
        // menu.
        SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(40, (hovered.Top + hovered.Bottom) / 2));
    });
    ASSERT_TRUE(PumpUntil([&] { return !clicked.empty(); }));
    // After the scroll, item 0 lies above the window, so a click in the middle cannot choose it.
    EXPECT_NE(clicked.front(), "Item 0") << "the item under the pointer after scrolling";
}

// Five items fit, so the menu has no arrows: the first item starts at the 3-pixel margin, the
// window is the last item's bottom plus 3, End reaches item 4 because every item is enabled, and
// Escape closes the menu without a click.
TEST_F(TLongMenu, ShortMenusKeepTheirSizeAndHaveNoArrows) {
    Fill(5);
    Run([&](HWND w) {
        const TMenuWindowInfo info = Info(w);
        EXPECT_EQ(info.ItemRects[0].Top, 3);
        EXPECT_EQ(WindowHeight(w), info.ItemRects.back().Bottom + 3);
        SendMessageA(w, WM_KEYDOWN, VK_END, 0);
        EXPECT_EQ(Info(w).Hover, 4);
        SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
}

namespace {
// One styler size property: its name for the failure trace, a setter and a getter through the
// styler's sub-objects, and Low, what the getter returns after INT_MIN is set.
struct TSizeProperty {
    const char* Name;
    std::function<void(TCustomAdvMenuStyler*, int)> Set;
    std::function<int(TCustomAdvMenuStyler*)> Get;
    int Low; // the lowest value stored
};
// Every row stores CoordinateLimit for INT_MAX. For INT_MIN every row stores -CoordinateLimit
// except IconBar.Size, which stores 16, as it does for 10 in the styler tests.
const TSizeProperty kMenuSizes[] = {
    {"IconBar.Size", [](TCustomAdvMenuStyler* s, int v) { s->GetIconBar()->SetSize(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetIconBar()->GetSize(); }, 16},
    {"Separator.Width", [](TCustomAdvMenuStyler* s, int v) { s->GetSeparator()->SetWidth(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetSeparator()->GetWidth(); }, -CoordinateLimit},
    {"Separator.Margin", [](TCustomAdvMenuStyler* s, int v) { s->GetSeparator()->SetMargin(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetSeparator()->GetMargin(); }, -CoordinateLimit},
    {"Separator.GradientWidth",
     [](TCustomAdvMenuStyler* s, int v) { s->GetSeparator()->SetGradientWidth(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetSeparator()->GetGradientWidth(); }, -CoordinateLimit},
    {"Background.MarginX", [](TCustomAdvMenuStyler* s, int v) { s->GetBackground()->SetMarginX(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetBackground()->GetMarginX(); }, -CoordinateLimit},
    {"Background.MarginY", [](TCustomAdvMenuStyler* s, int v) { s->GetBackground()->SetMarginY(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetBackground()->GetMarginY(); }, -CoordinateLimit},
    {"Background.OffsetX", [](TCustomAdvMenuStyler* s, int v) { s->GetBackground()->SetOffsetX(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetBackground()->GetOffsetX(); }, -CoordinateLimit},
    {"SideBar.Size", [](TCustomAdvMenuStyler* s, int v) { s->GetSideBar()->SetSize(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetSideBar()->GetSize(); }, -CoordinateLimit},
    {"SideBar.SplitterWidth", [](TCustomAdvMenuStyler* s, int v) { s->GetSideBar()->SetSplitterWidth(v); },
     [](TCustomAdvMenuStyler* s) { return s->GetSideBar()->GetSplitterWidth(); }, -CoordinateLimit},
};
} // namespace

// For each property and each end of int: set it, check the clamped value, open and grab the menu,
// check the window against the screen, then restore the old value so that each case sees the other
// properties at their earlier values.
TEST_F(TLongMenu, SizePropertiesAtTheEndsOfIntOpenOnTheScreenAndPaint) {
    Fill(3);
    // Item 1 becomes a separator so that the separator properties take part in the layout.
    menu->GetItems()->GetItem(1)->SetCaption("-");
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    for (const TSizeProperty& p : kMenuSizes) {
        for (int value : {INT_MAX, INT_MIN}) {
            SCOPED_TRACE(std::string(p.Name) + " " + std::to_string(value));
            // No styler is assigned to this menu, so this is its internal one.
            TCustomAdvMenuStyler* s = menu->GetCurrentMenuStyler();
            const int before = p.Get(s);
            p.Set(s, value);
            // INT_MAX stores CoordinateLimit and INT_MIN stores the row's Low.
            EXPECT_EQ(p.Get(s), value > 0 ? CoordinateLimit : p.Low);
            TShot shot;
            Run([&](HWND w) {
                shot = Grab(w);
                // Escape closes the menu, so Popup returns and the loop can go on to the next
                // case.
                SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
            });
            const int width = shot.Window.right - shot.Window.left,
                      height = shot.Window.bottom - shot.Window.top;
            EXPECT_GT(width, 40) << "not wrapped to a sliver";
            EXPECT_LE(width, sw);
            EXPECT_GT(height, 0);
            EXPECT_LE(height, sh);
            ASSERT_EQ(shot.Info.ItemRects.size(), 3u);
            const TRect first = shot.Info.ItemRects[0];
            // Only the widest icon bar is checked pixel by pixel; 0xFFF9F9 is the icon bar's
            // default Color, as the defaults test shows.
            if (std::string(p.Name) == "IconBar.Size" && value > 0) {
                // The icon bar runs to the window's cut edge: its gradient start at the left.
                EXPECT_EQ(shot.Picture->GetCanvas()->GetPixel(first.Left, first.Top + 1), 0xFFF9F9);
                // A CoordinateLimit-wide icon bar makes the menu exactly as wide as the screen.
                EXPECT_EQ(width, sw) << "cut at the screen's edge";
                SavePicture(shot, "icon-bar-int-max");
            }
            // Putting the old value back keeps this extreme from reaching the next property's
            // case.
            p.Set(s, before);
        }
    }
}
