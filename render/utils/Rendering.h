#pragma once

#include <cstdint>

namespace pigment::utils {

// Conversions for rendering code.
class Rendering {
public:
    // The value itself when it is one of GL's eleven blend factors, else 0
    // (GL_ZERO).
    static int32_t gl_blend_mode_from_BlendMode(int32_t mode);

    // The vertical field of view, in degrees, for a horizontal one and an
    // aspect ratio (width over height).
    static double fovx_to_y(double fovx, double aspect);
};

}  // namespace pigment::utils
