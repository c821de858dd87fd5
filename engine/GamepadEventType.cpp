/*
 * Gives each GamepadEventType its text name, alone or after the kind's name.
 */
#include "engine/GamepadEventType.h"

#include <array>
#include <string_view>

#include "platform/text/EnumText.h"

namespace kiln {

namespace {
// In the order of the enum's values, unknown (0) to device_remapped (5).
constexpr std::array<std::string_view, 6> texts{
    "unknown", "axis", "button", "device_added", "device_removed", "device_remapped"};
}  // namespace

std::string to_string(GamepadEventType value) {
    return loom::text::enum_text(value, 0, texts);
}

std::string qualified_text(GamepadEventType value) {
    return "GamepadEventType." + to_string(value);
}

}  // namespace kiln
