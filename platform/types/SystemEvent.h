#pragma once

#include <memory>
#include <string>

#include "platform/types/Enums.h"
#include "platform/types/InputEvent.h"
#include "platform/types/WindowEvent.h"

namespace loom::types {

// The envelope of every routed event: `window` is present for se_window,
// `input` for se_input. The platform core owns one instance and refills it.
struct SystemEvent {
    SystemEventType type = SystemEventType::se_unknown;
    std::shared_ptr<WindowEvent> window;
    std::shared_ptr<InputEvent> input;

    void set(SystemEventType type, std::shared_ptr<WindowEvent> window,
             std::shared_ptr<InputEvent> input);
    // Absent records are left out.
    std::string to_string() const;
};

}  // namespace loom::types
