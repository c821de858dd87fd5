/*
 * Fills and prints the window record. set takes `x` and `y` as optionals, so an event without a
 * position or size clears those left by the previous event.
 */
#include "platform/types/WindowEvent.h"

#include "platform/text/Record.h"

namespace loom::types {

void WindowEvent::set(WindowEventType type, double timestamp, int32_t window_id,
                      std::optional<int32_t> x, std::optional<int32_t> y) {
    this->type = type;
    this->timestamp = timestamp;
    this->window_id = window_id;
    this->x = x;
    this->y = y;
}

// The window and time are written on every record; `x` and `y` go through the optional writer.
std::string WindowEvent::to_string() const {
    return text::Record("WindowEvent")
        .text("type", types::to_string(type))
        .integer("window", window_id)
        .optional_number("x", x)
        .optional_number("y", y)
        .number("time", timestamp)
        .str();
}

}  // namespace loom::types
