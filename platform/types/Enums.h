#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The platform's event kinds, states and formats. A variable of any of these
// may hold a value that no constant names; `to_string` then gives its decimal
// number.
namespace loom::types {

enum class InputEventType : int32_t {
    ie_unknown = 0,
    ie_key = 1,
    ie_text = 2,
    ie_mouse = 3,
    ie_touch = 4,
    ie_gamepad = 5,
    ie_joystick = 6,
};

// The platform's window event numbers 1 to 14 map onto the same values.
enum class WindowEventType : int32_t {
    we_unknown = 0,
    we_shown = 1,
    we_hidden = 2,
    we_exposed = 3,
    we_moved = 4,
    we_resized = 5,
    we_size_changed = 6,
    we_minimized = 7,
    we_maximized = 8,
    we_restored = 9,
    we_enter = 10,
    we_leave = 11,
    we_focus_gained = 12,
    we_focus_lost = 13,
    we_close = 14,
};

enum class SystemEventType : int32_t {
    se_unknown = 0,
    se_init = 1,
    se_ready = 2,
    se_tick = 3,
    se_freeze = 4,
    se_unfreeze = 5,
    se_suspend = 6,  // has no text of its own: prints "6"
    se_shutdown = 7,
    se_window = 8,
    se_input = 9,
    se_quit = 10,
    se_app_terminating = 11,
    se_app_lowmemory = 12,
    se_app_willenterbackground = 13,
    se_app_didenterbackground = 14,
    se_app_willenterforeground = 15,
    se_app_didenterforeground = 16,
};

enum class KeyEventType : int32_t { ke_unknown = 0, ke_down = 1, ke_up = 2 };

enum class TextEventType : int32_t { te_unknown = 0, te_edit = 1, te_input = 2 };

enum class MouseEventType : int32_t {
    me_unknown = 0,
    me_move = 1,
    me_down = 2,
    me_up = 3,
    me_wheel = 4
};

enum class TouchEventType : int32_t { te_unknown = 0, te_move = 1, te_down = 2, te_up = 3 };

enum class GamepadEventType : int32_t {
    ge_unknown = 0,
    ge_axis = 1,
    ge_down = 2,
    ge_up = 3,
    ge_device = 4
};

enum class GamepadDeviceEventType : int32_t {
    ge_unknown = 0,
    ge_device_added = 1,
    ge_device_removed = 2,
    ge_device_remapped = 3,
};

enum class OpenGLProfile : int32_t { compatibility = 0, core = 1, gles = 2 };

enum class AudioState : int32_t { as_invalid = -1, as_paused = 0, as_playing = 1, as_stopped = 2 };

enum class AudioEvent : int32_t { ae_end = 0, ae_destroyed = 1, ae_destroyed_source = 2 };

enum class AudioFormatType : int32_t {
    af_unknown = 0,
    af_custom = 1,
    af_ogg = 2,
    af_wav = 3,
    af_pcm = 4
};

enum class AssetType : int32_t {
    at_unknown = 0,
    at_bytes = 1,
    at_text = 2,
    at_json = 3,
    at_image = 4,
    at_audio = 5,
};

std::string to_string(InputEventType value);
std::string to_string(WindowEventType value);
std::string to_string(SystemEventType value);
std::string to_string(KeyEventType value);
std::string to_string(TextEventType value);
std::string to_string(MouseEventType value);
std::string to_string(TouchEventType value);
std::string to_string(GamepadEventType value);
std::string to_string(GamepadDeviceEventType value);
std::string to_string(OpenGLProfile value);
std::string to_string(AudioState value);
std::string to_string(AudioEvent value);
std::string to_string(AudioFormatType value);
// Sound data may carry no format at all: an absent one prints "null".
std::string to_string(std::optional<AudioFormatType> value);
std::string to_string(AssetType value);

}  // namespace loom::types
