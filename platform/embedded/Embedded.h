#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Named byte blobs compiled into the program by the build (cmake/EmbeddedResources.cmake):
// the default shaders, the default font and the version texts.
namespace loom::embedded {

// The bytes stored under `name`, or nothing when no blob has that name.
std::optional<std::span<const uint8_t>> get(std::string_view name);

// The same bytes as a text, byte for byte.
std::optional<std::string> text(std::string_view name);

}  // namespace loom::embedded
