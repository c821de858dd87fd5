/*
 * Turns the platform's raw input callbacks into engine events: each handler refills one reused
 * record per kind, checks it against the named bindings, and raises it through the emitter and
 * then the game's hook. A binding maps a name to key codes, mouse buttons or gamepad buttons; a
 * matching down or up updates the named down, pressed and released maps and raises an inputdown or
 * inputup event for that name before the raw event goes out. Direct key, mouse and gamepad state
 * queries go to the platform input device. After destroy, or while the engine shuts down, every
 * handler does nothing.
 */
#include "engine/Input.h"

#include "engine/Engine.h"
#include "engine/Game.h"

#include <algorithm>
#include <any>
#include <utility>

#include "utilities/base/DebugError.h"
#include "engine/Emitter.h"
#include "engine/EngineEvent.h"
#include "platform/systems/input/Input.h"
#include "platform/systems/input/Latch.h"

namespace kiln {

namespace {

// Whether `codes` (one name's bindings) holds `code` with a binding that `accept`s the event.
template <class Codes, class Accept>
bool accepts(const Codes& codes, int32_t code, Accept accept) {
    // Bindings store, per code, a value that `accept` judges: true for keys and mouse buttons, an
    // optional pad for gamepad buttons.
    auto found = codes.find(code);
    return found != codes.end() && accept(found->second);
}

// The names bound to `code` whose binding `accept`s the event, in the order of
// the bindings; each name is a key of its own, so each comes once.
template <class Bindings, class Accept>
std::vector<std::string> bound_names(const Bindings& bindings, int32_t code, Accept accept) {
    // Names are gathered first, so the caller can run callbacks that change the bindings without
    // disturbing this loop.
    std::vector<std::string> names;
    for (const auto& [name, codes] : bindings) {
        if (accepts(codes, code, accept)) names.push_back(name);
    }
    return names;
}

// Key and mouse bindings only record that the code is bound, so any stored value passes.
constexpr auto any_binding = [](const auto&) { return true; };

}  // namespace

// The emitter is held by pointer so destroy can drop it; the device may be null until a state
// query asserts it.
Input::Input(Engine* core, Emitter& emitter, loom::systems::input::Input* device)
    : core(core), emitter_(&emitter), device_(device) {}

// Every handler checks stopped first, so platform calls after this raise nothing.
void Input::destroy() {
    destroyed_ = true;
    core = nullptr;
    emitter_ = nullptr;
    device_ = nullptr;
}

// The emitter gets the event first, then the game's matching hook, which is skipped when there is
// no core or no game.
template <class Record, class Hook>
void Input::raise(int32_t event, const Record& record, Hook hook) {
    emitter_->emit(event, &record);
    if (auto* hooks = game()) (hooks->*hook)(record);
}

// State queries fail the assertion once destroy has dropped the device, or when none was given.
const loom::systems::input::Input& Input::device() const {
    DebugError::assert_not_null(device_, "core.app.input");
    return *device_;
}

// Presence, not the stored value, counts: named() stores false in the pressed and released maps,
// and the entry still answers true here.
bool Input::inputpressed(const std::string& name) const {
    return named_input_pressed.contains(name);
}
bool Input::inputreleased(const std::string& name) const {
    return named_input_released.contains(name);
}
bool Input::inputdown(const std::string& name) const {
    return named_input_down.contains(name);
}

bool Input::keypressed(int32_t keycode) const {
    return device().keypressed(keycode);
}
bool Input::keyreleased(int32_t keycode) const {
    return device().keyreleased(keycode);
}
bool Input::keydown(int32_t keycode) const {
    return device().keydown(keycode);
}
bool Input::scanpressed(int32_t scancode) const {
    return device().scanpressed(scancode);
}
bool Input::scanreleased(int32_t scancode) const {
    return device().scanreleased(scancode);
}
bool Input::scandown(int32_t scancode) const {
    return device().scandown(scancode);
}
bool Input::mousepressed(int32_t button) const {
    return device().mousepressed(button);
}
bool Input::mousereleased(int32_t button) const {
    return device().mousereleased(button);
}
bool Input::mousedown(int32_t button) const {
    return device().mousedown(button);
}
bool Input::gamepadpressed(int32_t gamepad, int32_t button) const {
    return device().gamepadpressed(gamepad, button);
}
bool Input::gamepadreleased(int32_t gamepad, int32_t button) const {
    return device().gamepadreleased(gamepad, button);
}
bool Input::gamepaddown(int32_t gamepad, int32_t button) const {
    return device().gamepaddown(gamepad, button);
}
double Input::gamepadaxis(int32_t gamepad, int32_t axis) const {
    return device().gamepadaxis(gamepad, axis);
}

// Binding again under the same name and code changes nothing; one name may hold many codes, and
// one code many names.
void Input::bind_key(const std::string& name, int32_t keycode) {
    key_bindings[name][keycode] = true;
}

void Input::bind_mouse(const std::string& name, int32_t button) {
    mouse_bindings[name][button] = true;
}

// A none pad accepts that button on every gamepad; a pad number accepts it only there, and binding
// again replaces the pad.
void Input::bind_gamepad(const std::string& name, int32_t button, std::optional<int32_t> gamepad) {
    gamepad_bindings[name][button] = gamepad;
}

// Checked at the top of every handler, the named inputdown and inputup ones included.
bool Input::stopped() const {
    return destroyed_ || (core && core->shutting_down);
}

Game* Input::game() const {
    return core ? core->game : nullptr;
}

// Clears the bindings together with the named states, so no name stays down after its binding is
// gone.
void Input::init() {
    key_bindings.clear();
    mouse_bindings.clear();
    gamepad_bindings.clear();
    named_input_down.clear();
    named_input_pressed.clear();
    named_input_released.clear();
}

// The down map is left alone here: only up events clear a name from it.
void Input::process() {
    loom::systems::input::latch(named_input_pressed);
    loom::systems::input::latch(named_input_released);
}

// Named bindings are checked before the raw event, so inputdown reaches listeners ahead of
// mousedown for the same press.
void Input::onmousedown(int32_t x, int32_t y, int32_t button, double timestamp, int32_t window_id) {
    if (stopped()) return;
    mouse_event.set_press(x, y, button, InteractState::down, timestamp, window_id);
    check_named_mouse(mouse_event, true);
    raise(EngineEvent::mousedown, mouse_event, &Game::onmousedown);
}

void Input::onmouseup(int32_t x, int32_t y, int32_t button, double timestamp, int32_t window_id) {
    if (stopped()) return;
    mouse_event.set_press(x, y, button, InteractState::up, timestamp, window_id);
    check_named_mouse(mouse_event, false);
    raise(EngineEvent::mouseup, mouse_event, &Game::onmouseup);
}

void Input::onmousemove(int32_t x, int32_t y, int32_t xrel, int32_t yrel, double timestamp,
                        int32_t window_id) {
    if (stopped()) return;
    mouse_event.set_move(x, y, xrel, yrel, timestamp, window_id);
    raise(EngineEvent::mousemove, mouse_event, &Game::onmousemove);
}

void Input::onmousewheel(double x, double y, double timestamp, int32_t window_id) {
    if (stopped()) return;
    mouse_event.set_wheel(x, y, timestamp, window_id);
    check_named_mouse(mouse_event, false);
    raise(EngineEvent::mousewheel, mouse_event, &Game::onmousewheel);
}

// The mod state is moved into the reused key record, replacing the previous event's.
void Input::onkeydown(int32_t keycode, int32_t scancode, bool repeat,
                      std::shared_ptr<loom::types::ModState> mod, double timestamp,
                      int32_t window_id) {
    if (stopped()) return;
    key_event.set(keycode, scancode, repeat, std::move(mod), InteractState::down, timestamp,
                  window_id);
    check_named_keys(key_event, true);
    raise(EngineEvent::keydown, key_event, &Game::onkeydown);
}

void Input::onkeyup(int32_t keycode, int32_t scancode, bool repeat,
                    std::shared_ptr<loom::types::ModState> mod, double timestamp,
                    int32_t window_id) {
    if (stopped()) return;
    key_event.set(keycode, scancode, repeat, std::move(mod), InteractState::up, timestamp,
                  window_id);
    check_named_keys(key_event, false);
    raise(EngineEvent::keyup, key_event, &Game::onkeyup);
}

// Only edit and input text events are raised; any other platform type returns without touching
// text_event.
void Input::ontextinput(const std::string& text, int32_t start, int32_t length,
                        loom::types::TextEventType type, double timestamp, int32_t window_id) {
    if (stopped()) return;
    TextEventType kind;
    switch (type) {
        case loom::types::TextEventType::te_edit:
            kind = TextEventType::edit;
            break;
        case loom::types::TextEventType::te_input:
            kind = TextEventType::input;
            break;
        default:
            return;
    }
    text_event.set(text, start, length, kind, timestamp, window_id);
    raise(EngineEvent::textinput, text_event, &Game::ontextinput);
}

void Input::ontouchdown(double x, double y, double dx, double dy, int32_t touch_id,
                        double timestamp) {
    if (stopped()) return;
    touch_event.set(x, y, dx, dy, touch_id, InteractState::down, timestamp);
    raise(EngineEvent::touchdown, touch_event, &Game::ontouchdown);
}

void Input::ontouchup(double x, double y, double dx, double dy, int32_t touch_id,
                      double timestamp) {
    if (stopped()) return;
    touch_event.set(x, y, dx, dy, touch_id, InteractState::up, timestamp);
    raise(EngineEvent::touchup, touch_event, &Game::ontouchup);
}

void Input::ontouchmove(double x, double y, double dx, double dy, int32_t touch_id,
                        double timestamp) {
    if (stopped()) return;
    touch_event.set(x, y, dx, dy, touch_id, InteractState::move, timestamp);
    raise(EngineEvent::touchmove, touch_event, &Game::ontouchmove);
}

// Axis motion never touches named inputs: only gamepad buttons can be bound.
void Input::ongamepadaxis(int32_t gamepad, int32_t axis, double value, double timestamp) {
    if (stopped()) return;
    gamepad_event.set_axis(gamepad, axis, value, timestamp);
    raise(EngineEvent::gamepadaxis, gamepad_event, &Game::ongamepadaxis);
}

void Input::ongamepaddown(int32_t gamepad, int32_t button, double value, double timestamp) {
    if (stopped()) return;
    gamepad_event.set_button(gamepad, button, value, InteractState::down, timestamp);
    check_named_gamepad_buttons(gamepad_event, true);
    raise(EngineEvent::gamepaddown, gamepad_event, &Game::ongamepaddown);
}

void Input::ongamepadup(int32_t gamepad, int32_t button, double value, double timestamp) {
    if (stopped()) return;
    gamepad_event.set_button(gamepad, button, value, InteractState::up, timestamp);
    check_named_gamepad_buttons(gamepad_event, false);
    raise(EngineEvent::gamepadup, gamepad_event, &Game::ongamepadup);
}

// Unlike text input, an unrecognised device type is still raised, as GamepadEventType::unknown.
void Input::ongamepaddevice(int32_t gamepad, const std::string& id,
                            loom::types::GamepadDeviceEventType type, double timestamp) {
    if (stopped()) return;
    using Device = loom::types::GamepadDeviceEventType;
    GamepadEventType kind = GamepadEventType::unknown;
    switch (type) {
        case Device::ge_device_added:
            kind = GamepadEventType::device_added;
            break;
        case Device::ge_device_removed:
            kind = GamepadEventType::device_removed;
            break;
        case Device::ge_device_remapped:
            kind = GamepadEventType::device_remapped;
            break;
        default:
            break;
    }
    gamepad_event.set_device(gamepad, id, kind, timestamp);
    raise(EngineEvent::gamepaddevice, gamepad_event, &Game::ongamepaddevice);
}

// Raised from named() for each bound name; the named maps are already updated when listeners run.
void Input::oninputdown(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                        const TouchEvent* touch, const GamepadEvent* gamepad) {
    if (stopped()) return;
    input_event_for(name, InteractState::down, key, mouse, touch, gamepad);
    raise(EngineEvent::inputdown, input_event, &Game::oninputdown);
}

void Input::oninputup(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                      const TouchEvent* touch, const GamepadEvent* gamepad) {
    if (stopped()) return;
    input_event_for(name, InteractState::up, key, mouse, touch, gamepad);
    raise(EngineEvent::inputup, input_event, &Game::oninputup);
}

// The first non-null source wins, checked as key, mouse, touch, gamepad; with none the record is
// set as unknown. named() never passes a touch, so touches raise no named input.
void Input::input_event_for(const std::string& name, InteractState state, const KeyEvent* key,
                            const MouseEvent* mouse, const TouchEvent* touch,
                            const GamepadEvent* gamepad) {
    if (key) {
        input_event.set_key(name, state, key);
    } else if (mouse) {
        input_event.set_mouse(name, state, mouse);
    } else if (touch) {
        input_event.set_touch(name, state, touch);
    } else if (gamepad) {
        input_event.set_gamepad(name, state, gamepad);
    } else {
        input_event.set_unknown(name, state);
    }
}

// A held key's repeated downs are skipped, so a named input is pressed once per physical press;
// repeated ups still go through.
void Input::check_named_keys(const KeyEvent& event, bool down) {
    if (down && event.repeat) return;
    named(key_bindings, event.keycode, any_binding, down, &event, nullptr, nullptr);
}

void Input::check_named_mouse(const MouseEvent& event, bool down) {
    named(mouse_bindings, event.button, any_binding, down, nullptr, &event, nullptr);
}

// Example: with "jump" bound to button 0 on pad 1, button 0 on pad 2 finds the code but fails the
// pad test, so "jump" stays as it was.
void Input::check_named_gamepad_buttons(const GamepadEvent& event, bool down) {
    auto on_this_pad = [pad = event.gamepad](const std::optional<int32_t>& bound) {
        return !bound || *bound == pad;
    };
    named(gamepad_bindings, event.button, on_this_pad, down, nullptr, nullptr, &event);
}

// Worked through: key 32 bound under "jump", pressed without repeat, sets pressed["jump"] = false
// and down["jump"] = true, then raises inputdown for "jump" with the key record; on release the
// name leaves the down map and released["jump"] = false.
template <class Bindings, class Accept>
void Input::named(const Bindings& bindings, int32_t code, Accept accept, bool down,
                  const KeyEvent* key, const MouseEvent* mouse, const GamepadEvent* gamepad) {
    for (const std::string& name : bound_names(bindings, code, accept)) {
        // The callbacks of an earlier name may have dropped this binding (`init`, or the entry
        // erased): then the name is left alone, as if the binding had gone before the event.
        auto codes = bindings.find(name);
        if (codes == bindings.end() || !accepts(codes->second, code, accept)) continue;
        if (down) {
            named_input_pressed[name] = false;
            named_input_down[name] = true;
            // oninputdown checks stopped itself, so once a callback stops the input, later names
            // still update the maps but raise nothing.
            oninputdown(name, key, mouse, nullptr, gamepad);
        } else {
            named_input_released[name] = false;
            // An up marks the name released even when it was never down.
            named_input_down.erase(name);
            oninputup(name, key, mouse, nullptr, gamepad);
        }
    }
}

}  // namespace kiln
