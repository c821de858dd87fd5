#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace loom::sdl {

// A copy of one whole SDL event as bytes, so that headers outside the SDL back
// end need no SDL types.
struct Event {
    alignas(8) std::array<uint8_t, 56> bytes{};

    // The event's type (SDL's first field).
    uint32_t type() const {
        uint32_t value;
        std::memcpy(&value, bytes.data(), sizeof value);
        return value;
    }
};

}  // namespace loom::sdl
