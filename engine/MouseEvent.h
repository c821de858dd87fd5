#pragma once

#include <cstdint>
#include <optional>

#include "engine/InteractState.h"
#include "render/Vector.h"

namespace kiln {

// A mouse press, release, move or wheel turn, refilled in place.
struct MouseEvent {
    double timestamp = 0;
    int32_t window_id = 1;
    std::optional<InteractState> state;
    // The pressed button; 0 for moves and wheel turns.
    int32_t button = 0;
    // The pointer position, or for a wheel turn the amounts turned.
    int32_t x = 0;
    int32_t y = 0;
    int32_t x_rel = 0;
    int32_t y_rel = 0;
    // The pointer position of the latest press or move; always the same vector.
    const pigment::VectorPtr pos = pigment::Vector::create();

    void set_press(int32_t x, int32_t y, int32_t button, InteractState state, double timestamp,
                   int32_t window_id);
    void set_move(int32_t x, int32_t y, int32_t x_rel, int32_t y_rel, double timestamp,
                  int32_t window_id);
    // The amounts are rounded down: any turn downwards reads as -1 or less.
    void set_wheel(double x, double y, double timestamp, int32_t window_id);
};

}  // namespace kiln
