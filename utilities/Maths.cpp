/*
 * Stateless scalar helpers. lerp reuses clamp to hold t in [0, 1], while fixed and wrap_angle pass
 * their scaled or floored values through loom::text::to_int32 before finishing in doubles.
 */
#include "utilities/Maths.h"

#include <cmath>

#include "platform/text/Number.h"

namespace kiln::utils {

double Maths::fixed(double value, int32_t digits) {
    // For fixed(3.14159, 2), n is 100, 314.159 goes through to_int32, and the integer is divided
    // back by 100.
    double n = std::pow(10.0, digits);
    return loom::text::to_int32(value * n) / n;
}

double Maths::lerp(double value, double target, double t) {
    t = clamp(t, 0, 1);
    return value + t * (target - value);
}

double Maths::weighted_avg(double value, double target, double slowness) {
    // A slowness of 0 becomes 1e-8 so the division stays finite. With slowness 4 the result is
    // (3·value + target) / 4, a quarter of the way to target, and slowness 1 gives target itself.
    double s = slowness == 0 ? 1e-8 : slowness;
    return (value * (s - 1) + target) / s;
}

double Maths::clamp(double value, double lower, double upper) {
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

int32_t Maths::clampi(int32_t value, int32_t lower, int32_t upper) {
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

double Maths::clamp_bottom(double value, double lower) {
    return value < lower ? lower : value;
}

bool Maths::within_range(double value, double start, double end) {
    return value >= start && value <= end;
}

double Maths::wrap_angle(double angle, double lower, double upper) {
    double span = upper - lower;
    // k counts whole spans from lower. For angle 370 in [0, 360), k is 1 and the result is 10. For
    // -10, k is -1 and the result is 350.
    int32_t k = loom::text::to_int32(std::floor((angle - lower) / span));
    return angle - k * span;
}

int32_t Maths::nearest_power_of_two(int32_t value) {
    // Every negative value has no power of two above it; the least one would wrap to the
    // greatest value, and back to the least.
    if (value < 0) return 0;
    // Wrapping at the top of the range instead of overflowing.
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value) - 1u);
    // Subtracting one and then smearing the top bit down fills every lower bit: 5 becomes 4, then
    // 7, then 8 after the add. An exact power such as 8 stays 8.
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u);
}

double Maths::map_linear(double value, double from_low, double from_high, double to_low,
                         double to_high) {
    // Nothing is clamped, so inputs outside the source range extrapolate. Mapping 5 from [0, 10]
    // to [100, 200] gives 150.
    return to_low + (value - from_low) * (to_high - to_low) / (from_high - from_low);
}

double Maths::smoothstep(double x, double low, double high) {
    if (x <= low) return 0;
    if (x >= high) return 1;
    double t = (x - low) / (high - low);
    // This is 3t² − 2t³. At t = 0.25 it gives 0.15625, and at t = 0.5 it gives 0.5.
    return t * t * (3 - 2 * t);
}

double Maths::smootherstep(double x, double low, double high) {
    if (x <= low) return 0;
    if (x >= high) return 1;
    double t = (x - low) / (high - low);
    return t * t * t * (t * (6 * t - 15) + 10);
}

int32_t Maths::sign(double x) {
    // Both zeros give 1. A NaN fails the comparison and gives -1, whereas sign0 gives 0 for it.
    return x >= 0 ? 1 : -1;
}

int32_t Maths::sign0(double x) {
    if (x < 0) return -1;
    if (x > 0) return 1;
    return 0;
}

double Maths::radians(double degrees) {
    return degrees * PI_OVER_180;
}

double Maths::degrees(double radians) {
    return radians * ONE_EIGHTY_OVER_PI;
}

}  // namespace kiln::utils
