// The scope hand pad: the eight direction codes, the stop on release and on hiding.
#include "Guide.h"

#include "office/AdvGlassButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using TCall = std::pair<int, int>;

// Each test gets a fresh form and a recorder in place of GuideCommandSink, so every command the
// form sends lands in calls as a (code, milliseconds) pair. The destructor puts the earlier sink
// back.
struct HandPad : testing::Test {
    std::vector<TCall> calls;
    // Members are initialised before the constructor body runs, so saved holds the sink as it was
    // before the recorder replaces it.
    std::function<void(int, int)> saved = GuideCommandSink;
    std::unique_ptr<TScopeCtrl> form;
    HandPad() {
        GuideCommandSink = [this](int code, int ms) { calls.emplace_back(code, ms); };
        // The form is created after the sink is swapped, so anything it sends while it is being
        // built is recorded as well.
        form.reset(CreateForm<TScopeCtrl>(nullptr));
    }
    ~HandPad() override { GuideCommandSink = saved; }
    // The buttons' mouse handlers are called directly, with the left button at (5, 5). No window
    // message is involved.
    static void Press(TAdvGlassButton* b) { b->OnMouseDown(b, mbLeft, TShiftState(), 5, 5); }
    static void Release(TAdvGlassButton* b) { b->OnMouseUp(b, mbLeft, TShiftState(), 5, 5); }
};

// One row per button and inversion setting. Code is the direction code that a press must send.
struct PadRow {
    const char* Name;
    int Button; // 1..4: AdvGlassButtonN
    bool InvRa, InvDec;
    int Code;
};

class HandPadCodes : public HandPad, public testing::WithParamInterface<PadRow> {};

// A press followed by a release must give exactly two calls: the row's code held for 60000 ms,
// then the stop command (0, 0).
TEST_P(HandPadCodes, HeldButtonSendsItsCodeForSixtySeconds) {
    const PadRow& r = GetParam();
    form->CheckBox2->SetChecked(r.InvRa);
    form->CheckBox3->SetChecked(r.InvDec);
    TAdvGlassButton* buttons[] = {form->AdvGlassButton1, form->AdvGlassButton2, form->AdvGlassButton3,
                                  form->AdvGlassButton4};
    // Button counts from 1, so 1 picks AdvGlassButton1 at index 0.
    TAdvGlassButton* b = buttons[r.Button - 1];
    Press(b);
    Release(b);
    const std::vector<TCall> expected{{r.Code, 60000}, {0, 0}};
    EXPECT_EQ(calls, expected);
}

// Under Inv DEC, DEC+ and DEC- trade 0x20 and 0x40. Under Inv RA, RA+ and RA- trade 0x80 and 0x10.
// The test names come from the Name field.
INSTANTIATE_TEST_SUITE_P(
    Codes, HandPadCodes,
    testing::Values(PadRow{"DecPlus", 1, false, false, 0x20}, PadRow{"DecPlusInv", 1, false, true, 0x40},
                    PadRow{"DecMinus", 4, false, false, 0x40}, PadRow{"DecMinusInv", 4, false, true, 0x20},
                    PadRow{"RaPlus", 2, false, false, 0x80}, PadRow{"RaPlusInv", 2, true, false, 0x10},
                    PadRow{"RaMinus", 3, false, false, 0x10}, PadRow{"RaMinusInv", 3, true, false, 0x80},
                    // Each box swaps only its own axis.
                    PadRow{"DecIgnoresInvRa", 1, true, false, 0x20},
                    PadRow{"RaIgnoresInvDec", 2, false, true, 0x80}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(HandPad, StartsHiddenWithItsCaptions) {
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(form->GetCaption(), "Scope Ctrl");
    EXPECT_EQ(form->AdvGlassButton1->GetCaption(), "DEC+");
    EXPECT_EQ(form->AdvGlassButton2->GetCaption(), "RA+");
    EXPECT_EQ(form->AdvGlassButton3->GetCaption(), "RA-");
    EXPECT_EQ(form->AdvGlassButton4->GetCaption(), "DEC-");
    EXPECT_EQ(form->CheckBox2->GetCaption(), "Inv RA");
    EXPECT_EQ(form->CheckBox3->GetCaption(), "Inv DEC");
}

// There is no release here. Hiding the form alone must send the stop (0, 0) after the held RA+
// code.
TEST_F(HandPad, HidingWhileHeldStopsTheMount) {
    form->Show();
    Press(form->AdvGlassButton2);
    form->Hide();
    const std::vector<TCall> expected{{0x80, 60000}, {0, 0}};
    EXPECT_EQ(calls, expected);
}

} // namespace
