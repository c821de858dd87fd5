#pragma once

#include <cstdint>

namespace loom::sdl {

// A window position read back from SDL.
struct Position {
    int32_t x = 0;
    int32_t y = 0;
};

}  // namespace loom::sdl
