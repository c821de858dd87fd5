#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/systems/assets/Asset.h"

namespace loom::api::buffers {
class ArrayBufferView;
}

namespace loom::systems::assets {

// The raw bytes of a file, as a Uint8Array.
class AssetBytes : public Asset {
public:
    using View = api::buffers::ArrayBufferView;

    AssetBytes(std::shared_ptr<Assets> system, const std::optional<std::string>& id,
               std::shared_ptr<View> bytes = nullptr);

    // Written only through `set_bytes`; an empty view counts as loaded.
    std::shared_ptr<View> bytes;

    static std::shared_ptr<api::Promise> load(std::shared_ptr<Assets> system,
                                              const std::optional<std::string>& id);

    // Keeps the old bytes, and `loaded`, until the new ones arrive.
    std::shared_ptr<api::Promise> reload();
    // Takes the bytes from every holder of the view.
    void destroy() override;
    std::shared_ptr<View> set_bytes(std::shared_ptr<View> value);
};

}  // namespace loom::systems::assets
