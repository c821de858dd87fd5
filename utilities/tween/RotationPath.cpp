/*
 * Samples both chains at k and k + step and turns the backward difference into degrees.
 */
#include "utilities/tween/RotationPath.h"

#include <cmath>
#include <numbers>

namespace kiln::tween {

RotationPath::RotationPath(ComponentPathImplPtr x, ComponentPathImplPtr y)
    : x_(std::move(x)), y_(std::move(y)) {
    start = calculate(0);
}

double RotationPath::calculate(double k) {
    const double dx = x_->calculate(k) - x_->calculate(k + step);
    const double dy = y_->calculate(k) - y_->calculate(k + step);
    const double angle = std::atan2(dy, dx) * 180 / std::numbers::pi + offset;
    // fmod keeps the sign, so the result lies between -360 and 360; for example, 180 plus an
    // offset of 270 gives 90.
    return std::fmod(angle, 360);
}

}  // namespace kiln::tween
