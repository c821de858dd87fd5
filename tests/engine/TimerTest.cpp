/*
 * Checks the kiln::Timer service against a hand-set clock. tick_to sets the clock and runs
 * loom::api::Timer::update, which fires whatever is due, while process clears stopped timers out
 * of the service's list. The tests cover one-shot and repeating timers, reset from inside a
 * callback, zero delay, a destroyed service, stopped timers and a null function.
 */
#include "engine/Timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "utilities/base/DebugError.h"
#include "tests/support/ManualClock.h"

namespace {

using cellarnix::test::ManualClock;

struct TimerService : ::testing::Test {
    ManualClock clock;
    kiln::Timer service{nullptr};

    void tick_to(double seconds) {
        clock.set(seconds);
        loom::api::Timer::update();
    }
};

TEST_F(TimerService, OneShotFiresOnceAndIsUnregisteredBeforeItsFunctionRuns) {
    int calls = 0;
    size_t listed_during_call = 99;
    service.schedule(1.0, [&] {
        ++calls;
        // Records the list size while the function runs, to show the timer left the list first.
        listed_during_call = service.timers.size();
    });
    ASSERT_EQ(service.timers.size(), 1u);
    tick_to(0.5);
    EXPECT_EQ(calls, 0);
    tick_to(1.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(listed_during_call, 0u);
    tick_to(5.0);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerService, RepeatingFiresOncePerDueTickUntilReset) {
    int calls = 0;
    service.schedule(1.0, [&] { ++calls; }, true);
    tick_to(1.1);
    // Due every 1.0, the timer fires at 1.1, not at 1.2, again at 2.1, and only once at 10.0
    // despite the gap, for three calls in all.
    tick_to(1.2);  // not due again yet
    tick_to(2.1);
    tick_to(10.0);  // long gap: still one firing per tick
    EXPECT_EQ(calls, 3);
    service.reset();
    tick_to(20.0);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(service.timers.empty());
}

TEST_F(TimerService, ResetFromInsideAFunctionStopsEveryTimerAndTheCallFinishes) {
    int repeating = 0, other = 0;
    bool finished = false;
    service.schedule(1.0, [&] {
        ++repeating;
        service.reset();
        finished = true;
    }, true);
    service.schedule(1.0, [&] { ++other; }, true);
    tick_to(1.5);
    EXPECT_EQ(repeating, 1);
    EXPECT_TRUE(finished);
    tick_to(3.0);
    EXPECT_EQ(repeating, 1);
    // The second timer may or may not fire in the same update before the reset, so only at most
    // one call is required.
    EXPECT_LE(other, 1);
}

TEST_F(TimerService, ZeroDelayFiresInALaterPollNotDuringSchedule) {
    int calls = 0;
    service.schedule(0.0, [&] { ++calls; });
    EXPECT_EQ(calls, 0);
    // Zero delay still waits for an update after a clock step.
    tick_to(0.001);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerService, DestroyedServiceLeavesNothingToFire) {
    int calls = 0;
    {
        kiln::Timer scoped(nullptr);
        scoped.schedule(1.0, [&] { ++calls; }, true);
        scoped.destroy();
        tick_to(2.0);
        // Scheduling after destroy, then leaving the scope, must also leave nothing to fire.
        scoped.schedule(1.0, [&] { ++calls; });
    }  // dropping the service stops what it still holds
    tick_to(9.0);
    EXPECT_EQ(calls, 0);
}

// A timer stopped through its object leaves the list, with its function, at the next update;
// the running ones stay in their order and fire as before.
TEST_F(TimerService, StoppedTimersLeaveTheListAtTheNextProcess) {
    std::vector<int> fired;
    auto first = service.schedule(1.0, [&] { fired.push_back(1); }, true);
    auto cancelled = service.schedule(1.0, [&] { fired.push_back(2); });
    auto third = service.schedule(1.0, [&] { fired.push_back(3); }, true);
    std::weak_ptr<loom::api::Timer> gone = cancelled;
    cancelled->stop();
    cancelled.reset();
    EXPECT_EQ(service.timers.size(), 3u) << "kept until the next update";
    // The service's list still holds the stopped timer and keeps it alive.
    EXPECT_FALSE(gone.expired());
    service.process();
    EXPECT_EQ(service.timers, (std::vector<std::shared_ptr<loom::api::Timer>>{first, third}));
    // Once process removes the timer, nothing holds it any longer.
    EXPECT_TRUE(gone.expired());
    tick_to(1.5);
    service.process();
    EXPECT_EQ(fired, (std::vector<int>{1, 3}));
    EXPECT_EQ(service.timers.size(), 2u);
}

TEST_F(TimerService, NullFunctionIsRefusedWhenScheduled) {
    try {
        service.schedule(1.0, nullptr);
        FAIL() << "no error";
    } catch (const kiln::DebugError& e) {
        // The refused call throws before anything is added to the list.
        EXPECT_STREQ(e.what(), "null_assertion(fn was null)");
    }
    EXPECT_TRUE(service.timers.empty());
}

}  // namespace
