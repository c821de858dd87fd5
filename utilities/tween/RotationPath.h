#pragma once

#include <memory>

#include "utilities/tween/ComponentPath.h"
#include "utilities/tween/IComponentPath.h"

namespace kiln::tween {

// The heading in degrees of a motion given by an x and a y path: the direction from the point a
// little further on back to the current point, plus `offset`.
class RotationPath : public IComponentPath {
public:
    RotationPath(ComponentPathImplPtr x, ComponentPathImplPtr y);

    double calculate(double k) override;
    double get_end() override { return calculate(1); }

    double offset = 0;
    double step = 0.01;

private:
    ComponentPathImplPtr x_;
    ComponentPathImplPtr y_;
};

}  // namespace kiln::tween
