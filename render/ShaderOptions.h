#pragma once

#include <memory>
#include <optional>
#include <string>

#include "utilities/base/resource/ResourceState.h"

namespace kiln {
namespace resource {
class ResourceCache;
}
}  // namespace kiln

namespace pigment {

// How a shader is made. Construction writes the defaults it uses back into the record.
struct ShaderOptions {
    std::optional<std::string> id = std::nullopt;
    // "default" for the renderer's default vertex source, otherwise the id of a text asset.
    std::optional<std::string> vert_id = std::nullopt;
    // "default" or "textured" for the renderer's default fragment sources, otherwise the id of
    // a text asset.
    std::optional<std::string> frag_id = std::nullopt;
    // True: the program gets no default uniforms.
    std::optional<bool> no_default_uniforms = std::nullopt;
    std::optional<std::shared_ptr<kiln::resource::ResourceCache>> system = std::nullopt;
    std::optional<kiln::resource::ResourceType> resource_type = std::nullopt;
};

}  // namespace pigment
