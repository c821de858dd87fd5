#pragma once

#include <cstdint>
#include <string>

namespace kiln::utils::unitext {

// Walks the code points of a whole text; `next` decodes strictly and throws
// InvalidCodeUnitSequence on an ill-formed sequence.
class CodePointIter {
public:
    explicit CodePointIter(std::string string);

    bool hasNext() const;
    int32_t next();

    std::string string;
    int32_t index = 0;
    int32_t endIndex;
    int32_t i = 0;
};

}  // namespace kiln::utils::unitext
