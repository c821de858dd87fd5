#pragma once

#include <memory>

#include "utilities/tween/easing/LinearEaseNone.h"

namespace kiln::tween::easing {

// Every read makes a new easing.
class Linear {
public:
    static EasingPtr get_easeNone() { return std::make_shared<LinearEaseNone>(); }
};

}  // namespace kiln::tween::easing
