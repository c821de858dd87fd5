/*
 * Names each InputEventType value for printing; the qualified form puts the kind's name in front.
 */
#include "engine/InputEventType.h"

#include <array>
#include <string_view>

#include "platform/text/EnumText.h"

namespace kiln {

namespace {
// In value order 0 to 4: key (3) is the fourth entry, "key".
constexpr std::array<std::string_view, 5> texts{"unknown", "mouse", "touch", "key", "gamepad"};
}  // namespace

std::string to_string(InputEventType value) {
    return loom::text::enum_text(value, 0, texts);
}

std::string qualified_text(InputEventType value) {
    return "InputEventType." + to_string(value);
}

}  // namespace kiln
