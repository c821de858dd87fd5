#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/Clock.h"

namespace cellarnix::test {

// Drives the platform clock by hand. Installing it takes the first reading, so
// the clock reads `set` seconds exactly (to 2^-20 s) from then on.
class ManualClock {
public:
    static constexpr int64_t frequency = int64_t{1} << 20;

    ManualClock() {
        auto count = count_;
        loom::Clock::set_source(loom::Clock::Source{
            .read = [count]() -> std::optional<int64_t> { return *count; },
            .frequency = [] { return frequency; },
            .processor = [] { return -1.0; },
        });
        loom::Clock::now();
    }
    ~ManualClock() { loom::Clock::set_source(loom::Clock::system_source()); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void set(double seconds) { *count_ = std::llround(seconds * static_cast<double>(frequency)); }
    void advance(double seconds) { set(static_cast<double>(*count_) / frequency + seconds); }

private:
    std::shared_ptr<int64_t> count_ = std::make_shared<int64_t>(0);
};

}  // namespace cellarnix::test
