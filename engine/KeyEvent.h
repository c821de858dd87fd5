#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/InteractState.h"
#include "platform/types/ModState.h"

namespace kiln {

// A key press or release, refilled in place for every key event.
struct KeyEvent {
    int32_t scancode = 0;
    int32_t keycode = 0;
    std::optional<InteractState> state;
    // The platform's one modifier record, shared and never copied: it shows
    // the flags of the latest key event.
    std::shared_ptr<loom::types::ModState> mod;
    bool repeat = false;
    double timestamp = 0;
    int32_t window_id = 0;

    void set(int32_t keycode, int32_t scancode, bool repeat,
             std::shared_ptr<loom::types::ModState> mod, InteractState state, double timestamp,
             int32_t window_id);
};

}  // namespace kiln
