#include "render/RendererStats.h"

#include <utility>

namespace pigment {

void RendererStats::reset() {
    geometry_count = 0;
    dynamic_batched_count = 0;
    static_batched_count = 0;
    visible_count = 0;
    draw_calls = 0;
    vert_count = 0;
}

std::string RendererStats::toString() const {
    // Visible geometry is reported before the batched counts.
    const std::pair<const char*, int32_t> lines[] = {
        {"batcher count : ", batchers},
        {"total geometry : ", geometry_count},
        {"visible geometry : ", visible_count},
        {"dynamic batched geometry : ", dynamic_batched_count},
        {"static batched geometry : ", static_batched_count},
        {"total draw calls : ", draw_calls},
        {"total vertices : ", vert_count},
    };
    std::string text = "Renderer Statistics";
    for (const auto& [label, value] : lines) {
        text += "\n\t";
        text += label;
        text += std::to_string(value);
    }
    return text;
}

}  // namespace pigment
