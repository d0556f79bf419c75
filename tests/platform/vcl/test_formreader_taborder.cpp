// Tab orders read from a form description: the orders given hold after reading, whatever order the
// controls come in the text; equal orders keep the text's order.
#include "vcl/ExtCtrls.h"
#include "vcl/FormReader.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One button in the description. A tabOrder of -1 leaves the TabOrder line out.
struct TChild {
    const char* name;
    int tabOrder; // -1: none written
};

// Builds Form1 holding a Box of parentClass, with one TButton per child in the given order. Top
// rises by 30 per child, so three children get 30, 60 and 90.
AnsiString Description(const std::vector<TChild>& children, const char* parentClass) {
    AnsiString text = "object Form1: TForm\n  object Box: " + AnsiString(parentClass) + "\n";
    int top = 0;
    for (const TChild& c : children) {
        text +=
            "    object " + AnsiString(c.name) + ": TButton\n      Top = " + std::to_string(top += 30) + "\n";
        if (c.tabOrder >= 0) text += "      TabOrder = " + std::to_string(c.tabOrder) + "\n";
        text += "    end\n";
    }
    return text + "  end\nend\n";
}

} // namespace

TEST(FormReaderTabOrder, ControlsTakeTheOrdersGiven) {
    struct TCase {
        const char* name;
        std::vector<TChild> children;
        std::vector<AnsiString> expected; // tab order 0, 1, ...
    };
    // Each expected list gives names in tab order. For duplicates, the orders of 0 go to B and
    // then D in text order, and then the orders of 1 go to A and then C. For values beyond the
    // count, 7 sorts before 40, so the result is C, B, A.
    const TCase cases[] = {
        {"in text order", {{"A", 0}, {"B", 1}, {"C", 2}}, {"A", "B", "C"}},
        {"reverse order", {{"A", 2}, {"B", 1}, {"C", 0}}, {"C", "B", "A"}},
        {"rotated", {{"A", 1}, {"B", 2}, {"C", 0}, {"D", 3}}, {"C", "A", "B", "D"}},
        {"duplicates keep the text's order", {{"A", 1}, {"B", 0}, {"C", 1}, {"D", 0}}, {"B", "D", "A", "C"}},
        {"beyond the count go last", {{"A", 40}, {"B", 7}, {"C", 0}}, {"C", "B", "A"}},
        {"none written keeps the text's place", {{"A", -1}, {"B", 0}, {"C", -1}}, {"A", "B", "C"}},
        {"some written", {{"A", -1}, {"B", -1}, {"C", 0}}, {"A", "C", "B"}},
    };
    // Every case runs under both parent classes, so both kinds of container must order their
    // children the same way.
    for (const char* parent : {"TPanel", "TGroupBox"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(AnsiString(parent) + ": " + c.name);
            TForm form(nullptr);
            ASSERT_NO_THROW(ReadFormDescription(&form, Description(c.children, parent), "Tabs.form"));
            for (std::size_t i = 0; i < c.expected.size(); ++i) {
                // Each control is found by name, and the i-th expected name must hold order i.
                auto* control = dynamic_cast<TWinControl*>(form.FindComponent(c.expected[i]));
                ASSERT_NE(control, nullptr);
                EXPECT_EQ(control->GetTabOrder(), static_cast<int>(i)) << c.expected[i];
            }
            // Written out and read again, the order stays.
            TForm again(nullptr);
            // The second reading starts from the writer's text, which must carry the final orders
            // rather than the ones first given.
            ASSERT_NO_THROW(ReadFormDescription(&again, WriteFormDescription(&form), "Again.form"));
            for (std::size_t i = 0; i < c.expected.size(); ++i)
                EXPECT_EQ(static_cast<TWinControl*>(again.FindComponent(c.expected[i]))->GetTabOrder(),
                          static_cast<int>(i));
        }
    }
}

TEST(FormReaderTabOrder, OrdersSetAfterReadingMoveAtOnce) {
    TForm form(nullptr);
    // After reading, C holds 0, B holds 1 and A holds 2.
    ReadFormDescription(&form, Description({{"A", 2}, {"B", 1}, {"C", 0}}, "TPanel"), "Tabs.form");
    auto* a = static_cast<TWinControl*>(form.FindComponent("A"));
    auto* c = static_cast<TWinControl*>(form.FindComponent("C"));
    // Moving A to 0 shifts the others at once, giving A 0, C 1 and B 2.
    a->SetTabOrder(0);
    EXPECT_EQ(a->GetTabOrder(), 0);
    EXPECT_EQ(c->GetTabOrder(), 1);
    // An order past the end is clamped to the last place, here 2 of the three controls.
    c->SetTabOrder(99);
    EXPECT_EQ(c->GetTabOrder(), 2);
}
