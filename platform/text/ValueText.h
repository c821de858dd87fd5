#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace loom::text {

// Text keys to texts; a key may hold no value.
using TextMap = std::map<std::string, std::optional<std::string>>;

// One value of the value text: none, a text, or a map of texts.
using TextValue = std::variant<std::monostate, std::string, TextMap>;

// The value text of a map: "b", each key and value, "h". A text is written
// "y<length>:<escaped>" the first time and "R<index>" after that (texts are
// numbered by first occurrence, keys and values alike); no value is "n".
std::string write_value_text(const TextMap& map);

// The one value at the start of `text`; what follows it is not read. Throws
// TextError "Invalid string length", "Invalid string reference" or
// "Invalid char <c> at position <n>" (no character at the end of the text).
// A map holds texts only: a map inside a map is an invalid char.
TextValue read_value_text(std::string_view text);

}  // namespace loom::text
