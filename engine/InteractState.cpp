/*
 * Names each InteractState value for printing; the qualified form puts the kind's name in front.
 */
#include "engine/InteractState.h"

#include <array>
#include <string_view>

#include "platform/text/EnumText.h"

namespace kiln {

namespace {
// In value order 0 to 6: wheel (5) is the sixth entry, "wheel".
constexpr std::array<std::string_view, 7> texts{"unknown", "none",  "down", "up",
                                                "move",    "wheel", "axis"};
}  // namespace

std::string to_string(InteractState value) {
    return loom::text::enum_text(value, 0, texts);
}

std::string qualified_text(InteractState value) {
    return "InteractState." + to_string(value);
}

}  // namespace kiln
