// Mouse input through the window system's path: which sibling a press reaches where controls
// overlap, and how a quick second press arrives at controls with and without double-clicks.
#include "testing/ControlsTesting.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Hides the border so the client area has the same size as the bounds given. It shows the form and
// drains pending messages so the form is on screen before any input is injected. The returned
// pointer is the only owner of the form.
std::unique_ptr<TForm> ShownForm(int w, int h) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(40, 30, w, h);
    form->Show();
    Application->ProcessMessages();
    return form;
}

// A left click (press and release) at a client point of the form, at the given time.
void ClickAt(TForm* form, int x, int y, int timeMs) {
    // The click point is converted from client to screen coordinates before it is handed to the
    // injected mouse input.
    const TPoint p = form->ClientToScreen(TPoint(x, y));
    ControlsTesting::MouseInput(p, mbLeft, true, timeMs);
    // The release comes 10 ms after the press. Two ClickAt calls 40 ms apart therefore give press
    // 0, release 10, press 40, release 50.
    ControlsTesting::MouseInput(p, mbLeft, false, timeMs + 10);
}

// In the routing tests, Windowed siblings are built as TPanel and Graphic ones as TPaintBox.
enum class TKind { Windowed, Graphic };

// Visible and Enabled default to true, so table rows name them only for hidden or disabled
// siblings. They come in that order: {…, false, true} is hidden but enabled.
struct TSibling {
    const char* Name;
    TKind Kind;
    TRect Bounds;
    bool Visible = true;
    bool Enabled = true;
};

// One row of the routing table: the form's children in order, one client-point click, and the name
// expected to record the press.
struct TRoutingCase {
    const char* Name;
    std::vector<TSibling> Siblings; // in the parent's list: later ones above earlier ones of their kind
    TPoint Click;
    const char* LandsOn; // "" for the form itself
};

// Lets gtest report a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const TRoutingCase& c, std::ostream* os) {
    *os << c.Name;
}

class MouseRouting : public testing::TestWithParam<TRoutingCase> {};

TEST_P(MouseRouting, PressReachesTheControlOnTop) {
    const TRoutingCase& c = GetParam();
    auto form = ShownForm(300, 200);
    std::vector<std::string> pressed;
    // Every child shares this handler, which records the sender's name. The sender is cast to
    // TComponent to reach GetName.
    auto record = [&pressed](TObject* sender, TMouseButton, TShiftState, int, int) {
        pressed.push_back(static_cast<TComponent*>(sender)->GetName());
    };
    form->SetName("form");
    // A press that reaches no child falls to the form and records an empty entry. With the size
    // check below, this tells "reached the form" apart from "reached nothing" and from "reached
    // two controls".
    form->OnMouseDown = [&pressed](TObject*, TMouseButton, TShiftState, int, int) { pressed.push_back(""); };
    // Siblings are parented in table order, and each row's expected result depends on that order.
    for (const TSibling& s : c.Siblings) {
        TControl* control = nullptr;
        if (s.Kind == TKind::Windowed)
            control = new TPanel(form.get());
        else
            control = new TPaintBox(form.get());
        // All properties and the handler are set before SetParent, so each control joins the form
        // already in its final state.
        control->SetName(s.Name);
        control->SetBoundsRect(s.Bounds);
        control->SetVisible(s.Visible);
        control->SetEnabled(s.Enabled);
        control->OnMouseDown = record;
        control->SetParent(form.get());
    }
    // Drains the messages from parenting, so the children are in place before the click.
    Application->ProcessMessages();
    ClickAt(form.get(), c.Click.x, c.Click.y, 1000);
    // ASSERT rather than EXPECT, so pressed[0] is never read when nothing was recorded.
    ASSERT_EQ(pressed.size(), 1u);
    EXPECT_EQ(pressed[0], c.LandsOn);
}

// kWhole covers the whole 300 x 200 client area. kMiddle spans x 50..150 and y 40..120. So (100,
// 80) lies inside both, while (20, 20) and (200, 150) lie only in kWhole.
const TRect kWhole(0, 0, 300, 200);
const TRect kMiddle(50, 40, 150, 120);

// The rows show that a windowed panel wins wherever it sits in the list, that among graphic
// controls the later one wins, and that hidden or disabled graphic controls are passed over. In
// DisabledGraphicOverWindowedAndForm, (200, 150) lies outside the 60 x 60 panel, so the form gets
// the press.
INSTANTIATE_TEST_SUITE_P(
    Table, MouseRouting,
    testing::Values(
        // A frame over the whole form, last in the list, over a panel: the panel is windowed.
        TRoutingCase{"GraphicOverWindowed",
                     {{"panel", TKind::Windowed, kMiddle}, {"frame", TKind::Graphic, kWhole}},
                     {100, 80},
                     "panel"},
        TRoutingCase{"GraphicOverWindowedOutsideIt",
                     {{"panel", TKind::Windowed, kMiddle}, {"frame", TKind::Graphic, kWhole}},
                     {20, 20},
                     "frame"},
        TRoutingCase{"WindowedBeforeGraphicInList",
                     {{"frame", TKind::Graphic, kWhole}, {"panel", TKind::Windowed, kMiddle}},
                     {100, 80},
                     "panel"},
        TRoutingCase{"GraphicOverGraphic",
                     {{"below", TKind::Graphic, kWhole}, {"above", TKind::Graphic, kMiddle}},
                     {100, 80},
                     "above"},
        TRoutingCase{"GraphicUnderGraphic",
                     {{"above", TKind::Graphic, kMiddle}, {"below", TKind::Graphic, kWhole}},
                     {100, 80},
                     "below"},
        TRoutingCase{"HiddenGraphicOnTop",
                     {{"below", TKind::Graphic, kWhole}, {"hidden", TKind::Graphic, kMiddle, false, true}},
                     {100, 80},
                     "below"},
        TRoutingCase{"DisabledGraphicOnTop",
                     {{"below", TKind::Graphic, kWhole}, {"disabled", TKind::Graphic, kMiddle, true, false}},
                     {100, 80},
                     "below"},
        TRoutingCase{"DisabledGraphicOverWindowedAndForm",
                     {{"panel", TKind::Windowed, TRect(0, 0, 60, 60)},
                      {"disabled", TKind::Graphic, kWhole, true, false}},
                     {200, 150},
                     ""},
        TRoutingCase{"HiddenGraphicOverWindowed",
                     {{"panel", TKind::Windowed, kMiddle}, {"hidden", TKind::Graphic, kWhole, false, true}},
                     {100, 80},
                     "panel"}),
    [](const testing::TestParamInfo<TRoutingCase>& info) { return std::string(info.param.Name); });

// The class library's order after BringToFront and SendToBack: still windowed above graphic.
TEST(MouseRouting, BringToFrontKeepsWindowedAboveGraphic) {
    // Trace: the list starts as panel, a, b. a->BringToFront lifts a above b, and
    // panel->SendToBack leaves the panel above both graphics. So (100, 80) reaches the panel and
    // (20, 20) reaches a. After b->BringToFront, (20, 20) reaches b.
    auto form = ShownForm(300, 200);
    std::vector<std::string> pressed;
    auto record = [&pressed](TObject* sender, TMouseButton, TShiftState, int, int) {
        pressed.push_back(static_cast<TComponent*>(sender)->GetName());
    };
    auto* panel = new TPanel(form.get());
    panel->SetName("panel");
    panel->SetBoundsRect(kMiddle);
    panel->OnMouseDown = record;
    panel->SetParent(form.get());
    auto* a = new TPaintBox(form.get());
    a->SetName("a");
    a->SetBoundsRect(kWhole);
    a->OnMouseDown = record;
    a->SetParent(form.get());
    auto* b = new TPaintBox(form.get());
    b->SetName("b");
    b->SetBoundsRect(kWhole);
    b->OnMouseDown = record;
    b->SetParent(form.get());
    a->BringToFront();
    panel->SendToBack();
    Application->ProcessMessages();
    ClickAt(form.get(), 100, 80, 1000);
    // The clicks are 2000 ms apart, so no two presses form a quick pair.
    ClickAt(form.get(), 20, 20, 3000);
    b->BringToFront();
    ClickAt(form.get(), 20, 20, 5000);
    EXPECT_EQ(pressed, (std::vector<std::string>{"panel", "a", "b"}));
}

// The about box's case: a button under a frame shape that is last in the form.
TEST(MouseRouting, ButtonUnderFrameShapeTakesTheClick) {
    // The button spans x 246..326 and y 154..182, so (280, 168) hits it. The shape is added after
    // the button and covers the whole form.
    auto form = ShownForm(340, 200);
    auto* button = new TButton(form.get());
    button->SetBounds(246, 154, 80, 28);
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    button->SetParent(form.get());
    auto* shape = new TShape(form.get());
    shape->SetBounds(0, 0, 340, 200);
    // The clear brush leaves the shape as an outline only. The test expects the press inside it to
    // reach the button, not the shape.
    shape->GetBrush()->SetStyle(bsClear);
    int shapePresses = 0;
    shape->OnMouseDown = [&shapePresses](TObject*, TMouseButton, TShiftState, int, int) { ++shapePresses; };
    shape->SetParent(form.get());
    Application->ProcessMessages();
    ClickAt(form.get(), 280, 168, 1000);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shapePresses, 0);
}

// Quick pairs: press, release, press, release 40 ms apart.
struct TQuickPair {
    int Clicks = 0;
    int DblClicks = 0;
    std::vector<bool> DownDouble; // ssDouble in each OnMouseDown
};

// setup runs before the handlers are assigned and before parenting, so it can change the control's
// style before any input. The handlers write into r by reference.
template <class T> TQuickPair QuickPairOn(const std::function<void(T*)>& setup = {}) {
    auto form = ShownForm(200, 120);
    auto* control = new T(form.get());
    control->SetBounds(20, 20, 80, 40);
    if (setup) setup(control);
    TQuickPair r;
    control->OnClick = [&r](TObject*) { ++r.Clicks; };
    control->OnDblClick = [&r](TObject*) { ++r.DblClicks; };
    control->OnMouseDown = [&r](TObject*, TMouseButton, TShiftState s, int, int) {
        r.DownDouble.push_back(s.Contains(ssDouble));
    };
    control->SetParent(form.get());
    Application->ProcessMessages();
    ClickAt(form.get(), 50, 40, 100000);
    // The second press comes at 100040, 30 ms after the first release at 100010.
    ClickAt(form.get(), 50, 40, 100040);
    return r;
}

// Without double-click handling, the second quick press arrives as a plain press: two OnClicks and
// no ssDouble on either press.
TEST(DoubleClicks, ButtonWithoutDoubleClicksFiresTwoClicks) {
    const TQuickPair r = QuickPairOn<TButton>();
    EXPECT_EQ(r.Clicks, 2);
    EXPECT_EQ(r.DblClicks, 0);
    EXPECT_EQ(r.DownDouble, (std::vector<bool>{false, false}));
}

// The speed button counts only clicks here; the ssDouble flags are not checked.
TEST(DoubleClicks, SpeedButtonFiresTwoClicks) {
    const TQuickPair r = QuickPairOn<TSpeedButton>();
    EXPECT_EQ(r.Clicks, 2);
    EXPECT_EQ(r.DblClicks, 0);
}

// Each quick click toggles the box, so the second press is not lost to double-click handling.
TEST(DoubleClicks, CheckBoxTogglesTwice) {
    auto form = ShownForm(200, 120);
    auto* box = new TCheckBox(form.get());
    box->SetBounds(20, 20, 80, 40);
    box->SetParent(form.get());
    Application->ProcessMessages();
    ClickAt(form.get(), 50, 40, 100000);
    EXPECT_TRUE(box->GetChecked());
    ClickAt(form.get(), 50, 40, 100040);
    EXPECT_FALSE(box->GetChecked());
}

// A panel handles double-clicks. The second press carries ssDouble and fires OnDblClick instead of
// a second OnClick.
TEST(DoubleClicks, PanelWithDoubleClicksSeesTheDoubleClick) {
    const TQuickPair r = QuickPairOn<TPanel>();
    EXPECT_EQ(r.Clicks, 1);
    EXPECT_EQ(r.DblClicks, 1);
    EXPECT_EQ(r.DownDouble, (std::vector<bool>{false, true}));
}

// A paint box with csDoubleClicks cleared gets both quick presses as plain presses.
TEST(DoubleClicks, ControlThatDropsTheStyleGetsPresses) {
    const TQuickPair r = QuickPairOn<TPaintBox>(
        [](TPaintBox* box) { box->SetControlStyle(box->GetControlStyle() & ~csDoubleClicks); });
    EXPECT_EQ(r.Clicks, 2);
    EXPECT_EQ(r.DblClicks, 0);
    EXPECT_EQ(r.DownDouble, (std::vector<bool>{false, false}));
}

// The presses are 10000 ms apart, so even a panel, which sees double-clicks, gets two plain
// clicks.
TEST(DoubleClicks, SlowPairIsTwoClicksEverywhere) {
    auto form = ShownForm(200, 120);
    auto* panel = new TPanel(form.get());
    panel->SetBounds(20, 20, 80, 40);
    int clicks = 0, dbl = 0;
    panel->OnClick = [&clicks](TObject*) { ++clicks; };
    panel->OnDblClick = [&dbl](TObject*) { ++dbl; };
    panel->SetParent(form.get());
    Application->ProcessMessages();
    ClickAt(form.get(), 50, 40, 200000);
    ClickAt(form.get(), 50, 40, 210000);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dbl, 0);
}

// Perform sends the messages straight to the button, skipping input routing. The button has no
// double-click style, so the double-click message acts as a press, and with the release it gives
// one OnClick. The point (10, 10) lies inside the 80 x 40 button.
TEST(DoubleClicks, PerformedDoubleClickBecomesAPressWithoutTheStyle) {
    auto form = ShownForm(200, 120);
    auto* button = new TButton(form.get());
    button->SetBounds(20, 20, 80, 40);
    button->SetParent(form.get());
    int clicks = 0;
    button->OnClick = [&clicks](TObject*) { ++clicks; };
    button->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(clicks, 1);
}

} // namespace
