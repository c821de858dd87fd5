/*
 * Collects one frame's counters: `reset` zeroes them, `add` sums each batcher into them, and
 * `toString` formats them, one line per counter.
 */
#include "render/RendererStats.h"

#include "render/Batcher.h"

#include <utility>

namespace pigment {

void RendererStats::add(const Batcher& b) {
    // A batcher without geometry adds 0 to the total.
    geometry_count += b.geometry ? static_cast<int32_t>(b.geometry->size()) : 0;
    dynamic_batched_count += b.dynamic_batched_count;
    static_batched_count += b.static_batched_count;
    visible_count += b.visible_count;
    draw_calls += b.draw_calls;
    vert_count += b.vert_count;
}

void RendererStats::reset() {
    // `batchers` is left as the renderer set it just before this call.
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
    // Example: with 3 batchers the text continues with a newline, a tab and "batcher count : 3".
    std::string text = "Renderer Statistics";
    for (const auto& [label, value] : lines) {
        text += "\n\t";
        text += label;
        text += std::to_string(value);
    }
    return text;
}

}  // namespace pigment
