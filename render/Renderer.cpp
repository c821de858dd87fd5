#include "render/Renderer.h"

namespace pigment {

bool Renderer::depth_gt0() const {
    return stand_in_render_depth.is_number() && stand_in_render_depth.get<double>() > 0;
}

}  // namespace pigment
