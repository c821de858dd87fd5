#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace loom::types {

// The one dynamic value type, used only where data is open: the user
// configuration, JSON assets, values carried by error values.
using Json = nlohmann::json;

// A parsed document as promises carry it: copying the pointer never copies
// the document, however large. Its one reader takes the value over (moves it
// out); nothing else holds on to it.
using JsonPtr = std::shared_ptr<Json>;

// How deeply arrays and objects may nest in a document that is read; deeper
// input would exhaust the stack of whatever walks the value afterwards.
constexpr size_t json_max_depth = 512;

// A document that nests deeper than `json_max_depth`.
class JsonTooDeep : public std::runtime_error {
public:
    JsonTooDeep();
};

// The first JSON value of the text; what follows it is not read. Syntax errors
// and numbers out of range throw the reader's Json::exception, nesting past
// `json_max_depth` throws JsonTooDeep. Reads the bytes in place.
Json read_json_value(std::string_view text);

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
