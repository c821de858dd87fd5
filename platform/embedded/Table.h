#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace loom::embedded {

// One blob as the build wrote it.
struct Entry {
    const char* name;
    const uint8_t* bytes;
    size_t size;
};

// Every blob, in the order the build listed them. Defined in the generated source.
std::span<const Entry> table();

}  // namespace loom::embedded
