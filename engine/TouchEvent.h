#pragma once

#include <cstdint>
#include <optional>

#include "engine/InteractState.h"
#include "render/Vector.h"

namespace kiln {

// A finger going down, moving or going up, refilled in place.
struct TouchEvent {
    std::optional<InteractState> state;
    double timestamp = 0;
    int32_t touch_id = 0;
    double x = 0;
    double y = 0;
    double dx = 0;
    double dy = 0;
    // The touch position; always the same vector.
    const pigment::VectorPtr pos = pigment::Vector::create();

    void set(double x, double y, double dx, double dy, int32_t touch_id, InteractState state,
             double timestamp);
};

}  // namespace kiln
