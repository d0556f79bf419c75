// Instruments freed by their own handlers: a key pad whose key closes its form, a track bar whose
// change frees it, a numeric edit whose key handler frees it; nothing touches them afterwards.
#include "instruments/VrEdit.h"
#include "instruments/VrKeyPad.h"
#include "instruments/VrTrackBar.h"
#include "testing/EditTesting.h"
#include "vcl/StdCtrls.h"

#include "common/FreedInHandler.h"

#include <gtest/gtest.h>

namespace {

// A click on the centre of the pad's key with that tag.
template <int Tag> void ClickKey(TVrKeyPad* pad, TFreeStage&) {
    for (int i = 0; i < pad->ControlCount(); ++i) {
        TControl* key = pad->GetControl(i);
        if (key->GetTag() != Tag) continue;
        ClickAt(key, key->GetWidth() / 2, key->GetHeight() / 2);
        return;
    }
    ADD_FAILURE() << "no key " << Tag;
}

} // namespace

TEST(FreedInHandler, KeyPads) {
    // The key types into a target, which the pad looks at after the event.
    const auto pad = Made<TVrKeyPad>(10, 10, 136, 136, [](TVrKeyPad* p) {
        auto* target = new TEdit(p->GetOwner());
        target->SetParent(p->GetParent());
        target->SetBounds(160, 10, 100, 21);
        p->SetTargetControl(target);
    });
    RunFreedRows(std::vector<TFreedRow<TVrKeyPad>>{
        {"TVrKeyPad.OnNumericKeyClick, a key clicked", pad, Freeing<TVrKeyPad>(&TVrKeyPad::OnNumericKeyClick),
         ClickKey<1>},
        {"TVrKeyPad.OnStarClick, the star clicked", pad, Freeing<TVrKeyPad>(&TVrKeyPad::OnStarClick),
         ClickKey<10>},
    });
}

TEST(FreedInHandler, InstrumentTrackBarsAndEdits) {
    RunFreedRows(std::vector<TFreedRow<TVrTrackBar>>{
        {"TVrTrackBar.OnChange, a click on the track",
         Made<TVrTrackBar>(10, 10, 200, 40,
                           [](TVrTrackBar* b) {
                               b->SetOptions(b->GetOptions() |
                                             VrTrackBarOption(TVrTrackBarOption::toActiveClick));
                           }),
         Freeing<TVrTrackBar>(&TVrTrackBar::OnChange),
         [](TVrTrackBar* b, TFreeStage&) { ClickAt(b, 150, 20); }},
    });
    RunFreedRows(std::vector<TFreedRow<TVrNumEdit>>{
        {"TVrNumEdit.OnKeyPress, a digit typed", Made<TVrNumEdit>(10, 10, 120, 21),
         Freeing<TVrNumEdit>(&TVrNumEdit::OnKeyPress),
         [](TVrNumEdit* e, TFreeStage&) { EditTesting::SendTypedText(e->GetHandle(), "1"); }},
    });
}
