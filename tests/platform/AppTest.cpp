/*
 * Tests the frame timing of loom::App against a manual clock. internal_init sets the timing state,
 * then each internal_tick reads the clock, runs ontickstart, zero or more update calls, tick and
 * ontickend, and advances sim_time. TimedHost records the hook order and the delta and sim_time
 * each update sees. AppTiming initialises at time 0, and tick_at sets the clock, ticks once and
 * reports how many updates ran. The cases cover variable and fixed steps, time scale, fixed_delta,
 * a rate limit, the bound on the first tick, and steps that cannot drain the fixed accumulator.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/App.h"
#include "tests/support/ManualClock.h"

namespace {

// The 60 Hz step that internal_init installs as fixed_frame_time; many expected values are
// multiples of it.
constexpr double kStep = 1.0 / 60;

// A host that records its hooks; the frame timing reads the manual clock.
class TimedHost : public loom::App {
public:
    void update(double delta) override {
        calls.push_back("update");
        updates.push_back(delta);
        // Records sim_time as update sees it, to show whether simulated time advanced before or
        // after the call.
        sim_time_at_update.push_back(sim_time);
    }
    void tick(double delta) override {
        calls.push_back("tick");
        ticks.push_back(delta);
    }
    void ontickstart() override { calls.push_back("ontickstart"); }
    void ontickend() override { calls.push_back("ontickend"); }

    std::vector<std::string> calls;
    std::vector<double> updates;
    std::vector<double> sim_time_at_update;
    std::vector<double> ticks;
};

class AppTiming : public testing::Test {
protected:
    // Initialised at time 0.
    AppTiming() { host.internal_init(); }

    // One host tick at `time`; the number of updates it ran.
    size_t tick_at(double time) {
        clock.set(time);
        size_t before = host.updates.size();
        host.internal_tick();
        // The count of updates run during this tick lets fixed-step tests check how many steps one
        // tick drained.
        return host.updates.size() - before;
    }

    cellarnix::test::ManualClock clock;
    TimedHost host;
};

TEST(App, InitStartsTheClocksOneStepBack) {
    cellarnix::test::ManualClock clock;
    TimedHost host;
    // Before init, fixed_frame_time holds its default 0.0167. Init replaces it with exactly 1/60,
    // resets sim_time and backdates the previous tick and frame starts by one step. Every first
    // delta is therefore one step.
    EXPECT_EQ(host.fixed_frame_time, 0.0167);
    clock.set(2);
    host.sim_time = 7;
    host.internal_init();
    EXPECT_EQ(host.fixed_frame_time, kStep);
    EXPECT_EQ(host.sim_time, 0);
    EXPECT_EQ(host.tick_start, 2);
    EXPECT_EQ(host.tick_start_prev, 2 - kStep);
    EXPECT_EQ(host.frame_start, 2);
    EXPECT_EQ(host.frame_start_prev, 2 - kStep);
    EXPECT_EQ(host.tick_delta, kStep);
    EXPECT_EQ(host.frame_delta, kStep);
    EXPECT_EQ(host.sim_delta, kStep);
}

// A plain App with no overrides must tick in both modes. The tick delta is the time since the
// previous tick, 1 - 0.5.
TEST(App, AHostWithoutOverridesTicksInBothModes) {
    cellarnix::test::ManualClock clock;
    loom::App plain;
    plain.internal_init();
    clock.set(0.5);
    plain.internal_tick();
    plain.fixed_timestep = true;
    clock.set(1);
    plain.internal_tick();
    EXPECT_EQ(plain.tick_delta, 0.5);
}

TEST_F(AppTiming, AVariableStepUpdatesOnceBetweenTheTickHooks) {
    EXPECT_EQ(tick_at(0.25), 1u);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ontickstart", "update", "tick", "ontickend"}));
    // sim_time already holds the step when update runs.
    EXPECT_EQ(host.sim_time_at_update[0], host.updates[0]);
    // In variable mode the frame starts where the tick starts.
    EXPECT_EQ(host.frame_start, host.tick_start);
}

// After 5 s with no tick, tick gets the full gap plus the step that init backdated, but the first
// update is bounded. It is 0.25 s, scaled by timescale to 0.5 at scale 2. A fixed_delta of 0.02 at
// scale 2 gives 0.04. Fixed mode runs 15 steps, which is 0.25 s of 1/60 steps.
TEST_F(AppTiming, TheFirstTickIsBoundedAfterALongStartUp) {
    struct Case {
        bool fixed;
        double timescale;
        double fixed_delta;
        std::vector<double> updates;
    };
    for (const Case& c :
         {Case{false, 1, 0, {0.25}}, Case{false, 2, 0, {0.5}}, Case{false, 2, 0.02, {0.04}},
          Case{true, 1, 0, std::vector<double>(15, kStep)}}) {
        SCOPED_TRACE(testing::Message() << "fixed " << c.fixed << " timescale " << c.timescale);
        // The host is rebuilt for each case, so its records start empty, and init runs again at
        // clock time 0.
        host = TimedHost();
        clock.set(0);
        host.internal_init();
        host.fixed_timestep = c.fixed;
        host.timescale = c.timescale;
        host.fixed_delta = c.fixed_delta;
        tick_at(5);
        EXPECT_EQ(host.ticks, std::vector<double>{5 + kStep});  // the tick itself is unbounded
        EXPECT_EQ(host.updates, c.updates);
    }
}

// The expected values follow from adding each tick's delta times timescale and subtracting one
// scaled step for each update while at least 1/60 is waiting. At scale 2 the tick at 1/32 adds
// 0.0625, and two steps of 2/60 leave -0.0041667, too little for a third. Each update adds a
// scaled step to sim_time.
TEST_F(AppTiming, FixedStepsAccumulateUnscaledAndStepScaled) {
    struct Tick {
        double time;
        size_t updates;
        double overflow;
        double sim_time;
    };
    struct Case {
        double timescale;
        std::vector<Tick> ticks;
    };
    // At time scale 2 a step is 2/60 while the loop runs down to 1/60, so the
    // accumulator (and alpha) can end below 0.
    for (const Case& c : {Case{1,
                               {{0, 1, 0, kStep},
                                {1.0 / 32, 1, 0.014583333333333334, 2 * kStep},
                                {1.0 / 32 + 1.0 / 64, 1, 0.013541666666666667, 3 * kStep},
                                {0.125, 5, 0.008333333333333352, 8 * kStep}}},
                          Case{2,
                               {{0, 1, 0, 2 * kStep},
                                {1.0 / 32, 2, -0.004166666666666666, 6 * kStep},
                                {1.0 / 32 + 1.0 / 64, 1, -0.006249999999999999, 8 * kStep},
                                {0.125, 5, -0.016666666666666656, 18 * kStep}}}}) {
        SCOPED_TRACE(testing::Message() << "timescale " << c.timescale);
        host = TimedHost();
        clock.set(0);
        host.internal_init();
        host.fixed_timestep = true;
        host.timescale = c.timescale;
        for (const Tick& t : c.ticks) {
            SCOPED_TRACE(t.time);
            EXPECT_EQ(tick_at(t.time), t.updates);
            EXPECT_NEAR(host.fixed_overflow, t.overflow, 1e-15);
            // Alpha is the leftover measured in unscaled steps, so it goes negative whenever the
            // accumulator does.
            EXPECT_NEAR(host.fixed_alpha, t.overflow / kStep, 1e-12);
            EXPECT_NEAR(host.sim_time, t.sim_time, 1e-15);
        }
        for (double delta : host.updates) EXPECT_EQ(delta, kStep * c.timescale);
        // sim_time grows after each fixed update, not before.
        EXPECT_EQ(host.sim_time_at_update[0], 0);
    }
}

// An update is due once 0.1 s has passed since the previous one. With ticks every 1/64 s that
// takes 7 ticks, because 6/64 = 0.09375 is short. Updates therefore land at ticks 1, 8, up to 64.
// Each later delta is 7/64 = 0.109375, the time since the previous update. The first delta also
// includes the step that init backdated.
TEST_F(AppTiming, ARateLimitHoldsUpdatesBackButNotTicks) {
    host.update_rate = 0.1;
    std::vector<double> update_times;
    for (int k = 1; k <= 64; ++k) {
        if (tick_at(k / 64.0) == 1) update_times.push_back(k / 64.0);
    }
    EXPECT_EQ(host.ticks.size(), 64u);
    ASSERT_EQ(update_times.size(), 10u);
    // Due 0.1 s after the previous update, at the first tick from then on.
    EXPECT_EQ(update_times[0], 1.0 / 64);
    EXPECT_EQ(update_times[1], 0.125);
    EXPECT_EQ(update_times[9], 1.0);
    EXPECT_NEAR(host.updates[0], 1.0 / 64 + kStep, 1e-15);
    for (size_t k = 1; k < host.updates.size(); ++k) EXPECT_EQ(host.updates[k], 0.109375);
}

// In variable mode fixed_delta replaces the measured frame time but is still scaled. Each update
// gets 0.02 × 0.5 = 0.01, whatever the gaps of 0.1 s and 0.3 s, and sim_time sums the two to 0.02.
TEST_F(AppTiming, AFixedDeltaReplacesTheFrameTime) {
    host.fixed_delta = 0.02;
    host.timescale = 0.5;
    tick_at(0.1);
    tick_at(0.4);
    EXPECT_EQ(host.updates, (std::vector<double>{0.01, 0.01}));
    EXPECT_EQ(host.sim_time, 0.02);
}

// At scale 0 a variable update still runs, with delta 0.
TEST_F(AppTiming, TimeScaleZeroStopsSimulatedTime) {
    host.timescale = 0;
    tick_at(0.1);
    EXPECT_EQ(host.updates, std::vector<double>{0});

    host.fixed_timestep = true;
    host.fixed_overflow = 0.01;
    EXPECT_EQ(tick_at(0.2), 0u);
    // In fixed mode nothing is added at scale 0, so the accumulator keeps its 0.01 instead of
    // growing by the 0.1 s that passed.
    EXPECT_EQ(host.fixed_overflow, 0.01);
}

TEST_F(AppTiming, AStepThatCannotDrainTheAccumulatorRunsNoUpdate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double clock_time = 0;
    struct Case {
        double timescale;
        double fixed_frame_time;
    };
    // Each case has a scale or frame time that is zero, negative, NaN or so small that subtracting
    // a step leaves 1 unchanged. Any of these would keep the drain loop from ending, so the tick
    // must run no update at all.
    for (Case c : {Case{0, kStep}, Case{-1, kStep}, Case{nan, kStep}, Case{1e-300, kStep},
                   Case{1, 0}, Case{1, -kStep}, Case{-1, -kStep}, Case{1, nan}}) {
        SCOPED_TRACE(testing::Message() << c.timescale << " " << c.fixed_frame_time);
        host.fixed_timestep = true;
        host.timescale = c.timescale;
        host.fixed_frame_time = c.fixed_frame_time;
        host.fixed_overflow = 1;  // more than a step is waiting
        // The clock moves forward for each case so every tick sees a positive gap.
        EXPECT_EQ(tick_at(clock_time += 0.1), 0u);
    }
    EXPECT_EQ(host.sim_time, 0);
}

}  // namespace
