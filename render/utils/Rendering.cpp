#include "render/utils/Rendering.h"

#include <cmath>

namespace pigment::utils {

int32_t Rendering::gl_blend_mode_from_BlendMode(int32_t mode) {
    // GL_ZERO, GL_ONE, and GL_SRC_COLOR (0x0300) to GL_SRC_ALPHA_SATURATE (0x0308).
    bool factor = mode == 0 || mode == 1 || (mode >= 0x0300 && mode <= 0x0308);
    return factor ? mode : 0;
}

double Rendering::fovx_to_y(double fovx, double aspect) {
    constexpr double pi = 3.141592653589793;
    return 2 * std::atan(std::tan(fovx * pi / 180 * 0.5) * (1 / aspect)) * 180 / pi;
}

}  // namespace pigment::utils
