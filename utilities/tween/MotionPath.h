#pragma once

#include <memory>
#include <optional>

#include "utilities/tween/ComponentPath.h"
#include "utilities/tween/IComponentPath.h"
#include "utilities/tween/RotationPath.h"

namespace kiln::tween {

class MotionPath;
using MotionPathPtr = std::shared_ptr<MotionPath>;

// A two-dimensional motion: an x path and a y path built together, segment by segment, and
// the heading derived from them.
class MotionPath : public std::enable_shared_from_this<MotionPath> {
public:
    static MotionPathPtr create() { return std::make_shared<MotionPath>(); }

    // Each appends one segment to both paths and returns the same motion path.
    MotionPathPtr bezier(double x, double y, double controlX, double controlY,
                         std::optional<double> strength = std::nullopt);
    MotionPathPtr line(double x, double y, std::optional<double> strength = std::nullopt);

    // Made on the first read and kept.
    ComponentPathPtr get_rotation();
    ComponentPathPtr get_x() const { return x_; }
    ComponentPathPtr get_y() const { return y_; }

private:
    std::shared_ptr<RotationPath> rotation_;
    ComponentPathImplPtr x_ = std::make_shared<ComponentPath>();
    ComponentPathImplPtr y_ = std::make_shared<ComponentPath>();
};

}  // namespace kiln::tween
