/*
 * Maps resource states and kinds to the names printed by state_string, type_string and toString.
 */
#include "utilities/base/resource/ResourceState.h"

namespace kiln::resource {

std::string to_string(ResourceState state) {
    switch (state) {
        case ResourceState::unknown:
            return "unknown";
        case ResourceState::listed:
            return "listed";
        case ResourceState::loading:
            return "loading";
        case ResourceState::loaded:
            return "loaded";
        case ResourceState::failed:
            return "failed";
        case ResourceState::invalidated:
            return "invalidated";
        case ResourceState::destroyed:
            return "destroyed";
    }
    // Reached only by a value outside the named constants, which then reads as unknown.
    return "unknown";
}

std::string to_string(ResourceType type) {
    switch (type) {
        case ResourceType::text:
            return "text";
        case ResourceType::json:
            return "json";
        case ResourceType::bytes:
            return "bytes";
        case ResourceType::texture:
            return "texture";
        case ResourceType::font:
            return "font";
        case ResourceType::shader:
            return "shader";
        // render_texture, audio and codes that no constant names print as their decimal number, so
        // render_texture gives "5" and audio "8".
        default:
            return std::to_string(static_cast<int32_t>(type));
    }
}

}  // namespace kiln::resource
