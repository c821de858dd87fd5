#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextError.h"
#include "platform/types/Json.h"

namespace kiln::tween {

// Something whose values a tween reads and writes by name: a record (which holds its names
// itself) or an engine object (a colour, the camera's view, an entity), which answers through
// its properties and fields.
class NamedValues {
public:
    virtual ~NamedValues() = default;

    // Whether the name is held as a plain value: only records hold their names; an engine
    // object answers false for every name.
    virtual bool has(std::string_view /*name*/) const { return false; }

    // The value under `name`, or null for a name the class does not define.
    virtual loom::types::Json get_property(std::string_view name) const = 0;

    // Writes through the property's setter where the class has one. A name the class does not
    // define fails with "Invalid field:" and the name.
    virtual void set_property(std::string_view name, const loom::types::Json& value) = 0;

    // The names a properties value of this kind lists, in order: a record's keys, an engine
    // object's fields.
    virtual std::vector<std::string> names() const { return {}; }

    // True once the owner has destroyed the object: a tween on it then ends without writing.
    virtual bool gone() const { return false; }

protected:
    // The failure of a write to a name the class does not define.
    [[noreturn]] static void invalid_field(std::string_view name) {
        throw loom::TextError("Invalid field:" + std::string(name));
    }
};

// What a tween animates, held by identity.
using Target = std::shared_ptr<NamedValues>;

}  // namespace kiln::tween
