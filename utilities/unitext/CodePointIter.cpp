/*
 * Steps through a string one code point at a time: next decodes at the current index and advances
 * by that code point's encoded width, while hasNext compares the index with endIndex.
 */
#include "utilities/unitext/CodePointIter.h"

#include <utility>

#include "utilities/unitext/Utf8.h"

namespace kiln::utils::unitext {

CodePointIter::CodePointIter(std::string string)
    : string(std::move(string)), endIndex(Utf8::get_length(this->string)) {}

bool CodePointIter::hasNext() const {
    return index < endIndex;
}

int32_t CodePointIter::next() {
    i = index;
    index += Utf8::codePointWidthAt(string, index);
    return Utf8::codePointAt(string, i);
}

}  // namespace kiln::utils::unitext
