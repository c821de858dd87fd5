/*
 * Draws each batcher from a copy of the list, skipping null, disabled and geometry-less ones. Each
 * draw is wrapped in a named profiler section when a profiler exists.
 */
#include "render/RenderPath.h"

#include <string>

#include "render/Batcher.h"
#include "render/RendererStats.h"
#include "render/Services.h"

namespace pigment {

void RenderPath::render(const std::vector<std::shared_ptr<Batcher>>& batchers,
                        RendererStats& stats) {
    const std::vector<std::shared_ptr<Batcher>> listed = batchers;
    for (const auto& b : listed) {
        // A destroyed batcher has no tree left.
        if (!b || !b->enabled || !b->geometry) continue;
        // For example, a batcher named ui is timed as batch.ui.
        const std::string section = "batch." + b->name;
        if (Services::profiler) Services::profiler->start(section);
        b->draw(false);
        stats.add(*b);
        if (Services::profiler) Services::profiler->end(section);
    }
}

}  // namespace pigment
