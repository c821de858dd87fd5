#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace loom::text {

// The text of an enumeration value in a table whose first entry has the value
// `first`; an empty entry or a value outside the table prints as its decimal
// number.
template <class E, std::size_t N>
std::string enum_text(E value, int32_t first, const std::array<std::string_view, N>& texts) {
    const auto number = static_cast<int32_t>(value);
    const int64_t index = int64_t{number} - first;
    if (index >= 0 && index < static_cast<int64_t>(N) && !texts[index].empty()) {
        return std::string(texts[index]);
    }
    return std::to_string(number);
}

}  // namespace loom::text
