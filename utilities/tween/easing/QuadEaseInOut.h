#pragma once

#include "utilities/tween/easing/IEasing.h"

namespace kiln::tween::easing {

// The halfway point itself takes the second branch; both give one half there.
class QuadEaseInOut : public IEasing {
public:
    double calculate(double k) const override {
        const double a = 2 * k;
        if (a < 1) return 0.5 * a * a;
        return -0.5 * ((a - 3) * (a - 1) - 1);
    }
    double ease(double t, double b, double c, double d) const override {
        const double e = t / (d * 0.5);
        if (e < 1) return b + (c * 0.5) * e * e;
        return b + (-0.5 * c) * ((e - 3) * (e - 1) - 1);
    }
};

}  // namespace kiln::tween::easing
