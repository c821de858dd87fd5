#pragma once

#include <memory>
#include <vector>

#include "utilities/tween/BezierPath.h"
#include "utilities/tween/IComponentPath.h"

namespace kiln::tween {

// One coordinate of a motion as a chain of segments, each taking a share of the progress in
// proportion to its strength and starting where the one before it ended.
class ComponentPath : public IComponentPath {
public:
    void addPath(BezierPathPtr path);
    double calculate(double k) override;
    // The last segment's end, or the start while there is none.
    double get_end() override;

    std::vector<BezierPathPtr> paths;
    double totalStrength = 0;
};

using ComponentPathImplPtr = std::shared_ptr<ComponentPath>;

}  // namespace kiln::tween
