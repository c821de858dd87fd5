#pragma once

#include <cstdint>

namespace kiln::utils {

// Scalar helpers: interpolation, clamping, range mapping, smooth steps, angle
// wrapping and conversion, signs, truncation to decimals, powers of two.
class Maths {
public:
    // These literals are the conversion factors everywhere in the engine; they
    // differ from pi/180 and 180/pi in the last digits.
    static constexpr double PI_OVER_180 = 0.017453292519943278;
    static constexpr double ONE_EIGHTY_OVER_PI = 57.29577951308238;

    // Cuts `value` to `digits` decimals; it does not round.
    static double fixed(double value, int32_t digits);
    // `t` is clamped to [0, 1] first.
    static double lerp(double value, double target, double t);
    static double weighted_avg(double value, double target, double slowness);
    static double clamp(double value, double lower, double upper);
    static int32_t clampi(int32_t value, int32_t lower, int32_t upper);
    static double clamp_bottom(double value, double lower);
    static bool within_range(double value, double start, double end);
    // Into [lower, upper).
    static double wrap_angle(double angle, double lower, double upper);
    // The smallest power of two not below `value`, for 1 to 2^30.
    static int32_t nearest_power_of_two(int32_t value);
    static double map_linear(double value, double from_low, double from_high, double to_low,
                             double to_high);
    static double smoothstep(double x, double low, double high);
    static double smootherstep(double x, double low, double high);
    // 1 for zero.
    static int32_t sign(double x);
    static int32_t sign0(double x);
    static double radians(double degrees);
    static double degrees(double radians);
};

}  // namespace kiln::utils
