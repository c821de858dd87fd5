#pragma once

#include <memory>
#include <optional>
#include <string>

#include "utilities/base/resource/ResourceState.h"

namespace kiln {
class Resources;
}
namespace loom::systems::assets {
class Asset;
}

namespace kiln::resource {

// How a bytes, text, JSON or audio resource is made. Construction writes the defaults it uses
// back into the record.
struct ResourceOptions {
    std::optional<std::string> id = std::nullopt;
    std::optional<std::shared_ptr<Resources>> system = std::nullopt;
    std::optional<ResourceType> resource_type = std::nullopt;
    // Taken as the resource's asset when it is of the kind's asset type.
    std::optional<std::shared_ptr<loom::systems::assets::Asset>> asset = std::nullopt;
    // Audio only.
    std::optional<bool> is_stream = std::nullopt;
};

}  // namespace kiln::resource
