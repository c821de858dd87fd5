#pragma once

#include <string>
#include <string_view>

namespace loom::text {

// Standard Base64 of the bytes, padded with "=" to a multiple of four.
std::string base64_encode(std::string_view bytes);

// The bytes a Base64 text stands for. Every "=" at the end is dropped, then
// each character gives six bits and bits short of a whole byte are dropped.
// Any other character outside the alphabet (a line break, an inner "=")
// throws TextError "Invalid Base64 char <c> at position <n>".
std::string base64_decode(std::string_view text);

}  // namespace loom::text
