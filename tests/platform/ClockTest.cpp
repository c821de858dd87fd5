/*
 * Tests loom::Clock, which turns readings from an installed counter source into seconds since the
 * first reading and falls back on the source's processor value. Counter keeps the count, frequency
 * and processor value in shared cells. install() captures these cells into the source's lambdas,
 * so a test can change the readings after installing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/Clock.h"

namespace {

using loom::Clock;

// A counter under the test's control.
struct Counter {
    // An empty optional is a failed counter reading.
    std::shared_ptr<std::optional<int64_t>> count = std::make_shared<std::optional<int64_t>>(0);
    std::shared_ptr<int64_t> frequency = std::make_shared<int64_t>(1000);
    std::shared_ptr<double> processor = std::make_shared<double>(42.5);

    void install() const {
        Clock::set_source(Clock::Source{
            .read = [c = count] { return *c; },
            .frequency = [f = frequency] { return *f; },
            .processor = [p = processor] { return *p; },
        });
    }
};

TEST(Clock, CountsSecondsFromItsFirstReading) {
    Counter counter;
    *counter.count = 5000;
    counter.install();
    // The first reading becomes the origin, so later readings give (count - 5000) / 1000; a count
    // of 6000 gives 1.0.
    EXPECT_EQ(loom::timestamp_now(), 0.0);
    *counter.count = 6000;
    EXPECT_DOUBLE_EQ(loom::timestamp_now(), 1.0);
    // The frequency is read once, at the first reading.
    *counter.frequency = 10;
    *counter.count = 6500;
    // (6500 - 5000) / 1000 = 1.5, because the frequency of 10 is never read.
    EXPECT_DOUBLE_EQ(loom::timestamp_now(), 1.5);
}

TEST(Clock, AFirstCountOfZeroStaysTheOrigin) {
    Counter counter;
    counter.install();
    EXPECT_EQ(Clock::now(), 0.0);
    *counter.count = 250;
    // A first count of 0 is a real origin, so 250 later reads as 0.25 s.
    EXPECT_DOUBLE_EQ(Clock::now(), 0.25);
}

TEST(Clock, FallsBackOnTheProcessorClock) {
    Counter counter;
    // A failed reading, before and after the origin is set.
    *counter.count = std::nullopt;
    counter.install();
    // A failed reading returns the processor value without setting an origin, so the next good
    // count, 100, becomes the origin and reads 0.
    EXPECT_EQ(Clock::now(), 42.5);
    *counter.count = 100;
    EXPECT_EQ(Clock::now(), 0.0);
    *counter.count = std::nullopt;
    EXPECT_EQ(Clock::now(), 42.5);

    // Without a frequency the counter is never used.
    Counter no_frequency;
    *no_frequency.frequency = 0;
    *no_frequency.count = 7;
    no_frequency.install();
    // With a frequency of 0 every reading returns the processor value, whatever the count.
    EXPECT_EQ(Clock::now(), 42.5);
    *no_frequency.count = 9;
    EXPECT_EQ(Clock::now(), 42.5);
}

TEST(Clock, SystemClockStartsAtZeroAndNeverGoesBack) {
    Clock::set_source(Clock::system_source());
    // The system source gets its own origin, so its first reading is 0, and later readings never
    // decrease.
    EXPECT_EQ(Clock::now(), 0.0);
    double last = 0.0;
    for (int i = 0; i < 1000; ++i) {
        double now = Clock::now();
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_LT(last, 60.0);
}

}  // namespace
