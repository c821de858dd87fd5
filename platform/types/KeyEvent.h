#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/types/Enums.h"
#include "platform/types/ModState.h"

namespace loom::types {

// A key press or release; every field starts absent.
struct KeyEvent {
    std::optional<KeyEventType> type;
    std::optional<int32_t> keycode;
    std::optional<int32_t> scancode;
    std::optional<bool> repeat;
    // The input system's shared modifier record, not a copy.
    std::shared_ptr<ModState> mod;

    void set(KeyEventType type, int32_t keycode, int32_t scancode, bool repeat,
             std::shared_ptr<ModState> mod);
    std::string to_string() const;
};

}  // namespace loom::types
