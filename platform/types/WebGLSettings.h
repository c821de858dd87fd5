#pragma once

#include <cstdint>

namespace loom::types {

// Carried in the render settings; nothing here reads it.
struct WebGLSettings {
    int32_t version = 1;
};

}  // namespace loom::types
