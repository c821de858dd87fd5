#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/types/Enums.h"

namespace loom::types {

// A window change. The platform core owns one instance and refills it for
// every window event.
struct WindowEvent {
    WindowEventType type = WindowEventType::we_unknown;
    double timestamp = 0;  // seconds
    int32_t window_id = -1;
    // A position or a size, where the change has one.
    std::optional<int32_t> x;
    std::optional<int32_t> y;

    void set(WindowEventType type, double timestamp, int32_t window_id, std::optional<int32_t> x,
             std::optional<int32_t> y);
    std::string to_string() const;
};

}  // namespace loom::types
