#pragma once

#include <functional>

namespace kiln::tween::easing {

// An easing: the eased progress for a progress k from 0 to 1.
using Easing = std::function<double(double k)>;

// Quadratic easings.
class Quad {
public:
    // Slow at both ends, fastest in the middle.
    static Easing get_easeInOut() {
        return [](double k) {
            k *= 2;
            if (k < 1) return 0.5 * k * k;
            k -= 1;
            return -0.5 * (k * (k - 2) - 1);
        };
    }
};

}  // namespace kiln::tween::easing
