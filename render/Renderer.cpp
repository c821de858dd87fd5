#include "render/Renderer.h"

#include "engine/DebugError.h"
#include "engine/Kiln.h"
#include "platform/api/Debug.h"
#include "render/RenderState.h"

namespace pigment {

namespace {

template <class P>
void check_not_null(const P& value, const char* name) {
    if (!value) throw kiln::DebugError::null_assertion(loom::api::null_assertion_text(name, ""));
}

}  // namespace

bool Renderer::depth_gt0() const {
    return stand_in_render_depth.is_number() && stand_in_render_depth.get<double>() > 0;
}

RenderState& Renderer::engine_state() {
    const auto& renderer = kiln::Kiln::renderer;
    check_not_null(renderer, "Kiln.renderer");
    check_not_null(renderer->state, "Kiln.renderer.state");
    return *renderer->state;
}

}  // namespace pigment
