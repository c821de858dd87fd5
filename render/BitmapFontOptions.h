#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utilities/base/resource/ResourceState.h"

namespace kiln {
namespace resource {
class ResourceCache;
}
}  // namespace kiln

namespace pigment {

class Texture;

// How a bitmap font is made. Construction writes the defaults it uses back into the record.
struct BitmapFontOptions {
    std::optional<std::string> id = std::nullopt;
    std::optional<std::shared_ptr<kiln::resource::ResourceCache>> system = std::nullopt;
    std::optional<kiln::resource::ResourceType> resource_type = std::nullopt;
    // The folder of the page images; the folder of the id when absent.
    std::optional<std::string> texture_path = std::nullopt;
    // A whole font descriptor, and the page textures in page order: both or neither.
    std::optional<std::string> font_data = std::nullopt;
    std::optional<std::vector<std::shared_ptr<Texture>>> pages = std::nullopt;
};

}  // namespace pigment
