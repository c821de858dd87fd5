#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace loom {

// The platform clock: seconds, monotonic, counting from its own first
// successful reading. Every platform timestamp is derived from it.
double timestamp_now();

// Where the platform clock reads its time. The default is the monotonic system
// counter in nanoseconds; tests install a counter of their own, so that timing
// never depends on sleeping.
class Clock {
public:
    struct Source {
        // The counter's current value, or nothing when the reading failed.
        std::function<std::optional<int64_t>()> read;
        // Counts per second; 0 when unknown.
        std::function<int64_t()> frequency;
        // Seconds of processor time: the fallback without a working counter.
        std::function<double()> processor;
    };

    static double now();

    // Installs `source` and forgets the origin, so its next reading is the new 0.
    static void set_source(Source source);
    static Source system_source();
};

}  // namespace loom
