#pragma once

#include <string_view>

#include "platform/types/Json.h"

namespace kiln::tween {

// An engine object whose values a tween reads and writes by name.
class NamedValues {
public:
    virtual ~NamedValues() = default;

    // The value under `name`, or null for a name the class does not define.
    virtual loom::types::Json get_property(std::string_view name) const = 0;

    // Writes through the property's setter where the class has one. A name the
    // class does not define fails with "Invalid field:" and the name.
    virtual void set_property(std::string_view name, const loom::types::Json& value) = 0;
};

}  // namespace kiln::tween
