// A tick handler that changes the track bar's range while it paints: the paint runs through the
// ticks it started with and is followed by one more paint at most, asked for at once or by a paint
// event.
#include "editing/AdvTrackBar.h"

#include "common/BareForm.h"
#include "common/PumpUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Advtrackbar;

namespace {

struct TTrigger {
    const char* Name;
    std::function<void(TAdvTrackBar*, const std::vector<int>&)> Run;
};

const TTrigger kTriggers[] = {
    {"Repaint", [](TAdvTrackBar* tb, const std::vector<int>&) { tb->Repaint(); }},
    {"paint event",
     [](TAdvTrackBar* tb, const std::vector<int>& paints) {
         tb->Invalidate();
         EXPECT_TRUE(PumpUntil([&] { return !paints.empty(); }));
     }},
};

} // namespace

TEST(AdvTrackBarPaintHandlers, RangeChangedInOnDrawTickGivesOneMorePaintAtMost) {
    for (const TTrigger& trigger : kTriggers) {
        SCOPED_TRACE(trigger.Name);
        auto form = MakeForm(240, 60);
        auto* tb = new TAdvTrackBar(form.get());
        tb->SetParent(form.get());
        tb->SetBounds(10, 10, 220, 40);
        tb->SetMax(10);
        form->Show();
        Application->ProcessMessages();
        // The highest tick value each paint reached; the range grows at each paint's first tick.
        std::vector<int> paints;
        tb->OnDrawTick = [&](TObject*, TCanvas*, const TPoint&, int value, TTickMark, int&, TColor&, TColor&,
                             AnsiString&, bool&) {
            if (value == 0) {
                paints.push_back(0);
                tb->SetMax(10 + static_cast<int>(paints.size()));
            }
            paints.back() = std::max(paints.back(), value);
        };
        trigger.Run(tb, paints);
        for (int i = 0; i < 5; ++i)
            Application->ProcessMessages();
        ASSERT_GE(paints.size(), 1u);
        EXPECT_LE(paints.size(), 2u) << "one further paint at most";
        for (std::size_t k = 0; k < paints.size(); ++k)
            EXPECT_EQ(paints[k], 10 + static_cast<int>(k)) << "paint " << k << " reached its last tick";
        EXPECT_EQ(tb->GetMax(), 10 + static_cast<int>(paints.size()));
    }
}
