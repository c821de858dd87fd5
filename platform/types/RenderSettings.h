#pragma once

#include <cstdint>
#include <optional>

#include "platform/types/OpenGLSettings.h"
#include "platform/types/WebGLSettings.h"

namespace loom::types {

// How the OpenGL context is created. A bit count of 0 asks for no such buffer.
struct RenderSettings {
    int32_t depth = 0;
    int32_t stencil = 0;
    int32_t antialiasing = 0;  // multisample count; 0 is off
    int32_t red_bits = 8;
    int32_t green_bits = 8;
    int32_t blue_bits = 8;
    int32_t alpha_bits = 8;
    OpenGLSettings opengl;
    // Absent in copies.
    std::optional<WebGLSettings> webgl = WebGLSettings{};
};

}  // namespace loom::types
