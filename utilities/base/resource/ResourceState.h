#pragma once

#include <cstdint>
#include <string>

namespace kiln::resource {

// Where a resource is in its life.
enum class ResourceState : int32_t {
    unknown = 0,
    listed = 1,
    loading = 2,
    loaded = 3,
    failed = 4,
    invalidated = 5,
    destroyed = 6,
};

// What a cached resource holds.
enum class ResourceType : int32_t {
    unknown = 0,
    text = 1,
    json = 2,
    bytes = 3,
    texture = 4,
    render_texture = 5,
    font = 6,
    shader = 7,
    audio = 8,
};

// "unknown", "listed", "loading", "loaded", "failed", "invalidated", "destroyed"; a state that
// no constant names reads as "unknown".
std::string to_string(ResourceState state);
// "text", "json", "bytes", "texture", "font", "shader"; the other kinds, and codes that no
// constant names, as their decimal number.
std::string to_string(ResourceType type);

}  // namespace kiln::resource
