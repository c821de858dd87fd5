#include "platform/types/ModState.h"

#include <utility>

namespace loom::types {

std::string ModState::to_string() const {
    // This form differs from the other records in its blanks, so it is not
    // built with text::Record.
    if (none) return "{ \"ModState\":true , \"none\":true }";
    const std::pair<const char*, bool> flags[] = {
        {"lshift", lshift}, {"rshift", rshift}, {"lctrl", lctrl}, {"rctrl", rctrl}, {"lalt", lalt},
        {"ralt", ralt},     {"lmeta", lmeta},   {"rmeta", rmeta}, {"num", num},     {"caps", caps},
        {"mode", mode},     {"ctrl", ctrl},     {"shift", shift}, {"alt", alt},     {"meta", meta}};
    std::string out = "{ \"ModState\":true ";
    for (const auto& [name, set] : flags) {
        if (!set) continue;
        out += ", \"";
        out += name;
        out += "\":true";
    }
    return out + "}";
}

}  // namespace loom::types
