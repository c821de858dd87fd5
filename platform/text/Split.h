#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace loom::text {

// The pieces between every `separator`: n separators give n + 1 pieces, so two separators in
// a row give an empty piece, and the empty text gives one empty piece.
std::vector<std::string> split(std::string_view text, char separator);

}  // namespace loom::text
