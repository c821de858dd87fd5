#pragma once

#include <cstdint>

#include "platform/types/Enums.h"

namespace loom::types {

// The OpenGL version and profile asked for; 0.0 asks for no particular version.
struct OpenGLSettings {
    int32_t major = 0;
    int32_t minor = 0;
    OpenGLProfile profile = OpenGLProfile::compatibility;
};

}  // namespace loom::types
