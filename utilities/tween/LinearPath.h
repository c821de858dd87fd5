/*
 * A straight segment for a chain: linear interpolation that leaves the inherited control at 0 and
 * never reads it.
 */
#pragma once

#include "utilities/tween/BezierPath.h"

namespace kiln::tween {

// A straight segment.
class LinearPath : public BezierPath {
public:
    LinearPath(double end, double strength) : BezierPath(end, 0, strength) {}

    double calculate(double start, double k) const override { return start + (end - start) * k; }
};

}  // namespace kiln::tween
