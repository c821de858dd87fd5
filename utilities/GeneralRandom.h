#pragma once

#include <cstdint>
#include <functional>

namespace kiln::utils {

// The general-purpose uniform random source, seeded differently in every run.
// Unique ids and the engine generator's seed draw from it; it is not the
// seeded, reproducible kiln::utils::Random.
class GeneralRandom {
public:
    // Gives doubles in [0, 1).
    using Source = std::function<double()>;

    // A uniform double in [0, 1).
    static double float_();
    // A uniform integer from 0 up to, not including, `bound` (> 0).
    static int32_t int_(int32_t bound);

    // Replaces the source, for tests; an empty source restores the default.
    static void set_source(Source source);
};

}  // namespace kiln::utils
