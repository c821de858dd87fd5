/*
 * Prints text event kinds by name, from a table indexed by each kind's value.
 */
#include "engine/TextEventType.h"

#include <array>
#include <string_view>

#include "platform/text/EnumText.h"

namespace kiln {

namespace {
// The order must match the enum's values: unknown, edit, input.
constexpr std::array<std::string_view, 3> texts{"unknown", "edit", "input"};
}  // namespace

std::string to_string(TextEventType value) {
    return loom::text::enum_text(value, 0, texts);
}

std::string qualified_text(TextEventType value) {
    return "TextEventType." + to_string(value);
}

}  // namespace kiln
