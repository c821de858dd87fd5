#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace loom::types {

// The one dynamic value type, used only where data is open: the user
// configuration, JSON assets, values carried by error values.
using Json = nlohmann::json;

// The text form of a dynamic value: a text stands as it is, a number in the
// "%.15g" form, null as "null", anything else as compact JSON.
std::string json_text(const Json& value);

// Options whose flags tell boolean true apart from other values: present and the boolean true.
inline bool is_true(const std::optional<Json>& value) {
    return value && value->is_boolean() && value->get<bool>();
}

// Present with any value other than the boolean false.
inline bool present_not_false(const std::optional<Json>& value) {
    return value && !(value->is_boolean() && !value->get<bool>());
}

}  // namespace loom::types
