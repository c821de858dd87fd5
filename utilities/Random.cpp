/*
 * Drives a Lehmer generator held in the public double `seed`. get advances the seed one step and
 * scales it into (0, 1); float_, int_, bool_, sign and bit each consume one get. reset records the
 * current state as the start, and set_initial also restarts from its value.
 */
#include "utilities/Random.h"

#include <cmath>

#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"
#include "platform/text/Number.h"

namespace kiln::utils {

Random::Random(double initial_seed) : seed(initial_seed), initial_(initial_seed) {
    // Written so that NaN fails too.
    if (!(initial_seed > 0)) {
        throw DebugError::assertion(loom::api::assertion_text(
            "_initial_seed > 0",
            "initial negative seed will return negative random results, if this was intentional, "
            "define kiln_random_allow_negative_seed"));
    }
}

double Random::get() {
    seed = std::fmod(seed * 16807.0, 2147483647.0);
    // Adding 2.33e-10 keeps the result above 0; a seed of 1 gives about 6.99e-10.
    return seed / 2147483647.0 + 2.33e-10;
}

double Random::float_(double min, std::optional<double> max) {
    // With no max the range is [0, min): float_(5) uses low 0 and high 5.
    double low = max ? min : 0;
    double high = max ? *max : min;
    return low + (high - low) * get();
}

int32_t Random::int_(double min, std::optional<double> max) {
    return loom::text::to_int32(std::floor(float_(min, max)));
}

bool Random::bool_(double chance) {
    // A draw of 0.3 against the default chance 0.5 gives true.
    return chance > get();
}

int32_t Random::sign(double chance) {
    return bool_(chance) ? 1 : -1;
}

int32_t Random::bit(double chance) {
    return bool_(chance) ? 1 : 0;
}

void Random::reset() {
    initial_ = seed;
}

double Random::set_initial(double value) {
    seed = value;
    initial_ = value;
    return value;
}

}  // namespace kiln::utils
