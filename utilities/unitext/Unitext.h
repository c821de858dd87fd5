#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "utilities/unitext/CodePointIter.h"
#include "utilities/unitext/Utf8.h"

namespace kiln::utils::unitext {

// Text operations by code-point index: counting, indexing, searching,
// cutting and splitting.
class Unitext {
public:
    static int32_t uLength(const std::string& s);
    static std::string uCharAt(const std::string& s, int32_t index);
    static int32_t uCharCodeAt(const std::string& s, int32_t index);
    // Decodes the whole text, each ill-formed stretch as one U+FFFD; 0 for an index outside it.
    static int32_t uCodePointAt(const std::string& s, int32_t index);
    static int32_t uIndexOf(const std::string& s, const std::string& value,
                            std::optional<int32_t> startIndex = std::nullopt);
    static int32_t uLastIndexOf(const std::string& s, const std::string& value,
                                std::optional<int32_t> startIndex = std::nullopt);
    // An empty delimiter splits into single code points.
    static std::vector<std::string> uSplit(const std::string& s, const std::string& delimiter = "");
    static std::string uSubstr(const std::string& s, int32_t startIndex,
                               std::optional<int32_t> length = std::nullopt);
    static std::string uSubstring(const std::string& s, int32_t startIndex,
                                  std::optional<int32_t> endIndex = std::nullopt);
    static CodePointIter uIterator(const std::string& s);
    // -1, 0 or 1 by code points; throws on an ill-formed text.
    static int32_t uCompare(const std::string& a, const std::string& b);

    template <class Iterable>
    static std::string uToString(const Iterable& code_points) {
        return Utf8::fromCodePoints(code_points);
    }
};

}  // namespace kiln::utils::unitext
