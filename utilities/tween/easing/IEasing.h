#pragma once

#include <memory>

namespace kiln::tween::easing {

// Turns a tween's linear progress into eased progress. Neither operation clamps: progress
// outside 0..1 extrapolates along the same curve.
class IEasing {
public:
    virtual ~IEasing() = default;

    // The eased progress for the linear progress k.
    virtual double calculate(double k) const = 0;
    // The eased value at time t of a change c from b over a duration d.
    virtual double ease(double t, double b, double c, double d) const = 0;
};

using EasingPtr = std::shared_ptr<const IEasing>;

}  // namespace kiln::tween::easing
