/*
 * Keeps one process-wide clock state: the source it reads, the origin count and the seconds per
 * count. `now` reads the counter; the first successful reading fixes the origin and the
 * conversion, and later readings return seconds since that origin. A failed reading, or a
 * frequency of 0, gives processor time instead. `set_source` swaps the source and forgets the
 * origin, and a process-state reset reinstalls the system source.
 */
#include "platform/Clock.h"

#include <ctime>

#include "platform/ProcessState.h"

namespace loom {

namespace {

struct State {
    Clock::Source source = Clock::system_source();
    // Set at the first successful reading, then kept.
    std::optional<int64_t> first_count;
    double seconds_per_count = 0.0;
};

// A function-local static is built on first use, so it does not depend on the order in which other
// files initialize.
State& state() {
    static State s;
    return s;
}

// Registers the reset hook during static initialization; `now` names it so the variable is kept.
const bool registered =
    (ProcessState::on_reset([] { Clock::set_source(Clock::system_source()); }), true);

}  // namespace

double timestamp_now() {
    return Clock::now();
}

Clock::Source Clock::system_source() {
    return Source{
        .read = []() -> std::optional<int64_t> {
            timespec ts{};
            if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return std::nullopt;
            return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
        },
        .frequency = [] { return int64_t{1'000'000'000}; },
        .processor = [] { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; },
    };
}

double Clock::now() {
    (void)registered;
    State& s = state();
    // A failed reading goes straight to processor time, even after the origin is set.
    if (std::optional<int64_t> count = s.source.read()) {
        if (!s.first_count) {
            s.first_count = *count;
            int64_t frequency = s.source.frequency();
            // A zero frequency leaves the factor at 0 while the origin stays set, so every later
            // reading falls back too.
            if (frequency != 0) s.seconds_per_count = 1.0 / static_cast<double>(frequency);
        }
        if (s.seconds_per_count != 0.0) {
            // Origin 5e9 and count 6.5e9 at 1e-9 s per count give 1.5 s.
            return static_cast<double>(*count - *s.first_count) * s.seconds_per_count;
        }
    }
    return s.source.processor();
}

void Clock::set_source(Source source) {
    State& s = state();
    s.source = std::move(source);
    s.first_count.reset();
    s.seconds_per_count = 0.0;
}

}  // namespace loom
