#include "utilities/GeneralRandom.h"

#include <cmath>
#include <random>

#include "platform/ProcessState.h"

namespace kiln::utils {

namespace {

double default_source() {
    static std::mt19937_64 engine{std::random_device{}()};
    // The top 53 bits as a fraction: exactly representable and never 1, which
    // the standard distributions do not promise.
    return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

GeneralRandom::Source& source() {
    static GeneralRandom::Source current = default_source;
    return current;
}

const bool registered =
    (loom::ProcessState::on_reset([] { GeneralRandom::set_source(nullptr); }), true);

}  // namespace

double GeneralRandom::float_() {
    (void)registered;
    return source()();
}

int32_t GeneralRandom::int_(int32_t bound) {
    return static_cast<int32_t>(std::floor(float_() * static_cast<double>(bound)));
}

void GeneralRandom::set_source(Source next) {
    source() = next ? std::move(next) : default_source;
}

}  // namespace kiln::utils
