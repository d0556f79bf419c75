// TAdvPopupMenu after many items came, went and moved: every item is measured and drawn by the
// menu, and the menu window shows exactly the items in order, also when they change while it is
// open.
#include "editing/AdvMenus.h"
#include "testing/MenuTesting.h"

#include "vcl/Forms.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

void Collect(TMenuItem* item, std::vector<TMenuItem*>& out) {
    for (int i = 0; i < item->Count(); ++i) {
        out.push_back(item->GetItem(i));
        Collect(item->GetItem(i), out);
    }
}

// The captions of the visible sub-items (every caption is an item's own).
std::vector<AnsiString> VisibleItems(TMenuItem* parent) {
    std::vector<AnsiString> out;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->GetItem(i)->GetVisible()) out.push_back(parent->GetItem(i)->GetCaption());
    return out;
}

std::vector<AnsiString> ShownItems(HWND w) {
    TMenuWindowInfo info;
    EXPECT_TRUE(GetMenuWindowInfo(w, info));
    EXPECT_EQ(info.ItemRects.size(), info.Items.size());
    std::vector<AnsiString> out;
    for (TMenuItem* item : info.Items)
        out.push_back(item->GetCaption());
    return out;
}

TEST(AdvMenuItems, AfterManyChangesTheWindowShowsExactlyTheItemsInOrder) {
    TForm form(nullptr);
    form.SetBounds(100, 100, 300, 200);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return form.Showing(); }));
    TAdvPopupMenu menu(nullptr);
    TMenuItem* root = menu.GetItems();
    std::mt19937 random(815);
    auto below = [&](std::size_t n) { return static_cast<int>(random() % n); };
    int next = 0;
    auto make = [&] {
        auto* item = new TMenuItem(&menu);
        item->SetCaption("Item " + std::to_string(next++));
        return item;
    };
    for (int step = 0; step < 600; ++step) {
        std::vector<TMenuItem*> all;
        Collect(root, all);
        const int op = all.size() < 5 ? 0 : below(8);
        TMenuItem* parent = op == 1 ? all[static_cast<std::size_t>(below(all.size()))] : root;
        if (op <= 3) { // a new item, mostly at the top level
            parent->Insert(below(static_cast<std::size_t>(parent->Count()) + 1), make());
        } else if (op <= 5) { // an item freed
            delete all[static_cast<std::size_t>(below(all.size()))];
        } else if (op == 6) { // a top-level item taken out and put back elsewhere
            TMenuItem* item = root->GetItem(below(static_cast<std::size_t>(root->Count())));
            root->Remove(item);
            root->Insert(below(static_cast<std::size_t>(root->Count()) + 1), item);
        } else { // a tree made outside the menu goes in
            TMenuItem* tree = make();
            tree->Add(make());
            tree->GetItem(0)->Add(make());
            root->Insert(below(static_cast<std::size_t>(root->Count()) + 1), tree);
        }
    }
    std::vector<TMenuItem*> all;
    Collect(root, all);
    ASSERT_GT(root->Count(), 100);
    std::vector<AnsiString> unstyled;
    for (TMenuItem* item : all)
        if (!item->OnMeasureItem || !item->OnAdvancedDrawItem) unstyled.push_back(item->GetCaption());
    EXPECT_EQ(unstyled, std::vector<AnsiString>()) << "items without the menu's handlers";

    std::vector<AnsiString> shown, shownAfter, wantAfter;
    TMenuItem* added = nullptr;
    MenuTesting::TMenuWindowHook old = MenuTesting::SetMenuWindowHook([&](HWND w) {
        MenuTesting::SetMenuWindowHook(nullptr);
        shown = ShownItems(w);
        added = make();
        root->Insert(1, added);
        delete root->GetItem(root->Count() - 1);
        wantAfter = VisibleItems(root);
        shownAfter = ShownItems(w);
        SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    const std::vector<AnsiString> want = VisibleItems(root);
    menu.Popup(40, 40);
    MenuTesting::SetMenuWindowHook(old);
    EXPECT_EQ(shown, want);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(shownAfter, wantAfter);
    ASSERT_GT(shownAfter.size(), 1u);
    EXPECT_EQ(shownAfter[1], added->GetCaption());
    EXPECT_TRUE(static_cast<bool>(added->OnMeasureItem));
}

} // namespace
