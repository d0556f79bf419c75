// Editing controls freed by their own handlers: each event, each way of freeing, leaves nothing
// that touches the control or its form afterwards.
#include "editing/AdvEdit.h"
#include "editing/AdvTrackBar.h"
#include "editing/Lucombo.h"
#include "testing/EditTesting.h"

#include "common/FreedInHandler.h"

#include <gtest/gtest.h>

namespace {

// The stage parameter is unused. It is there only so the function fits the row's action type.
template <class C> void TypeOne(C* c, TFreeStage&) {
    EditTesting::SendTypedText(c->GetHandle(), "1");
}

// type and more are captured by value, so the returned maker can run after this call has returned.
std::function<TAdvEdit*(TForm*)> MadeEdit(TAdvEditType type, std::function<void(TAdvEdit*)> more = nullptr) {
    return Made<TAdvEdit>(10, 10, 120, 21, [type, more](TAdvEdit* e) {
        e->SetEditType(type);
        if (more) more(e);
    });
}

// Repeats after 1 ms, so the repeat timer pages at once.
std::function<TAdvTrackBar*(TForm*)> MadeBar(std::function<void(TAdvTrackBar*)> more = nullptr) {
    return Made<TAdvTrackBar>(10, 10, 200, 40, [more](TAdvTrackBar* b) {
        b->GetButtons()->SetInitRepeatPause(1);
        b->GetButtons()->SetRepeatPause(1);
        // The row's own change runs after the pause settings, so it can override them.
        if (more) more(b);
    });
}

// Integer midpoint that truncates. For example, Left 0 and Right 15 give x = 7.
TPoint Middle(const TRect& r) {
    return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

} // namespace

// Each row holds a name, a maker for the control, a handler that frees it, and the action that
// fires that handler.
TEST(FreedInHandler, TypedEdits) {
    const auto onChange = Freeing<TAdvEdit>(&TAdvEdit::OnChange);
    const std::vector<TFreedRow<TAdvEdit>> rows = {
        {"TAdvEdit.OnChange, a key typed", MadeEdit(etString), onChange, TypeOne<TAdvEdit>},
        // After its "0", as typing over the whole text is one replacement without a change notice.
        {"TAdvEdit (money).OnChange, a digit typed", MadeEdit(etMoney), onChange,
         [](TAdvEdit* e, TFreeStage& stage) {
             e->SetSelStart(1);
             TypeOne(e, stage);
         }},
        {"TAdvEdit (mixed case).OnChange, a letter typed", MadeEdit(etMixedCase), onChange,
         [](TAdvEdit* e, TFreeStage&) { EditTesting::SendTypedText(e->GetHandle(), "a"); }},
        {"TAdvEdit.OnKeyPress, a key typed", MadeEdit(etString), Freeing<TAdvEdit>(&TAdvEdit::OnKeyPress),
         TypeOne<TAdvEdit>},
        {"TAdvEdit.OnValueValidate, a key typed",
         MadeEdit(etString, [](TAdvEdit* e) { e->SetShowError(true); }),
         Freeing<TAdvEdit>(&TAdvEdit::OnValueValidate), TypeOne<TAdvEdit>},
    };
    RunFreedRows(rows);
    // TLUEdit needs its own vector because the row type is a template on the control class.
    RunFreedRows(std::vector<TFreedRow<TLUEdit>>{
        {"TLUEdit.OnChange, a key typed", Made<TLUEdit>(10, 10, 120, 21),
         Freeing<TLUEdit>(&TLUEdit::OnChange), TypeOne<TLUEdit>},
    });
}

TEST(FreedInHandler, TrackBars) {
    const auto onChange = Freeing<TAdvTrackBar>(&TAdvTrackBar::OnChange);
    const std::vector<TFreedRow<TAdvTrackBar>> rows = {
        // The press pages once at once; the repeat timer's page frees the bar.
        {"TAdvTrackBar.OnChange, the repeat timer paging", MadeBar(), onChange,
         [](TAdvTrackBar* b, TFreeStage& stage) {
             const TPoint p = ScreenPoint(b, 180, 20);
             PressAt(p);
             // The button is still held while the test waits for the bar to disappear, so the
             // repeat timer's page, not the release, does the freeing. The release goes to the
             // same screen point afterwards.
             stage.WaitControlGone();
             ReleaseAt(p);
         },
         2},
        {"TAdvTrackBar.OnChange, a step button released", MadeBar([](TAdvTrackBar* b) {
             b->GetButtons()->SetVisible(true);
             // Position 5 leaves room to step toward Min, so clicking the Min button changes the
             // value and fires OnChange.
             b->SetPosition(5);
         }),
         onChange,
         [](TAdvTrackBar* b, TFreeStage&) {
             // The click lands in the middle of the Min button's rectangle, taken from the current
             // layout.
             const TPoint m = Middle(b->Layout().MinButton);
             ClickAt(b, m.x, m.y);
         }},
        {"TAdvTrackBar.OnDrawTick, a repaint", MadeBar(), Freeing<TAdvTrackBar>(&TAdvTrackBar::OnDrawTick),
         [](TAdvTrackBar* b, TFreeStage&) { b->Repaint(); }},
    };
    RunFreedRows(rows);
}
