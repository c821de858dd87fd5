#include "utilities/tween/ComponentPath.h"

namespace kiln::tween {

void ComponentPath::addPath(BezierPathPtr path) {
    totalStrength += path->strength;
    paths.push_back(std::move(path));
}

double ComponentPath::calculate(double k) {
    // The whole progress is the chain's end itself, whatever the rounding of the segments.
    if (k == 1 && !paths.empty()) return paths.back()->end;
    if (paths.size() == 1) return paths.front()->calculate(start, k);
    double r = totalStrength * k;
    double s = start;
    for (size_t i = 0; i < paths.size(); ++i) {
        const BezierPath& segment = *paths[i];
        // The last segment takes whatever is left: the rounding of the shares never leaves the
        // end of the chain (or a point a little past it) in no segment.
        if (r > segment.strength && i + 1 < paths.size()) {
            r -= segment.strength;
            s = segment.end;
            continue;
        }
        return segment.calculate(s, r / segment.strength);
    }
    return 0;
}

double ComponentPath::get_end() {
    return paths.empty() ? start : paths.back()->end;
}

}  // namespace kiln::tween
