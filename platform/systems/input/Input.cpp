#include "platform/systems/input/Input.h"

namespace loom::systems::input {

Input::Input(Loom* app)
    : app(app),
      input_event(std::make_shared<types::InputEvent>()),
      key_event(std::make_shared<types::KeyEvent>()),
      text_event(std::make_shared<types::TextEvent>()),
      mouse_event(std::make_shared<types::MouseEvent>()),
      touch_event(std::make_shared<types::TouchEvent>()),
      gamepad_event(std::make_shared<types::GamepadEvent>()),
      mod_state(std::make_shared<types::ModState>()) {
    mod_state->none = true;
}

void Input::onevent(const types::SystemEvent&) {}

void Input::shutdown() {}

}  // namespace loom::systems::input
