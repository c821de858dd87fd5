/*
 * Looks up blobs compiled into the program by exact name: get returns a view of the static bytes,
 * and text copies them into a string.
 */
#include "platform/embedded/Embedded.h"

#include "platform/embedded/Table.h"

namespace loom::embedded {

std::optional<std::span<const uint8_t>> get(std::string_view name) {
    // Linear scan; the first entry with a matching name wins.
    for (const Entry& entry : table())
        if (name == entry.name) return std::span<const uint8_t>(entry.bytes, entry.size);
    return std::nullopt;
}

std::optional<std::string> text(std::string_view name) {
    auto bytes = get(name);
    if (!bytes) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size());
}

}  // namespace loom::embedded
