#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kiln::utils {

// A source position as the utilities print it; every field may be missing.
struct PosInfos {
    std::optional<std::string> fileName = std::nullopt;
    std::optional<int32_t> lineNumber = std::nullopt;
    std::optional<std::string> className = std::nullopt;
    std::optional<std::string> methodName = std::nullopt;
};

}  // namespace kiln::utils
