#pragma once

#include <memory>

namespace kiln::tween {

// One segment of a chain: a quadratic curve through `control` to `end`. It is handed its start
// on every evaluation, so segments chain; `strength` is its weight in the chain.
class BezierPath {
public:
    BezierPath(double end, double control, double strength)
        : control(control), end(end), strength(strength) {}
    virtual ~BezierPath() = default;

    // Does not clamp k.
    virtual double calculate(double start, double k) const {
        return (1 - k) * (1 - k) * start + 2 * k * (1 - k) * control + k * k * end;
    }

    double control;
    double end;
    double strength;
};

using BezierPathPtr = std::shared_ptr<BezierPath>;

}  // namespace kiln::tween
