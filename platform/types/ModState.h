#pragma once

#include <string>

namespace loom::types {

// The keyboard modifiers at the time of a key event. The input system owns one
// instance and the event translation sets every flag; the record derives
// nothing itself.
struct ModState {
    bool none = false;  // no modifier is active
    bool lshift = false;
    bool rshift = false;
    bool lctrl = false;
    bool rctrl = false;
    bool lalt = false;
    bool ralt = false;
    bool lmeta = false;
    bool rmeta = false;
    bool num = false;
    bool caps = false;
    bool mode = false;
    bool ctrl = false;  // either side
    bool shift = false;
    bool alt = false;
    bool meta = false;

    // Only the set flags, or only `none` when that is set.
    std::string to_string() const;
};

}  // namespace loom::types
