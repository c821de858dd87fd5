#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace loom::types {

// The one dynamic value type, used only where data is open: the user
// configuration, JSON assets, values carried by error values.
using Json = nlohmann::json;

// The text form of a dynamic value: a text stands as it is, a number in the
// "%.15g" form, null as "null", anything else as compact JSON.
std::string json_text(const Json& value);

}  // namespace loom::types
