#pragma once

#include <memory>
#include <vector>

namespace pigment {

class Batcher;
class Renderer;
class RendererStats;

// Draws every enabled batcher of the frame's list in list order, each through its own camera
// and inside its own profiler section, and adds each batcher's counters to the frame's totals.
class RenderPath {
public:
    // The renderer outlives its path.
    explicit RenderPath(Renderer& renderer) : renderer(&renderer) {}
    virtual ~RenderPath() = default;

    Renderer* renderer;

    // Walks the list as it stood when the walk began, so that batchers added or removed by
    // their own events neither shift the walk nor leave it reading past the end; batchers
    // destroyed meanwhile are skipped.
    virtual void render(const std::vector<std::shared_ptr<Batcher>>& batchers,
                        RendererStats& stats);
};

}  // namespace pigment
