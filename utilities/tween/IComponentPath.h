#pragma once

#include <memory>

namespace kiln::tween {

// One coordinate of a motion, as the path actuator reads it: a value for every progress k.
class IComponentPath {
public:
    virtual ~IComponentPath() = default;

    virtual double get_end() = 0;
    virtual double calculate(double k) = 0;

    double start = 0;
};

using ComponentPathPtr = std::shared_ptr<IComponentPath>;

}  // namespace kiln::tween
