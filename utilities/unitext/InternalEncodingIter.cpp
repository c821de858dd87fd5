/*
 * Yields code-point offsets by stepping lead-byte widths without decoding, keeping the last one in
 * i; a truncated final sequence may carry index past endIndex, which still ends the walk.
 */
#include "utilities/unitext/InternalEncodingIter.h"

#include <utility>

#include "utilities/unitext/Utf8.h"

namespace kiln::utils::unitext {

InternalEncodingIter::InternalEncodingIter(std::string string, int32_t index, int32_t endIndex)
    : string(std::move(string)), index(index), endIndex(endIndex) {}

bool InternalEncodingIter::hasNext() const {
    return index < endIndex;
}

int32_t InternalEncodingIter::next() {
    i = index;
    index += Utf8::codePointWidthAt(string, index);
    return i;
}

}  // namespace kiln::utils::unitext
