// A key event costs the same whatever the window holds: handling it asks the window system nothing
// (the modifiers come from the event itself), however many controls the dialog keys and characters
// are offered to, and the handlers see the modifiers the event carries.
#include "common/BareForm.h"
#include "common/PumpUntil.h"
#include "testing/UserTesting.h"
#include "user/User.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A painted control that takes the focus and records its keys with the shift state it saw.
class TKeyTarget : public TCustomControl {
public:
    explicit TKeyTarget(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    std::vector<WORD> Keys;
    std::vector<bool> Shifted;

protected:
    void KeyDown(WORD& key, TShiftState shift) override {
        Keys.push_back(key);
        Shifted.push_back(shift.Contains(ssShift));
        TCustomControl::KeyDown(key, shift);
    }
};

// A window with a focused key target and many other controls: panels holding labels.
struct TCrowdedWindow {
    std::unique_ptr<TForm> Form = MakeForm(400, 300);
    TKeyTarget* Target = new TKeyTarget(Form.get());
    explicit TCrowdedWindow(int panels) {
        Target->SetParent(Form.get());
        Target->SetBounds(0, 0, 40, 40);
        for (int i = 0; i < panels; ++i) {
            auto* panel = new TPanel(Form.get());
            panel->SetParent(Form.get());
            panel->SetBounds(50 + (i % 20) * 15, (i / 20) * 15, 14, 14);
            auto* label = new TLabel(Form.get());
            label->SetParent(panel);
            label->SetCaption("x");
        }
        Form->Show();
        Target->SetFocus();
    }
    bool Type(BYTE vk, int times) {
        const std::size_t want = Target->Keys.size() + static_cast<std::size_t>(times);
        for (int i = 0; i < times; ++i) {
            keybd_event(vk, 0, 0, 0);
            keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
        }
        return PumpUntil([&] { return Target->Keys.size() >= want; });
    }
};

struct TCostCase {
    const char* name;
    int panels;
    BYTE key;
};

class KeyEventCost : public testing::TestWithParam<TCostCase> {};

TEST_P(KeyEventCost, AsksTheWindowSystemNothing) {
    // Escape is offered to the window's controls as a dialog key, "a" as a dialog character.
    TCrowdedWindow window(GetParam().panels);
    ASSERT_TRUE(PumpUntil([&] { return window.Target->Focused(); }));
    const std::uint64_t before = UserTesting::ModifierQueryCount();
    ASSERT_TRUE(window.Type(GetParam().key, 10));
    EXPECT_EQ(UserTesting::ModifierQueryCount() - before, 0u)
        << "window-system round trips for 10 key strokes";
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyEventCost,
                         testing::Values(TCostCase{"escape_few_controls", 2, VK_ESCAPE},
                                         TCostCase{"escape_many_controls", 200, VK_ESCAPE},
                                         TCostCase{"letter_few_controls", 2, 'A'},
                                         TCostCase{"letter_many_controls", 200, 'A'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyEventModifiers, HandlersSeeTheShiftTheEventCarries) {
    TCrowdedWindow window(2);
    ASSERT_TRUE(PumpUntil([&] { return window.Target->Focused(); }));
    keybd_event(VK_SHIFT, 0, 0, 0);
    ASSERT_TRUE(window.Type('A', 1));
    keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(window.Type('B', 1));
    const auto& keys = window.Target->Keys;
    const auto& shifted = window.Target->Shifted;
    // Shift itself goes down first, then A with Shift held; after the release B comes without it.
    ASSERT_GE(keys.size(), 3u);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 'A') {
            EXPECT_TRUE(shifted[i]) << "A with Shift held";
        } else if (keys[i] == 'B') {
            EXPECT_FALSE(shifted[i]) << "B after Shift's release";
        }
    }
}

} // namespace
