#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "utilities/base/resource/ResourceState.h"
#include "platform/buffers/ArrayBufferView.h"
#include "render/opengl/GLHandle.h"

namespace kiln {
namespace resource {
class ResourceCache;
}
}  // namespace kiln

namespace pigment {

// How a texture is made. Construction writes the defaults it uses back into the record.
struct TextureOptions {
    std::optional<std::string> id = std::nullopt;
    std::optional<std::shared_ptr<kiln::resource::ResourceCache>> system = std::nullopt;
    std::optional<kiln::resource::ResourceType> resource_type = std::nullopt;
    // The GL texture to use; a new one when absent.
    std::optional<opengl::GLTexture> texture = std::nullopt;
    // Uploaded at once; needs `width` and `height`. A null view counts as absent.
    std::optional<std::shared_ptr<loom::api::buffers::ArrayBufferView>> pixels = std::nullopt;
    // Both or neither.
    std::optional<int32_t> width = std::nullopt;
    std::optional<int32_t> height = std::nullopt;
    std::optional<bool> load_premultiply_alpha = std::nullopt;
    std::optional<bool> compressed = std::nullopt;
    std::optional<int32_t> format = std::nullopt;
    std::optional<int32_t> type = std::nullopt;
    std::optional<int32_t> data_type = std::nullopt;
    std::optional<int32_t> filter_min = std::nullopt;
    std::optional<int32_t> filter_mag = std::nullopt;
    std::optional<int32_t> clamp_s = std::nullopt;
    std::optional<int32_t> clamp_t = std::nullopt;
};

}  // namespace pigment
