#pragma once

#include <cstdint>
#include <string>

namespace kiln {

// Whether a text event edits a composition or enters text.
enum class TextEventType : int32_t { unknown = 0, edit = 1, input = 2 };

// The value's name ("input"); a value without a name prints as its number.
std::string to_string(TextEventType value);
// The name after the kind's ("TextEventType.input").
std::string qualified_text(TextEventType value);

}  // namespace kiln
