#pragma once

#include <memory>

#include "engine/Entity.h"
#include "render/Vector.h"

// An invisible entity pinned to a fraction of the window's size, (0, 0) the top-left corner
// and (1, 1) the bottom-right one, and placed again whenever the window's size changes; what
// hangs from it keeps its offset from that corner or edge.
class Anchor : public kiln::Entity {
public:
    static std::shared_ptr<Anchor> create(pigment::VectorPtr screenPos);

    pigment::VectorPtr screenPos;

    void onwindowsized(const loom::types::WindowEvent& event) override;
    void init() override;
    void ondestroy() override;

protected:
    Anchor() = default;

private:
    void place();
};
