#pragma once

#include <cstdint>

namespace loom::sdl {

// A width and height read back from SDL.
struct Size {
    int32_t w = 0;
    int32_t h = 0;
};

}  // namespace loom::sdl
