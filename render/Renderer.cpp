#include "render/Renderer.h"

#include "engine/DebugError.h"
#include "engine/Kiln.h"
#include "render/RenderState.h"

namespace pigment {

bool Renderer::depth_gt0() const {
    return stand_in_render_depth.is_number() && stand_in_render_depth.get<double>() > 0;
}

RenderState& Renderer::engine_state() {
    const auto& renderer = kiln::Kiln::renderer;
    kiln::DebugError::assert_not_null(renderer, "Kiln.renderer");
    kiln::DebugError::assert_not_null(renderer->state, "Kiln.renderer.state");
    return *renderer->state;
}

}  // namespace pigment
