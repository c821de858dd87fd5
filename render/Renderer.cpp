#include "render/Renderer.h"

#include <algorithm>

#include "engine/DebugError.h"
#include "engine/Kiln.h"
#include "render/Batcher.h"
#include "render/RenderState.h"

namespace pigment {

bool Renderer::depth_gt0() const {
    return stand_in_render_depth.is_number() && stand_in_render_depth.get<double>() > 0;
}

int32_t Renderer::sort_batchers(const Batcher& a, const Batcher& b) {
    if (a.get_layer() < b.get_layer()) return -1;
    if (a.get_layer() == b.get_layer() && a.sequence < b.sequence) return -1;
    return 1;
}

void Renderer::remove_batch(const std::shared_ptr<Batcher>& batcher) {
    auto at = std::find(batchers.begin(), batchers.end(), batcher);
    if (at != batchers.end()) batchers.erase(at);
}

RenderState& Renderer::engine_state() {
    const auto& renderer = kiln::Kiln::renderer;
    kiln::DebugError::assert_not_null(renderer, "Kiln.renderer");
    kiln::DebugError::assert_not_null(renderer->state, "Kiln.renderer.state");
    return *renderer->state;
}

}  // namespace pigment
