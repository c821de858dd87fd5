/*
 * Turns doubles into locale-free text and into 32-bit integers; each function deals with NaN and
 * the infinities first, so the formatting and the casts after them only ever see finite values.
 */
#include "platform/text/Number.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace loom::text {

std::string number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // General format with precision 15 picks fixed or scientific form as "%.15g" would, without
    // the locale; 64 bytes is ample for any such result.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

int32_t to_int32(double value) {
    if (!std::isfinite(value)) return 0;
    // The wrapped value lies in [0, 2^32) and so fits uint32_t; e.g. -1.7 truncates to -1, fmod
    // gives -1, adding 2^32 gives 4294967295, which becomes -1.
    double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

int32_t to_int32_saturated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // The ends are tested on doubles before any cast; e.g. 3e9 gives 2147483647 and -1e12 gives
    // the minimum.
    if (value <= lowest) return std::numeric_limits<int32_t>::min();
    if (value >= highest) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(value));
}

}  // namespace loom::text
