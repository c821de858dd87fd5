/*
 * Checks timers against a manual clock. Timer::create starts a timer due one interval from now,
 * and each Timer::update walks Timer::running_timers, calls run on each timer strictly past its
 * due time and moves that due time one interval forward on the grid set at creation. The fixture's
 * order records which of three timers fired, so the tests can see timers being skipped or stopped
 * in the middle of a walk. An installed timestamp function takes the clock's place.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/api/Timer.h"
#include "tests/support/ManualClock.h"

namespace {

using loom::api::Timer;

// Each test gets a fresh clock and an empty order; timers record their names in order.
class TimerTest : public testing::Test {
protected:
    // Timers a, b and c of one interval, each recording its name when it
    // fires; a also calls `a_also`.
    std::vector<std::shared_ptr<Timer>> three_timers(double interval,
                                                     std::function<void()> a_also) {
        std::vector<std::shared_ptr<Timer>> timers;
        for (std::string name : {"a", "b", "c"}) {
            auto timer = Timer::create(interval);
            // `this` gives access to order; only a gets a_also, and also is null for b and c, so
            // they only record their names.
            timer->run = [this, name, also = name == "a" ? a_also : nullptr] {
                order.push_back(name);
                if (also) also();
            };
            timers.push_back(timer);
        }
        return timers;
    }

    cellarnix::test::ManualClock clock;
    std::vector<std::string> order;
};

// At exactly 10.5 it does not fire, and after firing at 10.51 the next due time is 11.0 on the
// grid, not 10.51 + 0.5.
TEST_F(TimerTest, FiresStrictlyPastItsDueTimeOnTheConstructionGrid) {
    clock.set(10.0);
    auto timer = Timer::create(0.5);
    int fired = 0;
    timer->run = [&] { ++fired; };
    EXPECT_TRUE(timer->running);
    EXPECT_EQ(timer->fire_at, 10.5);

    clock.set(10.5);
    Timer::update();
    EXPECT_EQ(fired, 0);
    clock.set(10.51);
    Timer::update();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer->fire_at, 11.0);
}

// Made at 9.5 with interval 1, it is due at 10.5. At 13.2 it fires once and moves to 11.5, then to
// 12.5 and 13.5 on the next two updates; at 13.26 it is no longer past 13.5, so it stops there
// instead of firing for every missed interval at once.
TEST_F(TimerTest, ABehindTimerCatchesUpOneFiringPerUpdate) {
    clock.set(9.5);
    auto timer = Timer::create(1.0);
    std::vector<double> due_after;
    timer->run = [&] { due_after.push_back(timer->fire_at); };
    for (double now : {13.2, 13.22, 13.24, 13.26}) {
        clock.set(now);
        Timer::update();
    }
    EXPECT_EQ(due_after, (std::vector<double>{11.5, 12.5, 13.5}));
}

// A delay fires only strictly after its due time of 3.0, fires once, and then leaves
// running_timers.
TEST_F(TimerTest, DelayCallsOnceAndLeavesTheTimerStopped) {
    clock.set(2.0);
    int calls = 0;
    auto timer = Timer::delay(1.0, [&] { ++calls; });
    clock.set(3.0);
    Timer::update();
    EXPECT_EQ(calls, 0);
    clock.set(3.01);
    Timer::update();
    clock.set(10.0);
    Timer::update();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timer->running);
    EXPECT_TRUE(Timer::running_timers.empty());

    // Stopped before it is due, it never calls.
    auto cancelled = Timer::delay(1.0, [&] { ++calls; });
    cancelled->stop();
    clock.set(20.0);
    Timer::update();
    EXPECT_EQ(calls, 1);
}

// When a stops itself in its own run, b, listed after it, is skipped in that walk and fires on the
// next update.
TEST_F(TimerTest, ATimerThatStopsItselfHidesItsSuccessorForOneUpdate) {
    std::shared_ptr<Timer> a;
    a = three_timers(1.0, [&] { a->stop(); })[0];
    clock.set(1.5);
    Timer::update();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));
    clock.set(1.6);
    Timer::update();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
}

// a stops b before b's turn, so b does not run while c still does. running_timers keeps the order
// of the timers left, and a second stop on a timer already stopped leaves it as it is.
TEST_F(TimerTest, StoppingALaterTimerSkipsNothingAndStopTwiceChangesNothing) {
    std::shared_ptr<Timer> b;
    auto timers = three_timers(0.0, [&] { b->stop(); });
    auto a = timers[0];
    b = timers[1];
    auto c = timers[2];
    clock.set(0.1);
    Timer::update();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c"}));

    b->stop();
    EXPECT_EQ(Timer::running_timers, (std::vector<std::shared_ptr<Timer>>{a, c}));
    a->stop();
    a->stop();
    EXPECT_EQ(Timer::running_timers, (std::vector<std::shared_ptr<Timer>>{c}));
}

// The timer made inside run joins running_timers but is not fired in the walk that made it; from
// the next update on, both fire on every update.
TEST_F(TimerTest, ZeroIntervalFiresEveryUpdateButNotInTheWalkThatMadeIt) {
    clock.set(1.0);
    auto every = Timer::create(0.0);
    int fired = 0;
    std::shared_ptr<Timer> made;
    int made_fired = 0;
    every->run = [&] {
        ++fired;
        if (!made) {
            made = Timer::create(0.0);
            made->run = [&] { ++made_fired; };
        }
    };
    clock.set(1.1);
    Timer::update();
    EXPECT_EQ(made_fired, 0);
    clock.set(1.2);
    Timer::update();
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(made_fired, 1);
    Timer::update();  // its due time never moves: even a clock that stood still
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(made_fired, 2);
}

// An exception from run ends update at once, so timers after the failing one do not run in that
// update. A null run throws std::bad_function_call.
TEST_F(TimerTest, AnErrorFromRunLeavesUpdate) {
    auto failing = Timer::create(0.0);
    failing->run = [] { throw std::runtime_error("boom"); };
    auto later = Timer::create(0.0);
    int later_fired = 0;
    later->run = [&] { ++later_fired; };
    clock.set(1.0);
    EXPECT_THROW(Timer::update(), std::runtime_error);
    EXPECT_EQ(later_fired, 0);

    failing->run = nullptr;
    EXPECT_THROW(Timer::update(), std::bad_function_call);
}

// measure returns what the callable returns and traces the elapsed seconds, 0.25s here and 0s when
// the clock does not move. The trace position names the caller's file.
TEST_F(TimerTest, MeasureReturnsTheResultAndTracesTheSeconds) {
    std::vector<std::string> lines;
    loom::api::Debug::set_trace([&](const std::string& m, const loom::api::TracePosition& p) {
        lines.push_back(m);
        EXPECT_NE(p.file.find("TimerTest.cpp"), std::string::npos);
    });
    int result = Timer::measure([&] {
        clock.advance(0.25);
        return 3;
    });
    EXPECT_EQ(result, 3);
    Timer::measure([] {});
    EXPECT_EQ(lines, (std::vector<std::string>{"0.25s", "0s"}));
}

// The installed function replaces the clock as the time source: the due time is counted from 100,
// and moving the clock has no effect.
TEST_F(TimerTest, RunsOnTheInstalledTimestamp) {
    double now = 100.0;
    Timer::set_timestamp([&] { return now; });
    auto timer = Timer::create(2.0);
    EXPECT_EQ(timer->fire_at, 102.0);
    int fired = 0;
    timer->run = [&] { ++fired; };
    clock.set(1000.0);  // the clock no longer counts
    Timer::update();
    EXPECT_EQ(fired, 0);
    now = 102.5;
    Timer::update();
    EXPECT_EQ(fired, 1);
    Timer::set_timestamp(nullptr);
}

}  // namespace
