#pragma once

#include <cstdint>
#include <string>

// A code point as a value. Only `create` validates; arithmetic does not.
namespace kiln::utils::unitext::CodePoint {

std::string cons(int32_t code_point, const std::string& text);
std::string snoc(const std::string& text, int32_t code_point);
int32_t addInt(int32_t code_point, int32_t value);
int32_t sub(int32_t a, int32_t b);
int32_t subInt(int32_t code_point, int32_t value);
// The value itself when it is a Unicode scalar value; throws InvalidCodePoint otherwise.
int32_t create(int32_t value);
std::string toString(int32_t code_point);
int32_t toInt(int32_t code_point);

}  // namespace kiln::utils::unitext::CodePoint
