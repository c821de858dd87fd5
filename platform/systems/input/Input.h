#pragma once

#include <memory>

#include "platform/types/GamepadEvent.h"
#include "platform/types/InputEvent.h"
#include "platform/types/KeyEvent.h"
#include "platform/types/ModState.h"
#include "platform/types/MouseEvent.h"
#include "platform/types/SystemEvent.h"
#include "platform/types/TextEvent.h"
#include "platform/types/TouchEvent.h"

namespace loom {
class Loom;
}

namespace loom::systems::input {

// STAND-IN for the platform input system, to be replaced when the input
// system is built: it only holds the reused records and takes part in the
// core's routing and shutdown. It keeps no device state and dispatches no
// input events yet.
class Input {
public:
    explicit Input(Loom* app);

    Loom* app = nullptr;

    // Reused for every dispatched input event; receivers copy what they keep.
    std::shared_ptr<types::InputEvent> input_event;
    std::shared_ptr<types::KeyEvent> key_event;
    std::shared_ptr<types::TextEvent> text_event;
    std::shared_ptr<types::MouseEvent> mouse_event;
    std::shared_ptr<types::TouchEvent> touch_event;
    std::shared_ptr<types::GamepadEvent> gamepad_event;
    // The one modifier record, overwritten before every key dispatch.
    std::shared_ptr<types::ModState> mod_state;

    void onevent(const types::SystemEvent& event);
    void shutdown();
};

}  // namespace loom::systems::input
