#pragma once

#include <cstdint>
#include <string>

namespace kiln::utils::unitext {

// Walks the byte offsets of the code points between `index` and `endIndex`.
class InternalEncodingIter {
public:
    InternalEncodingIter(std::string string, int32_t index, int32_t endIndex);

    bool hasNext() const;
    // The offset of the next code point; steps by its lead byte's width.
    int32_t next();

    std::string string;
    int32_t index;
    int32_t endIndex;
    int32_t i = 0;
};

}  // namespace kiln::utils::unitext
