/*
 * Gives the three quadratic easings, in, in-out and out, through static getters returning shared
 * easing pointers.
 */
#pragma once

#include <memory>

#include "utilities/tween/easing/QuadEaseIn.h"
#include "utilities/tween/easing/QuadEaseInOut.h"
#include "utilities/tween/easing/QuadEaseOut.h"

namespace kiln::tween::easing {

// Every read makes a new easing.
class Quad {
public:
    static EasingPtr get_easeIn() { return std::make_shared<QuadEaseIn>(); }
    static EasingPtr get_easeInOut() { return std::make_shared<QuadEaseInOut>(); }
    static EasingPtr get_easeOut() { return std::make_shared<QuadEaseOut>(); }
};

}  // namespace kiln::tween::easing
