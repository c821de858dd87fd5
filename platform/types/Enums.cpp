/*
 * Names each platform enumeration's constants through one table per type passed to enum_text. Each
 * table lists names in value order from the type's first value, so entry k names value first + k;
 * an empty entry or a value past either end prints as its decimal number.
 */
#include "platform/types/Enums.h"

#include <array>
#include <string_view>

#include "platform/text/EnumText.h"

namespace loom::types {

namespace {

using loom::text::enum_text;

// InputEventType runs from 0 to 6 without gaps, so the index equals the value.
constexpr std::array<std::string_view, 7> input_event_texts{
    "ie_unknown", "ie_key", "ie_text", "ie_mouse", "ie_touch", "ie_gamepad", "ie_joystick"};

// Fifteen entries cover values 0 to 14.
constexpr std::array<std::string_view, 15> window_event_texts{
    "we_unknown", "we_shown",        "we_hidden",       "we_exposed",    "we_moved",
    "we_resized", "we_size_changed", "we_minimized",    "we_maximized",  "we_restored",
    "we_enter",   "we_leave",        "we_focus_gained", "we_focus_lost", "we_close"};

// se_suspend has no text of its own.
constexpr std::array<std::string_view, 17> system_event_texts{"se_unknown",
                                                              "se_init",
                                                              "se_ready",
                                                              "se_tick",
                                                              "se_freeze",
                                                              "se_unfreeze",
                                                              "",
                                                              "se_shutdown",
                                                              "se_window",
                                                              "se_input",
                                                              "se_quit",
                                                              "se_app_terminating",
                                                              "se_app_lowmemory",
                                                              "se_app_willenterbackground",
                                                              "se_app_didenterbackground",
                                                              "se_app_willenterforeground",
                                                              "se_app_didenterforeground"};

// Tables from here to the end follow their enums' order from value 0, except the AudioState table.
constexpr std::array<std::string_view, 3> key_event_texts{"ke_unknown", "ke_down", "ke_up"};
constexpr std::array<std::string_view, 3> text_event_texts{"te_unknown", "te_edit", "te_input"};
constexpr std::array<std::string_view, 5> mouse_event_texts{"me_unknown", "me_move", "me_down",
                                                            "me_up", "me_wheel"};
// TouchEventType's constants use the same te_ prefix as TextEventType's, so their names overlap.
constexpr std::array<std::string_view, 4> touch_event_texts{"te_unknown", "te_move", "te_down",
                                                            "te_up"};
constexpr std::array<std::string_view, 5> gamepad_event_texts{"ge_unknown", "ge_axis", "ge_down",
                                                              "ge_up", "ge_device"};
constexpr std::array<std::string_view, 4> gamepad_device_event_texts{
    "ge_unknown", "ge_device_added", "ge_device_removed", "ge_device_remapped"};
// OpenGLProfile's constants carry no prefix, and the table matches them.
constexpr std::array<std::string_view, 3> opengl_profile_texts{"compatibility", "core", "gles"};
// AudioState starts at -1, so the first entry names as_invalid.
constexpr std::array<std::string_view, 4> audio_state_texts{"as_invalid", "as_paused", "as_playing",
                                                            "as_stopped"};
constexpr std::array<std::string_view, 3> audio_event_texts{"ae_end", "ae_destroyed",
                                                            "ae_destroyed_source"};
constexpr std::array<std::string_view, 5> audio_format_texts{"af_unknown", "af_custom", "af_ogg",
                                                             "af_wav", "af_pcm"};
constexpr std::array<std::string_view, 6> asset_texts{"at_unknown", "at_bytes", "at_text",
                                                      "at_json",    "at_image", "at_audio"};

}  // namespace

std::string to_string(InputEventType value) {
    return enum_text(value, 0, input_event_texts);
}
std::string to_string(WindowEventType value) {
    return enum_text(value, 0, window_event_texts);
}
std::string to_string(SystemEventType value) {
    // se_suspend (6) lands on the empty entry and prints "6".
    return enum_text(value, 0, system_event_texts);
}
std::string to_string(KeyEventType value) {
    return enum_text(value, 0, key_event_texts);
}
std::string to_string(TextEventType value) {
    return enum_text(value, 0, text_event_texts);
}
std::string to_string(MouseEventType value) {
    return enum_text(value, 0, mouse_event_texts);
}
std::string to_string(TouchEventType value) {
    return enum_text(value, 0, touch_event_texts);
}
std::string to_string(GamepadEventType value) {
    return enum_text(value, 0, gamepad_event_texts);
}
std::string to_string(GamepadDeviceEventType value) {
    return enum_text(value, 0, gamepad_device_event_texts);
}
std::string to_string(OpenGLProfile value) {
    return enum_text(value, 0, opengl_profile_texts);
}
std::string to_string(AudioState value) {
    // With first -1 the index is the value plus 1: as_playing (1) reads entry 2, while -2 gives
    // index -1 and prints "-2".
    return enum_text(value, -1, audio_state_texts);
}
std::string to_string(AudioEvent value) {
    return enum_text(value, 0, audio_event_texts);
}
std::string to_string(AudioFormatType value) {
    return enum_text(value, 0, audio_format_texts);
}
std::string to_string(std::optional<AudioFormatType> value) {
    // An absent format prints "null"; a present one uses the table.
    return value ? to_string(*value) : "null";
}
std::string to_string(AssetType value) {
    return enum_text(value, 0, asset_texts);
}

}  // namespace loom::types
