/*
 * Builds the x and y chains in step: each call adds one segment to both, weighted by the same
 * strength (1 by default), so both coordinates share the progress.
 */
#include "utilities/tween/MotionPath.h"

#include "utilities/tween/LinearPath.h"

namespace kiln::tween {

MotionPathPtr MotionPath::bezier(double x, double y, double controlX, double controlY,
                                 std::optional<double> strength) {
    x_->addPath(std::make_shared<BezierPath>(x, controlX, strength.value_or(1)));
    y_->addPath(std::make_shared<BezierPath>(y, controlY, strength.value_or(1)));
    return shared_from_this();
}

MotionPathPtr MotionPath::line(double x, double y, std::optional<double> strength) {
    x_->addPath(std::make_shared<LinearPath>(x, strength.value_or(1)));
    y_->addPath(std::make_shared<LinearPath>(y, strength.value_or(1)));
    return shared_from_this();
}

ComponentPathPtr MotionPath::get_rotation() {
    // Made once from the current paths; its start is fixed then, so segments added later do not
    // move it.
    if (!rotation_) rotation_ = std::make_shared<RotationPath>(x_, y_);
    return rotation_;
}

}  // namespace kiln::tween
