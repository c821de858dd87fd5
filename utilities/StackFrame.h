#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kiln::utils {

// One frame of a call stack. Only a source position whose inner frame is a
// method (a file and a class are both known) is printed in a stack trace.
struct StackFrame {
    // Set for a source-position frame.
    std::optional<std::string> file = std::nullopt;
    int32_t line = 0;
    // Set when the inner frame is a method frame.
    std::optional<std::string> class_name = std::nullopt;
    std::string method = "";
};

}  // namespace kiln::utils
