/*
 * Leaves progress unchanged: calculate returns k, and ease moves linearly from b by c over d.
 */
#pragma once

#include "utilities/tween/easing/IEasing.h"

namespace kiln::tween::easing {

class LinearEaseNone : public IEasing {
public:
    double calculate(double k) const override { return k; }
    double ease(double t, double b, double c, double d) const override { return t * c / d + b; }
};

}  // namespace kiln::tween::easing
