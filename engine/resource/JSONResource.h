/*
 * Declares the JSON resource; the shared asset base does all loading and clearing, and only the
 * asset load by id is added here.
 */
#pragma once

#include <memory>

#include "engine/resource/AssetResource.h"
#include "platform/systems/assets/AssetJSON.h"

namespace kiln::resource {

class JSONResource : public AssetResource<JSONResource, loom::systems::assets::AssetJSON> {
public:
    static std::shared_ptr<JSONResource> create(ResourceOptions& options);
    static std::shared_ptr<JSONResource> create(ResourceOptions&& options) { return create(options); }

private:
    friend class AssetResource<JSONResource, loom::systems::assets::AssetJSON>;
    // Private, so that instances come only through `create`, which sets the kind and runs
    // construction.
    JSONResource() = default;
    std::shared_ptr<loom::api::Promise> load_asset() const;
};

}  // namespace kiln::resource
