// Tests of TTimer: firing, interval changes, enabling, loading and freeing inside its own event.
#include "common/PumpUntil.h"
#include "vcl/Timer.h"

#include "user/User.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// A second timer used as a clock: runs events until it has ticked a number of times.
void LetTicksPass(int ticks) {
    // The clock is a timer in its own right, so counting its 5 ms ticks measures time passing in
    // the event loop without sleeping.
    TTimer clock(nullptr);
    clock.SetInterval(5);
    int count = 0;
    clock.OnTimer = [&](TObject*) { ++count; };
    // ASSERT in a void helper returns only from the helper, but the calling test is still marked
    // failed.
    ASSERT_TRUE(PumpUntil([&] { return count >= ticks; }));
}

TEST(Timer, DefaultsAreEnabledAndOneSecond) {
    TTimer timer(nullptr);
    EXPECT_TRUE(timer.GetEnabled());
    EXPECT_EQ(timer.GetInterval(), 1000u);
}

TEST(Timer, FiresRepeatedlyWithItselfAsSender) {
    TTimer timer(nullptr);
    timer.SetInterval(5);
    int count = 0;
    TObject* sender = nullptr;
    timer.OnTimer = [&](TObject* s) {
        ++count;
        sender = s;
    };
    ASSERT_TRUE(PumpUntil([&] { return count >= 3; }));
    EXPECT_EQ(sender, &timer);
}

TEST(Timer, DisablingStopsIt) {
    TTimer timer(nullptr);
    timer.SetInterval(5);
    int count = 0;
    timer.OnTimer = [&](TObject*) { ++count; };
    ASSERT_TRUE(PumpUntil([&] { return count >= 1; }));
    // stopped is read after disabling, so ticks already handled are left out. Then ten clock ticks
    // must pass with none from this timer.
    timer.SetEnabled(false);
    const int stopped = count;
    LetTicksPass(10);
    EXPECT_EQ(count, stopped);
    timer.SetEnabled(true);
    ASSERT_TRUE(PumpUntil([&] { return count > stopped; }));
}

TEST(Timer, IntervalChangeRestartsWithTheNewPeriod) {
    TTimer timer(nullptr);
    // With an hour-long interval no tick comes during five clock ticks. Setting 5 ms must restart
    // the period rather than wait out the old one.
    timer.SetInterval(3600 * 1000);
    int count = 0;
    timer.OnTimer = [&](TObject*) { ++count; };
    LetTicksPass(5);
    EXPECT_EQ(count, 0);
    timer.SetInterval(5);
    ASSERT_TRUE(PumpUntil([&] { return count >= 2; }));
}

TEST(Timer, ZeroIntervalStopsIt) {
    TTimer timer(nullptr);
    // An interval of 0 gives no ticks even though the timer is enabled.
    timer.SetInterval(0);
    int count = 0;
    timer.OnTimer = [&](TObject*) { ++count; };
    LetTicksPass(5);
    EXPECT_EQ(count, 0);
}

TEST(Timer, WithoutHandlerRunsHarmlesslyUntilOneIsAssigned) {
    TTimer timer(nullptr);
    timer.SetInterval(5);
    // Ticks with no OnTimer assigned are dropped. A handler assigned later starts counting without
    // restarting the timer.
    LetTicksPass(3);
    int count = 0;
    timer.OnTimer = [&](TObject*) { ++count; };
    ASSERT_TRUE(PumpUntil([&] { return count >= 1; }));
}

TEST(Timer, StartsOnlyAfterLoading) {
    TTimer timer(nullptr);
    // Between BeginLoading and EndLoading the timer does not fire, even though it is enabled and
    // has an interval; EndLoading starts it.
    timer.BeginLoading();
    timer.SetInterval(5);
    int count = 0;
    timer.OnTimer = [&](TObject*) { ++count; };
    LetTicksPass(5);
    EXPECT_EQ(count, 0);
    timer.EndLoading();
    ASSERT_TRUE(PumpUntil([&] { return count >= 1; }));
}

TEST(Timer, MayBeFreedInsideItsOwnEvent) {
    auto* timer = new TTimer(nullptr);
    timer->SetInterval(5);
    bool freed = false;
    timer->OnTimer = [&](TObject*) {
        // Deleting the timer from its own handler must be allowed; the ticks that follow check
        // that nothing fires into the freed timer.
        delete timer;
        freed = true;
    };
    ASSERT_TRUE(PumpUntil([&] { return freed; }));
    LetTicksPass(3);
}

TEST(Timer, OwnerFreesIt) {
    auto* owner = new TComponent(nullptr);
    // Passing owner registers the timer with it, so deleting owner deletes the timer too; the
    // later ticks check that no event reaches it.
    auto* timer = new TTimer(owner);
    timer->SetInterval(5);
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;
    LetTicksPass(3);
}

TEST(Timer, IsPublishedForFormDescriptions) {
    // Looks up the registered class description by name, the way a form loader would.
    const TClassInfo* info = FindClassInfo("TTimer");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(static_cast<bool>(info->Create));
    TComponent* created = info->Create(nullptr);
    auto* timer = dynamic_cast<TTimer*>(created);
    ASSERT_NE(timer, nullptr);
    const TPropInfo* interval = info->FindProp("Interval");
    const TPropInfo* enabled = info->FindProp("Enabled");
    ASSERT_NE(interval, nullptr);
    ASSERT_NE(enabled, nullptr);
    ASSERT_NE(info->FindProp("OnTimer"), nullptr);
    // IsStored is false while Interval equals its default and true once it is set to 250, so only
    // values other than the default are written out.
    EXPECT_FALSE(interval->IsStored(timer)) << "default not stored";
    // These writes go through the property descriptions rather than the setters, as loading a form
    // description would.
    interval->Write(timer, TPropValue::Integer(250), nullptr);
    enabled->Write(timer, TPropValue::Boolean(false), nullptr);
    EXPECT_EQ(timer->GetInterval(), 250u);
    EXPECT_FALSE(timer->GetEnabled());
    EXPECT_TRUE(interval->IsStored(timer));
    delete created;
}

} // namespace
