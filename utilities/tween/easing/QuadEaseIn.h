/*
 * Squares progress so motion starts slow: a progress of 0.5 gives 0.25, and ease scales that by c
 * from b.
 */
#pragma once

#include "utilities/tween/easing/IEasing.h"

namespace kiln::tween::easing {

class QuadEaseIn : public IEasing {
public:
    double calculate(double k) const override { return k * k; }
    double ease(double t, double b, double c, double d) const override {
        const double e = t / d;
        return c * e * e + b;
    }
};

}  // namespace kiln::tween::easing
