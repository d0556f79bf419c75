// The on-screen keyboard: panel-to-key table, border clicks, coalesced clicks, the layout switch
// and its stored setting, shift, staying enabled, and real strokes into a focused edit.
#include "VKEY.h"

#include "Settings.h"
#include "common/EnvScope.h"
#include "common/PumpUntil.h"
#include "common/TempFolder.h"
#include "user/User.h"
#include "vcl/Registry.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// TStroke records one call of the key sink. The defaulted comparison lets whole stroke vectors be
// compared at once.
struct TStroke {
    BYTE Code;
    bool Shift;
    bool operator==(const TStroke&) const = default;
};

struct KeyRow {
    const char* Name;
    int Panel;
    const char* Caption;
    bool Qwerty;
    bool Shift;
    TKeyKind Kind;
    BYTE Code;
    bool StrokeShift;
};

class KeyTable : public testing::TestWithParam<KeyRow> {};

TEST_P(KeyTable, PanelGivesItsKey) {
    const KeyRow& r = GetParam();
    // For kinds other than a stroke, only the kind is compared, because the code and shift have no
    // meaning there.
    const TKeyAction a = KeyOfPanel(r.Panel, r.Caption, r.Qwerty, r.Shift);
    EXPECT_EQ(a.Kind, r.Kind);
    if (r.Kind == kkStroke) {
        EXPECT_EQ(a.Code, r.Code);
        EXPECT_EQ(a.Shift, r.StrokeShift);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, KeyTable,
    testing::Values(KeyRow{"A_azerty", 1, "A", false, false, kkStroke, 'A', false},
                    KeyRow{"A_azerty_shift", 1, "A", false, true, kkStroke, 'A', true},
                    KeyRow{"Q_qwerty", 1, "Q", true, false, kkStroke, 'Q', false},
                    KeyRow{"N_last_letter", 27, "N", false, true, kkStroke, 'N', true},
                    KeyRow{"M_azerty_panel20", 20, "M", false, false, kkStroke, 'M', false},
                    KeyRow{"dot_qwerty_panel20", 20, ".", true, false, kkStroke, 110, false},
                    KeyRow{"dot_azerty_panel39", 39, ".", false, true, kkStroke, 110, false},
                    KeyRow{"M_qwerty_panel39", 39, "M", true, true, kkStroke, 'M', true},
                    KeyRow{"digit7", 28, "7", false, false, kkStroke, 103, false},
                    KeyRow{"digit0", 37, "0", true, true, kkStroke, 96, false},
                    KeyRow{"digit3", 36, "3", false, false, kkStroke, 99, false},
                    KeyRow{"pad_dot", 38, ".", false, false, kkStroke, 110, false},
                    KeyRow{"underscore", 40, "_", false, false, kkStroke, 189, true},
                    KeyRow{"minus", 41, "-", true, false, kkStroke, 109, false},
                    KeyRow{"space", 43, "SPACE", false, false, kkStroke, 32, false},
                    KeyRow{"backspace", 44, "", false, false, kkStroke, 8, false},
                    KeyRow{"return", 45, "", false, true, kkStroke, 13, false},
                    KeyRow{"shift", 42, "", false, false, kkShift, 0, false},
                    KeyRow{"layout", 0, "QWERTY", false, false, kkLayout, 0, false},
                    KeyRow{"no_panel21", 21, "", false, false, kkNone, 0, false}),
    [](const auto& info) { return std::string(info.param.Name); });

struct Keyboard : testing::Test {
    // Each test points SKARVEL_REGISTRY_DIR at a fresh temporary folder, so a layout stored by one
    // test does not reach another.
    TTempFolder registryDir{"skarvel-vkey"};
    TEnvironmentScope registryScope{"SKARVEL_REGISTRY_DIR", registryDir.Path()};
    std::unique_ptr<TForm4> form;
    std::vector<TStroke> strokes;

    void Create() {
        // Create may run twice in a test, and reset destroys the earlier form. The sink ignores
        // its third argument and just records code and shift.
        form.reset(CreateForm<TForm4>(nullptr));
        form->KeySink = [this](BYTE code, bool shift, bool) { strokes.push_back({code, shift}); };
    }
    TControl* Panel(const char* name) { return dynamic_cast<TControl*>(form->FindComponent(name)); }
    // A click in the middle of a panel, then one timer tick.
    void Press(const char* name) {
        TControl* p = Panel(name);
        ASSERT_NE(p, nullptr) << name;
        // Clicking at the centre of the panel keeps clear of the borders, where a click types
        // nothing.
        form->RememberClick(p->GetLeft() + p->GetWidth() / 2, p->GetTop() + p->GetHeight() / 2);
        // A click is only remembered; the key is sent on the timer tick.
        form->Timer1Timer(form->Timer1);
    }
};

TEST_F(Keyboard, CreationReadsAzertyByDefault) {
    Create();
    EXPECT_FALSE(form->GetVisible());
    EXPECT_FALSE(form->GetQwerty());
    EXPECT_EQ(form->GetCaption(), "Virtual Keyboard.... AZERTY");
    EXPECT_EQ(Panel("Panel1")->GetCaption(), "A");
    EXPECT_EQ(Panel("KTYPE")->GetCaption(), "QWERTY");
    EXPECT_TRUE(form->Image2->GetVisible());
    // The keyboard starts unshifted, with the shift image shown and a 100 ms timer running.
    EXPECT_EQ(form->ShiftFlag, 0);
    EXPECT_TRUE(form->Timer1->GetEnabled());
    EXPECT_EQ(form->Timer1->GetInterval(), 100u);
    // The symbol font's arrows.
    EXPECT_EQ(form->Panel44->GetCaption(), "\xE2\x86\x90");
    EXPECT_EQ(form->Panel45->GetCaption(), "\xE2\x86\xB5");
}

TEST_F(Keyboard, PanelsTypeTheirKeysWithAndWithoutShift) {
    Create();
    form->Show();
    Press("Panel1");
    // Shift toggles and stays on until pressed again. The first press hides Image2 and makes the
    // next A shifted; the second press shows it again, and the later keys go out unshifted.
    Press("Panel42");
    EXPECT_FALSE(form->Image2->GetVisible());
    Press("Panel1");
    Press("Panel42");
    EXPECT_TRUE(form->Image2->GetVisible());
    Press("Panel28");
    Press("Panel45");
    const std::vector<TStroke> expected{{'A', false}, {'A', true}, {103, false}, {13, false}};
    EXPECT_EQ(strokes, expected);
}

TEST_F(Keyboard, BorderClickTypesNothing) {
    Create();
    form->Show();
    TControl* a = Panel("Panel1");
    TControl* z = Panel("Panel2");
    // On the right edge of "A", and in the gap before "Z".
    form->RememberClick(a->GetLeft() + a->GetWidth(), a->GetTop() + 5);
    // A nil sender is enough; the tick does not depend on which timer fired.
    form->Timer1Timer(nullptr);
    form->RememberClick(z->GetLeft(), z->GetTop() + 5);
    form->Timer1Timer(nullptr);
    EXPECT_TRUE(strokes.empty());
}

TEST_F(Keyboard, TwoClicksWithinOneTickTypeOnce) {
    Create();
    form->Show();
    TControl* a = Panel("Panel1");
    TControl* z = Panel("Panel2");
    form->RememberClick(a->GetLeft() + 5, a->GetTop() + 5);
    // The second click replaces the first, so only Z is typed. The second tick finds nothing
    // pending.
    form->RememberClick(z->GetLeft() + 5, z->GetTop() + 5);
    form->Timer1Timer(nullptr);
    form->Timer1Timer(nullptr);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].Code, 'Z');
}

TEST_F(Keyboard, HiddenKeyboardTypesNothing) {
    Create();
    TControl* a = Panel("Panel1");
    form->RememberClick(a->GetLeft() + 5, a->GetTop() + 5);
    // The form was never shown, so the tick drops the click.
    form->Timer1Timer(nullptr);
    EXPECT_TRUE(strokes.empty());
}

TEST_F(Keyboard, MouseActivationIsRefusedAndRemembered) {
    Create();
    form->Show();
    TControl* e = Panel("Panel3");
    const TPoint screen = form->ClientToScreen(TPoint{e->GetLeft() + 4, e->GetTop() + 4});
    SetCursorPos(screen.x, screen.y);
    POINT actual{};
    GetCursorPos(&actual);
    // The result 4 is the Windows MA_NOACTIVATEANDEAT reply, so the click does not activate the
    // window. Instead the click is marked pending at the cursor position.
    const LRESULT r = form->Perform(WM_MOUSEACTIVATE, 0, 0);
    EXPECT_EQ(r, 4);
    EXPECT_EQ(form->ClickPending, 1);
    // The expected point comes from the cursor position read back, converted to client
    // coordinates.
    const TPoint expected = form->ScreenToClient(TPoint{actual.x, actual.y});
    EXPECT_EQ(KeyboardClickPoint.x, expected.x);
    EXPECT_EQ(KeyboardClickPoint.y, expected.y);
}

TEST_F(Keyboard, SwitchWritesTheLayoutAndTheNextKeyboardShowsIt) {
    Create();
    form->Show();
    Press("KTYPE");
    EXPECT_TRUE(form->GetQwerty());
    EXPECT_EQ(Panel("Panel1")->GetCaption(), "Q");
    EXPECT_EQ(Panel("Panel2")->GetCaption(), "W");
    EXPECT_EQ(Panel("Panel11")->GetCaption(), "A");
    EXPECT_EQ(Panel("Panel22")->GetCaption(), "Z");
    EXPECT_EQ(Panel("Panel39")->GetCaption(), "M");
    EXPECT_EQ(Panel("Panel20")->GetCaption(), ".");
    EXPECT_EQ(Panel("KTYPE")->GetCaption(), "AZERTY");
    // The caption stays as it was.
    EXPECT_EQ(form->GetCaption(), "Virtual Keyboard.... AZERTY");
    {
        TRegistry registry;
        // The switch stores the new layout at once under KEYBOARD.
        EXPECT_EQ(ReadRegString(&registry, "KEYBOARD", "?"), "QWERTY");
    }
    // A fresh form reads the stored setting, so it starts in QWERTY.
    Create();
    EXPECT_TRUE(form->GetQwerty());
    EXPECT_EQ(Panel("Panel1")->GetCaption(), "Q");
    form->Show();
    Press("Panel1");
    Press("Panel20");
    const std::vector<TStroke> expected{{'Q', false}, {110, false}};
    EXPECT_EQ(strokes, expected);
    Press("KTYPE");
    TRegistry registry;
    EXPECT_EQ(ReadRegString(&registry, "KEYBOARD", "?"), "AZERTY");
}

TEST_F(Keyboard, AnythingButAzertyReadsAsQwerty) {
    {
        TRegistry registry;
        // Only the exact text AZERTY reads as AZERTY, so the lowercase value gives QWERTY.
        WriteRegString(&registry, "KEYBOARD", "azerty");
    }
    Create();
    EXPECT_TRUE(form->GetQwerty());
}

TEST_F(Keyboard, StaysEnabledWhenDisabled) {
    Create();
    form->SetEnabled(false);
    // The WM_ENABLE handler turns the form back on after it was disabled.
    form->Perform(WM_ENABLE, 0, 0);
    EXPECT_TRUE(form->GetEnabled());
}

// The offscreen platform activates every window it shows, so the keyboard is up before the edit
// takes the focus here; under a window system it never takes it (checked end to end).
TEST_F(Keyboard, StrokesReachTheFocusedEditOfThisProgram) {
    Create();
    // The real sender replaces the recording sink, so keys travel as input to the focused window.
    form->KeySink = SendVirtualKey;
    form->Show();
    EXPECT_TRUE(form->GetNoActivate());
    auto host = std::make_unique<TForm>(nullptr);
    host->SetBounds(0, 0, 200, 80);
    auto* edit = new TEdit(host.get());
    edit->SetParent(host.get());
    edit->SetBounds(4, 4, 120, 21);
    host->Show();
    edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return edit->Focused(); }));
    // Panel20 is M in AZERTY and arrives unshifted as "m". Shift then makes Panel40 type "_".
    for (const char* key : {"Panel20", "Panel36", "Panel34", "Panel42", "Panel40"})
        Press(key);
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == "m31_"; })) << edit->GetText();
    // Panel44 is backspace, which removes the trailing underscore.
    Press("Panel44");
    ASSERT_TRUE(PumpUntil([&] { return edit->GetText() == "m31"; })) << edit->GetText();
}

} // namespace
