// Keys pressed in quick succession on a key pad: every press is a key, as the numeric keypads of the
// main window need ("1" three times 150 ms apart gives 111, "300" typed at normal speed stays 300).
#include "instruments/VrKeyPad.h"
#include "testing/ControlsTesting.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(VrKeyPadQuickPresses, EveryPressOfAQuickSeriesIsAKey) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(30, 30, 200, 200);
    auto* pad = new TVrKeyPad(form.get());
    pad->SetParent(form.get());
    std::vector<int> keys;
    pad->OnNumericKeyClick = [&keys](TObject*, int key) { keys.push_back(key); };
    form->Show();
    Application->ProcessMessages();
    auto centre = [&](int tag) {
        for (int i = 0; i < pad->ControlCount(); ++i) {
            TControl* key = pad->GetControl(i);
            if (key->GetTag() == tag)
                return key->ClientToScreen(TPoint(key->GetWidth() / 2, key->GetHeight() / 2));
        }
        ADD_FAILURE() << "no key " << tag;
        return TPoint(0, 0);
    };
    // 1, 1, 1 at 150 ms; then 3, 0, 0 at 120 ms (time stamps in ms).
    int t = 500000;
    for (int tag : {1, 1, 1, 3, 0, 0}) {
        const TPoint p = centre(tag);
        ControlsTesting::MouseInput(p, mbLeft, true, t);
        ControlsTesting::MouseInput(p, mbLeft, false, t + 40);
        t += tag == 1 ? 150 : 120;
    }
    EXPECT_EQ(keys, (std::vector<int>{1, 1, 1, 3, 0, 0}));
}

} // namespace
