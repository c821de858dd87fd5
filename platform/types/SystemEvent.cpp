/*
 * Refills and prints the event envelope. set replaces the type and both record pointers together,
 * so passing null clears a record left by the previous event.
 */
#include "platform/types/SystemEvent.h"

#include <utility>

#include "platform/text/Record.h"

namespace loom::types {

void SystemEvent::set(SystemEventType type, std::shared_ptr<WindowEvent> window,
                      std::shared_ptr<InputEvent> input) {
    this->type = type;
    this->window = std::move(window);
    this->input = std::move(input);
}

std::string SystemEvent::to_string() const {
    text::Record record("SystemEvent");
    record.text("type", types::to_string(type));
    if (window) record.raw("window", window->to_string());
    if (input) record.raw("input", input->to_string());
    return record.str();
}

}  // namespace loom::types
