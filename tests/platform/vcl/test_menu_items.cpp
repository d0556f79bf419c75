// Menu item trees and the toolkit's menus: after any run of inserts, removes, moves and frees the
// menus list exactly the items in order, also while a menu is open.
#include "testing/MenuTesting.h"
#include "vcl/Menus.h"

#include "../../common/PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Every item below root, depth first.
void Collect(TMenuItem* item, std::vector<TMenuItem*>& out) {
    // Walks depth first, each item before its sub-items; the root itself is not added.
    for (int i = 0; i < item->Count(); ++i) {
        out.push_back(item->GetItem(i));
        Collect(item->GetItem(i), out);
    }
}

// True when outer is inner itself or one of its ancestors, found by following parents up to null.
bool Holds(const TMenuItem* outer, const TMenuItem* inner) {
    for (; inner; inner = inner->GetParent())
        if (inner == outer) return true;
    return false;
}

// The item has no owner; it belongs to the parent it is inserted into, or must be freed by the
// caller.
TMenuItem* NewItem(const AnsiString& caption) {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(caption);
    return item;
}

struct TMenuKind {
    const char* Name;
    // Builds a fresh, empty menu of this kind for the test run.
    std::function<std::unique_ptr<TMenu>()> Make;
};

// Lets gtest print the parameter by its name.
void PrintTo(const TMenuKind& kind, std::ostream* out) {
    *out << kind.Name;
}

class MenuItemsFollow : public testing::TestWithParam<TMenuKind> {};

TEST_P(MenuItemsFollow, EveryInsertRemoveMoveAndFree) {
    std::unique_ptr<TMenu> menu = GetParam().Make();
    TMenuItem* root = menu->GetItems();
    // A fixed seed makes the run repeat exactly, so the step reported on a failure can be
    // replayed.
    std::mt19937 random(4711);
    // Returns a value in [0, n); n must not be zero, which callers ensure by checking all.empty()
    // or by adding 1.
    auto below = [&](std::size_t n) { return static_cast<int>(random() % n); };
    int next = 0;
    // Every 17th caption, such as the 17th and the 34th, is "-", so separators are mixed in.
    auto caption = [&]() -> AnsiString {
        ++next;
        return next % 17 == 0 ? AnsiString("-") : "i" + std::to_string(next);
    };
    for (int step = 0; step < 400; ++step) {
        std::vector<TMenuItem*> all;
        Collect(root, all);
        auto any = [&]() -> TMenuItem* { return all[static_cast<std::size_t>(below(all.size()))]; };
        // The root is chosen one time in three, and always while the menu is empty.
        TMenuItem* parent = all.empty() || below(3) == 0 ? root : any();
        // Operations 0 to 2 insert, so half of the steps grow the tree; an empty menu can only
        // grow.
        const int op = all.empty() ? 0 : below(6);
        if (op <= 2) { // a new item anywhere
            // Positions run from 0 to Count, so appending at the end is included.
            parent->Insert(below(static_cast<std::size_t>(parent->Count()) + 1), NewItem(caption()));
        } else if (op == 3) { // an item freed with its sub-items
            // The item is deleted while still in the tree, so it must leave its parent itself;
            // parent is not used again in this branch, even when it lay inside the freed item.
            delete any();
        } else if (op == 4) { // an item moved, sub-items with it
            TMenuItem* item = any();
            // Inserting the item into itself or one of its own sub-items would make a cycle, so
            // such a target falls back to the root.
            if (Holds(item, parent)) parent = root;
            item->GetParent()->Remove(item);
            parent->Insert(below(static_cast<std::size_t>(parent->Count()) + 1), item);
        } else { // a small tree made outside the menu goes in
            // A four-item tree (a root, two children and one grandchild) built while detached,
            // then inserted in one call.
            TMenuItem* tree = NewItem(caption());
            tree->Add(NewItem(caption()));
            tree->Add(NewItem(caption()));
            tree->GetItem(0)->Add(NewItem(caption()));
            parent->Insert(below(static_cast<std::size_t>(parent->Count()) + 1), tree);
        }
        // The toolkit's entries are compared with the item tree after every step.
        ASSERT_EQ(MenuTesting::ToolkitEntries(menu.get()), MenuTesting::ItemEntries(root))
            << "step " << step << ", operation " << op;
    }
    // Tears down by removing and freeing random items at any depth until the root is empty,
    // checking after each one.
    while (root->Count() > 0) {
        std::vector<TMenuItem*> all;
        Collect(root, all);
        TMenuItem* item = all[static_cast<std::size_t>(below(all.size()))];
        item->GetParent()->Remove(item);
        delete item;
        ASSERT_EQ(MenuTesting::ToolkitEntries(menu.get()), MenuTesting::ItemEntries(root));
    }
    // An empty menu lists as the empty string.
    EXPECT_EQ(MenuTesting::ToolkitEntries(menu.get()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MenuItemsFollow,
    testing::Values(TMenuKind{"Popup", [] { return std::unique_ptr<TMenu>(new TPopupMenu(nullptr)); }},
                    TMenuKind{"OwnerDrawnPopup",
                              [] {
                                  auto* m = new TPopupMenu(nullptr);
                                  m->SetOwnerDraw(true);
                                  return std::unique_ptr<TMenu>(m);
                              }},
                    TMenuKind{"MainMenu", [] { return std::unique_ptr<TMenu>(new TMainMenu(nullptr)); }}),
    [](const testing::TestParamInfo<TMenuKind>& info) { return std::string(info.param.Name); });

TEST(MenuItems, AnOpenPopupShowsItemsThatCameAndLosesThoseThatWent) {
    TPopupMenu menu(nullptr);
    for (const char* c : {"a", "b", "c"})
        menu.GetItems()->Add(NewItem(c));
    menu.Popup(40, 40);
    ASSERT_TRUE(PumpUntil([&] { return menu.IsOpen(); }));
    TMenuItem* added = NewItem("new");
    // From a, b, c: inserting at 1 gives a, new, b, c, and deleting index 0 leaves new, b, c, so
    // index 1 below is b.
    menu.GetItems()->Insert(1, added);
    menu.GetItems()->Delete(0);
    // b becomes a submenu while shown: the entry that stands for it is the submenu's now.
    TMenuItem* b = menu.GetItems()->GetItem(1);
    b->Add(NewItem("b1"));
    // A submenu's entries are listed in brackets after its item.
    EXPECT_EQ(MenuTesting::ToolkitEntries(&menu), "new,b[b1],c");
    EXPECT_TRUE(PumpUntil(
        [&] { return MenuTesting::EntryShown(&menu, added) && MenuTesting::EntryShown(&menu, b); }));
    // With b1 gone, b is a plain entry again, and the menu stays open through the change.
    b->Delete(0);
    EXPECT_EQ(MenuTesting::ToolkitEntries(&menu), "new,b,c");
    EXPECT_TRUE(PumpUntil([&] { return MenuTesting::EntryShown(&menu, b); }));
    EXPECT_TRUE(menu.IsOpen());
    menu.CloseMenu();
}

} // namespace
