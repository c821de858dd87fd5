#pragma once

#include "utilities/unitext/Utf8.h"

// A thin text value: the byte-level operations of a UTF-8 text, unchanged.
namespace kiln::utils::unitext::StringU8 {

using Utf8::codeUnitAt;
using Utf8::create;
using Utf8::fromBytes;
using Utf8::fromString;
using Utf8::get_length;
using Utf8::substr;
using Utf8::toBytes;
using Utf8::toString;

inline std::string ofBytes(const Utf8::Bytes& bytes) {
    return Utf8::fromBytes(bytes);
}

}  // namespace kiln::utils::unitext::StringU8
