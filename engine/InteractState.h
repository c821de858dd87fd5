#pragma once

#include <cstdint>
#include <string>

namespace kiln {

// The state of an input event: pressed, released, moved, turned.
enum class InteractState : int32_t {
    unknown = 0,
    none = 1,
    down = 2,
    up = 3,
    move = 4,
    wheel = 5,
    axis = 6
};

// The value's name ("down"); a value without a name prints as its number.
std::string to_string(InteractState value);
// The name after the kind's ("InteractState.down").
std::string qualified_text(InteractState value);

}  // namespace kiln
