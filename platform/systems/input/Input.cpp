/*
 * Keeps per-frame input state and forwards each input event twice: first to the app's dispatcher
 * through one reused event object, then to the host's matching hook. Pressed and released maps
 * gain an entry set to false when an event arrives and are passed to `latch` on each tick. Down
 * maps hold an entry from the down event until the up event. Gamepad state exists only for ids
 * below `gamepad_init_count`, which the constructor creates, and asserts reject other ids.
 * `release_held` and `release_gamepad` send up events for whatever is still held, and they stop
 * once the app has shut down.
 */
#include "platform/systems/input/Input.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/input/Latch.h"

namespace loom::systems::input {

using types::GamepadEventType;
using types::KeyEventType;
using types::MouseEventType;
using types::SystemEventType;
using types::TouchEventType;

namespace {

// Presence alone answers the query and the stored bool is not read, so an entry counts whether it
// holds false or true.
bool has(const Input::Flags& flags, int32_t code) {
    return flags.contains(code);
}

// `find` is used rather than operator[], because operator[] would add the gamepad as a side effect
// of a query.
bool has(const Input::PadFlags& pads, int32_t gamepad, int32_t button) {
    auto pad = pads.find(gamepad);
    return pad != pads.end() && pad->second.contains(button);
}

// Only the pre-created gamepads have state; others would silently grow the maps.
template <class Pads>
void require_gamepad(const Pads& pads, std::string_view condition, int32_t gamepad) {
    // When the check fails, `assert_that` reports the given condition text together with this
    // message, which names the id.
    api::Debug::assert_that(pads.contains(gamepad), condition,
                            "gamepad with id " + std::to_string(gamepad) +
                                " not pre-inited? Is gamepad_init_count too low, or the gamepad "
                                "id not sequential from 0?");
}

// The codes of a map, to walk while releases change it.
template <class Values>
std::vector<int32_t> snapshot(const Values& values) {
    // The keys are copied because the dispatches made while walking erase entries from the map
    // that is being walked.
    std::vector<int32_t> codes;
    for (const auto& entry : values) codes.push_back(entry.first);
    return codes;
}

}  // namespace

Input::Input(Loom* app)
    : app(app),
      event(std::make_shared<types::InputEvent>()),
      key_event(std::make_shared<types::KeyEvent>()),
      text_event(std::make_shared<types::TextEvent>()),
      mouse_event(std::make_shared<types::MouseEvent>()),
      touch_event(std::make_shared<types::TouchEvent>()),
      gamepad_event(std::make_shared<types::GamepadEvent>()),
      mod_state(std::make_shared<types::ModState>()) {
    // Input starts with no modifier held.
    mod_state->none = true;
    for (int32_t gamepad = 0; gamepad < gamepad_init_count; ++gamepad) {
        // operator[] creates an empty inner map for each id; with a count of 4, ids 0 to 3 get
        // state in all four maps.
        gamepad_button_pressed[gamepad];
        gamepad_button_down[gamepad];
        gamepad_button_released[gamepad];
        gamepad_axis_values[gamepad];
    }
}

// There is nothing to release, because the state lives only in these maps.
void Input::shutdown() {}

bool Input::keypressed(int32_t keycode) const {
    return has(key_code_pressed, keycode);
}

bool Input::keyreleased(int32_t keycode) const {
    return has(key_code_released, keycode);
}

bool Input::keydown(int32_t keycode) const {
    return has(key_code_down, keycode);
}

bool Input::scanpressed(int32_t scancode) const {
    return has(scan_code_pressed, scancode);
}

bool Input::scanreleased(int32_t scancode) const {
    return has(scan_code_released, scancode);
}

bool Input::scandown(int32_t scancode) const {
    return has(scan_code_down, scancode);
}

bool Input::mousepressed(int32_t button) const {
    return has(mouse_button_pressed, button);
}

bool Input::mousereleased(int32_t button) const {
    return has(mouse_button_released, button);
}

bool Input::mousedown(int32_t button) const {
    return has(mouse_button_down, button);
}

bool Input::gamepadpressed(int32_t gamepad, int32_t button) const {
    return has(gamepad_button_pressed, gamepad, button);
}

bool Input::gamepadreleased(int32_t gamepad, int32_t button) const {
    return has(gamepad_button_released, gamepad, button);
}

bool Input::gamepaddown(int32_t gamepad, int32_t button) const {
    return has(gamepad_button_down, gamepad, button);
}

double Input::gamepadaxis(int32_t gamepad, int32_t axis) const {
    auto pad = gamepad_axis_values.find(gamepad);
    // An unknown gamepad or axis reads as 0, the same as a centred axis.
    if (pad == gamepad_axis_values.end()) return 0;
    auto value = pad->second.find(axis);
    return value == pad->second.end() ? 0 : value->second;
}

void Input::dispatch_key_down_event(int32_t keycode, int32_t scancode, bool repeat,
                                    std::shared_ptr<types::ModState> mod, double timestamp,
                                    int32_t window_id) {
    // A repeat leaves the state maps untouched, so a held key is not marked pressed again on each
    // repeat.
    if (!repeat) {
        // False marks an entry that has just arrived; what happens to it on later ticks is up to
        // `latch`.
        key_code_pressed[keycode] = false;
        key_code_down[keycode] = true;
        scan_code_pressed[scancode] = false;
        scan_code_down[scancode] = true;
        // The scancode is kept so that `release_held` can send a key up with the same pair that
        // went down.
        held_keys_[keycode] = scancode;
    }
    // The same event objects are overwritten on every dispatch, so a handler that keeps the
    // pointer will see later events.
    key_event->set(KeyEventType::ke_down, keycode, scancode, repeat, mod);
    event->set_key(key_event, window_id, timestamp);
    // The app's dispatcher runs before the host hook, and both receive the same values.
    app->dispatch_input_event(event);
    app->host->onkeydown(keycode, scancode, repeat, mod, timestamp, window_id);
}

void Input::dispatch_key_up_event(int32_t keycode, int32_t scancode, bool repeat,
                                  std::shared_ptr<types::ModState> mod, double timestamp,
                                  int32_t window_id) {
    // A key up is recorded even when no down was seen and even when `repeat` is set.
    key_code_released[keycode] = false;
    key_code_down.erase(keycode);
    scan_code_released[scancode] = false;
    scan_code_down.erase(scancode);
    held_keys_.erase(keycode);
    key_event->set(KeyEventType::ke_up, keycode, scancode, repeat, mod);
    event->set_key(key_event, window_id, timestamp);
    app->dispatch_input_event(event);
    app->host->onkeyup(keycode, scancode, repeat, mod, timestamp, window_id);
}

void Input::dispatch_text_event(const std::string& text, int32_t start, int32_t length,
                                types::TextEventType type, double timestamp, int32_t window_id) {
    text_event->set(type, text, start, length);
    event->set_text(text_event, window_id, timestamp);
    app->dispatch_input_event(event);
    app->host->ontextinput(text, start, length, type, timestamp, window_id);
}

void Input::dispatch_mouse_move_event(int32_t x, int32_t y, int32_t xrel, int32_t yrel,
                                      double timestamp, int32_t window_id) {
    // A move carries no button or wheel amount, so those fields are zero.
    mouse_event->set(MouseEventType::me_move, x, y, xrel, yrel, 0, 0, 0);
    event->set_mouse(mouse_event, window_id, timestamp);
    app->dispatch_input_event(event);
    app->host->onmousemove(x, y, xrel, yrel, timestamp, window_id);
}

void Input::dispatch_mouse_down_event(int32_t x, int32_t y, int32_t button, double timestamp,
                                      int32_t window_id) {
    // Mouse buttons have no repeat check, so a second down simply marks the button pressed again.
    mouse_button_pressed[button] = false;
    mouse_button_down[button] = true;
    mouse_event->set(MouseEventType::me_down, x, y, 0, 0, button, 0, 0);
    event->set_mouse(mouse_event, window_id, timestamp);
    app->dispatch_input_event(event);
    app->host->onmousedown(x, y, button, timestamp, window_id);
}

void Input::dispatch_mouse_up_event(int32_t x, int32_t y, int32_t button, double timestamp,
                                    int32_t window_id) {
    mouse_button_released[button] = false;
    mouse_button_down.erase(button);
    mouse_event->set(MouseEventType::me_up, x, y, 0, 0, button, 0, 0);
    event->set_mouse(mouse_event, window_id, timestamp);
    app->dispatch_input_event(event);
    app->host->onmouseup(x, y, button, timestamp, window_id);
}

void Input::dispatch_mouse_wheel_event(double x, double y, double timestamp, int32_t window_id) {
    // For a wheel event the position fields are zero and x and y hold the wheel amounts.
    mouse_event->set(MouseEventType::me_wheel, 0, 0, 0, 0, 0, x, y);
    event->set_mouse(mouse_event, window_id, timestamp);
    app->dispatch_input_event(event);
    app->host->onmousewheel(x, y, timestamp, window_id);
}

void Input::dispatch_touch_down_event(double x, double y, double dx, double dy, int32_t touch_id,
                                      double timestamp) {
    // A second down with the same id is not counted twice. Example: down 5, down 5, up 5 leaves
    // the count at 1 and then 0.
    if (!touches_down.contains(touch_id)) {
        touch_count += 1;
        touches_down[touch_id] = true;
    }
    touch_event->set(TouchEventType::te_down, touch_id, x, y, dx, dy);
    // Touch events carry no window id.
    event->set_touch(touch_event, timestamp);
    app->dispatch_input_event(event);
    app->host->ontouchdown(x, y, dx, dy, touch_id, timestamp);
}

void Input::dispatch_touch_up_event(double x, double y, double dx, double dy, int32_t touch_id,
                                    double timestamp) {
    // An up for a touch that was never down is still dispatched but does not change the count.
    touch_event->set(TouchEventType::te_up, touch_id, x, y, dx, dy);
    event->set_touch(touch_event, timestamp);
    app->dispatch_input_event(event);
    app->host->ontouchup(x, y, dx, dy, touch_id, timestamp);
    // Last, so that the hook still counts the finger that goes up.
    if (touches_down.erase(touch_id) > 0) touch_count -= 1;
}

void Input::dispatch_touch_move_event(double x, double y, double dx, double dy, int32_t touch_id,
                                      double timestamp) {
    touch_event->set(TouchEventType::te_move, touch_id, x, y, dx, dy);
    event->set_touch(touch_event, timestamp);
    app->dispatch_input_event(event);
    app->host->ontouchmove(x, y, dx, dy, touch_id, timestamp);
}

void Input::dispatch_gamepad_axis_event(int32_t gamepad, int32_t axis, double value,
                                        double timestamp) {
    // The assert must come first, because the operator[] below would otherwise add an unknown
    // gamepad.
    require_gamepad(gamepad_axis_values, "gamepad_axis_values.exists(gamepad)", gamepad);
    gamepad_axis_values[gamepad][axis] = value;
    gamepad_event->set_axis(gamepad, axis, value);
    event->set_gamepad(gamepad_event, timestamp);
    app->dispatch_input_event(event);
    app->host->ongamepadaxis(gamepad, axis, value, timestamp);
}

void Input::dispatch_gamepad_button_down_event(int32_t gamepad, int32_t button, double value,
                                               double timestamp) {
    require_gamepad(gamepad_button_pressed, "gamepad_button_pressed.exists(gamepad)", gamepad);
    require_gamepad(gamepad_button_down, "gamepad_button_down.exists(gamepad)", gamepad);
    // Gamepad buttons have no repeat flag, so each down marks the button pressed.
    gamepad_button_pressed[gamepad][button] = false;
    gamepad_button_down[gamepad][button] = true;
    gamepad_event->set_button(GamepadEventType::ge_down, gamepad, button, value);
    event->set_gamepad(gamepad_event, timestamp);
    app->dispatch_input_event(event);
    app->host->ongamepaddown(gamepad, button, value, timestamp);
}

void Input::dispatch_gamepad_button_up_event(int32_t gamepad, int32_t button, double value,
                                             double timestamp) {
    require_gamepad(gamepad_button_released, "gamepad_button_released.exists(gamepad)", gamepad);
    require_gamepad(gamepad_button_down, "gamepad_button_down.exists(gamepad)", gamepad);
    gamepad_button_released[gamepad][button] = false;
    // The asserts above ensure the inner map exists before `erase` is called on it.
    gamepad_button_down[gamepad].erase(button);
    gamepad_event->set_button(GamepadEventType::ge_up, gamepad, button, value);
    event->set_gamepad(gamepad_event, timestamp);
    app->dispatch_input_event(event);
    app->host->ongamepadup(gamepad, button, value, timestamp);
}

void Input::dispatch_gamepad_device_event(int32_t gamepad, const std::string& id,
                                          types::GamepadDeviceEventType type, double timestamp) {
    // A removal first releases held buttons and axes, so game code sees those up events before it
    // sees the device event.
    if (type == types::GamepadDeviceEventType::ge_device_removed) {
        release_gamepad(gamepad, timestamp);
        // If a handler of those releases shut the app down, the removal event is not sent.
        if (app->has_shutdown) return;
    }
    gamepad_event->set_device(gamepad, id, type);
    event->set_gamepad(gamepad_event, timestamp);
    app->dispatch_input_event(event);
    app->host->ongamepaddevice(gamepad, id, type, timestamp);
}

void Input::release_held(int32_t x, int32_t y, std::shared_ptr<types::ModState> mod,
                         double timestamp, int32_t window_id) {
    // Snapshots: every release reaches game code, which may press or release more.
    const std::vector<std::pair<int32_t, int32_t>> keys(held_keys_.begin(), held_keys_.end());
    // The check below is needed because an earlier handler in this loop may already have released
    // this key.
    for (const auto& [keycode, scancode] : keys) {
        // After shutdown, no further events are dispatched into game code.
        if (app->has_shutdown) return;
        if (!key_code_down.contains(keycode)) continue;
        dispatch_key_up_event(keycode, scancode, false, mod, timestamp, window_id);
    }
    // The mouse up events use the caller's x and y, which are the position at release time.
    for (int32_t button : snapshot(mouse_button_down)) {
        if (app->has_shutdown) return;
        if (!mouse_button_down.contains(button)) continue;
        dispatch_mouse_up_event(x, y, button, timestamp, window_id);
    }
}

void Input::release_gamepad(int32_t gamepad, double timestamp) {
    // Only gamepads with state can hold anything.
    if (!gamepad_button_down.contains(gamepad)) return;
    // `at` on the axis map below relies on the constructor having filled all four maps for the
    // same ids, so a gamepad present here is present there too.
    for (int32_t button : snapshot(gamepad_button_down.at(gamepad))) {
        if (app->has_shutdown) return;
        if (!gamepaddown(gamepad, button)) continue;
        // The value is 0 because the release comes from the removal and not from a reading.
        dispatch_gamepad_button_up_event(gamepad, button, 0, timestamp);
    }
    for (int32_t axis : snapshot(gamepad_axis_values.at(gamepad))) {
        if (app->has_shutdown) return;
        // Only axes away from 0 receive a zero event, so a centred axis produces no event.
        if (gamepadaxis(gamepad, axis) == 0) continue;
        dispatch_gamepad_axis_event(gamepad, axis, 0, timestamp);
    }
}

void Input::onevent(const types::SystemEvent& event) {
    // State changes only on ticks; every other system event is ignored here.
    if (event.type != SystemEventType::se_tick) return;
    update_keystate();
    update_gamepadstate();
    update_mousestate();
}

void Input::update_keystate() {
    // Only the pressed and released maps are latched; the down maps keep their entries until an up
    // event arrives.
    latch(key_code_pressed);
    latch(key_code_released);
    latch(scan_code_pressed);
    latch(scan_code_released);
}

void Input::update_gamepadstate() {
    // Every gamepad is latched, including ones that never sent any input.
    for (auto& [gamepad, buttons] : gamepad_button_pressed) latch(buttons);
    for (auto& [gamepad, buttons] : gamepad_button_released) latch(buttons);
}

void Input::update_mousestate() {
    // Mouse buttons are aged the same way as keys and gamepad buttons.
    latch(mouse_button_pressed);
    latch(mouse_button_released);
}

}  // namespace loom::systems::input
