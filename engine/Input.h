#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GamepadEvent.h"
#include "engine/InputEvent.h"
#include "engine/KeyEvent.h"
#include "engine/MouseEvent.h"
#include "engine/TextEvent.h"
#include "engine/TouchEvent.h"
#include "platform/types/Enums.h"
#include "platform/types/ModState.h"

namespace loom::systems::input {
class Input;
}

namespace kiln {

class Emitter;
class Engine;
class Game;

// The engine's input system, between the platform input system and the game.
// Every handler refills one reused record, resolves the names bound to the
// event's key, mouse button or gamepad button, and raises the event on the
// engine emitter with a pointer to that record (`const KeyEvent*` and so on),
// valid during the call. Named inputs have their own held, pressed and
// released state; pressed and released last one update (see `process`).
// While the engine shuts down, and for good once destroyed, every handler
// returns at once; otherwise it ends by calling the game's hook of its name
// with the record.
class Input {
public:
    using Codes = std::map<int32_t, bool>;
    // Button to the one gamepad it is bound on, or none for every gamepad.
    using PadCodes = std::map<int32_t, std::optional<int32_t>>;

    // `core` may be null until the engine object exists. Events are raised on
    // `emitter`; `device` is the platform input system that answers the device
    // queries. All three must live until `destroy`.
    Input(Engine* core, Emitter& emitter, loom::systems::input::Input* device);
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    Engine* core = nullptr;
    std::map<std::string, Codes> key_bindings;
    std::map<std::string, Codes> mouse_bindings;
    std::map<std::string, PadCodes> gamepad_bindings;
    std::map<std::string, bool> named_input_released;
    std::map<std::string, bool> named_input_pressed;
    std::map<std::string, bool> named_input_down;
    KeyEvent key_event;
    TextEvent text_event;
    MouseEvent mouse_event;
    TouchEvent touch_event;
    GamepadEvent gamepad_event;
    InputEvent input_event;

    bool inputpressed(const std::string& name) const;
    bool inputreleased(const std::string& name) const;
    bool inputdown(const std::string& name) const;
    bool keypressed(int32_t keycode) const;
    bool keyreleased(int32_t keycode) const;
    bool keydown(int32_t keycode) const;
    bool scanpressed(int32_t scancode) const;
    bool scanreleased(int32_t scancode) const;
    bool scandown(int32_t scancode) const;
    bool mousepressed(int32_t button) const;
    bool mousereleased(int32_t button) const;
    bool mousedown(int32_t button) const;
    bool gamepadpressed(int32_t gamepad, int32_t button) const;
    bool gamepadreleased(int32_t gamepad, int32_t button) const;
    bool gamepaddown(int32_t gamepad, int32_t button) const;
    double gamepadaxis(int32_t gamepad, int32_t axis) const;

    // Bindings are never removed. Binding a gamepad button again replaces its gamepad.
    void bind_key(const std::string& name, int32_t keycode);
    void bind_mouse(const std::string& name, int32_t button);
    void bind_gamepad(const std::string& name, int32_t button,
                      std::optional<int32_t> gamepad = std::nullopt);

    // Empties the bindings and the named state.
    void init();
    // Lets go of the engine, its emitter and the device: from then on the
    // handlers do nothing and a device query is an assertion failure. The
    // bindings and the named state stay readable.
    void destroy();
    // The latch, once per engine update: a named press or release is seen by
    // exactly one update.
    void process();

    void onmousedown(int32_t x, int32_t y, int32_t button, double timestamp, int32_t window_id);
    void onmouseup(int32_t x, int32_t y, int32_t button, double timestamp, int32_t window_id);
    void onmousemove(int32_t x, int32_t y, int32_t xrel, int32_t yrel, double timestamp,
                     int32_t window_id);
    // Runs the named mouse check as a release of button 0.
    void onmousewheel(double x, double y, double timestamp, int32_t window_id);
    void onkeydown(int32_t keycode, int32_t scancode, bool repeat,
                   std::shared_ptr<loom::types::ModState> mod, double timestamp, int32_t window_id);
    void onkeyup(int32_t keycode, int32_t scancode, bool repeat,
                 std::shared_ptr<loom::types::ModState> mod, double timestamp, int32_t window_id);
    // Does nothing at all for a kind other than edit and input.
    void ontextinput(const std::string& text, int32_t start, int32_t length,
                     loom::types::TextEventType type, double timestamp, int32_t window_id);
    void ontouchdown(double x, double y, double dx, double dy, int32_t touch_id, double timestamp);
    void ontouchup(double x, double y, double dx, double dy, int32_t touch_id, double timestamp);
    void ontouchmove(double x, double y, double dx, double dy, int32_t touch_id, double timestamp);
    void ongamepadaxis(int32_t gamepad, int32_t axis, double value, double timestamp);
    void ongamepaddown(int32_t gamepad, int32_t button, double value, double timestamp);
    void ongamepadup(int32_t gamepad, int32_t button, double value, double timestamp);
    void ongamepaddevice(int32_t gamepad, const std::string& id,
                         loom::types::GamepadDeviceEventType type, double timestamp);

    // Refill `input_event` from the first record given (key, mouse, touch,
    // gamepad) and raise the named input.
    void oninputdown(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                     const TouchEvent* touch, const GamepadEvent* gamepad);
    void oninputup(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                   const TouchEvent* touch, const GamepadEvent* gamepad);

    // Raise every name bound to the event's code. A key repeat raises nothing.
    void check_named_keys(const KeyEvent& event, bool down = false);
    void check_named_mouse(const MouseEvent& event, bool down = false);
    void check_named_gamepad_buttons(const GamepadEvent& event, bool down = false);

private:
    // True while the engine shuts down and once destroyed: handlers then do nothing.
    bool stopped() const;
    // The game whose hooks the handlers call; none without an engine.
    Game* game() const;
    // Raises, in the order of `bindings`, every name bound to `code` by a binding that
    // `accept`s the event.
    template <class Bindings, class Accept>
    void named(const Bindings& bindings, int32_t code, Accept accept, bool down,
               const KeyEvent* key, const MouseEvent* mouse, const GamepadEvent* gamepad);
    void input_event_for(const std::string& name, InteractState state, const KeyEvent* key,
                         const MouseEvent* mouse, const TouchEvent* touch,
                         const GamepadEvent* gamepad);
    const loom::systems::input::Input& device() const;

    // Raises `event` on the engine emitter with `record`, then calls `hook`
    // of the game with it.
    template <class Record, class Hook>
    void raise(int32_t event, const Record& record, Hook hook);

    Emitter* emitter_;
    loom::systems::input::Input* device_;
    bool destroyed_ = false;
};

}  // namespace kiln
