#pragma once

#include <cstdint>

#include "platform/text/Number.h"

namespace kiln {

// Stand-in for the engine's screen until the engine core is built: only the
// size, which rays made without a viewport read.
class Screen {
public:
    double width = 0;
    double height = 0;

    // The size as whole pixels, truncated toward zero.
    int32_t w() const { return loom::text::to_int32(width); }
    int32_t h() const { return loom::text::to_int32(height); }
};

}  // namespace kiln
