/*
 * Declares the bytes resource, an asset resource whose only additions to the shared base are the
 * load of its bytes by id and their length as memory use.
 */
#pragma once

#include <memory>

#include "engine/resource/AssetResource.h"
#include "platform/systems/assets/AssetBytes.h"

namespace kiln::resource {

class BytesResource : public AssetResource<BytesResource, loom::systems::assets::AssetBytes> {
public:
    static std::shared_ptr<BytesResource> create(ResourceOptions& options);
    // Lets a record be built inline; the defaults that construction writes back into it are then
    // lost to the caller.
    static std::shared_ptr<BytesResource> create(ResourceOptions&& options) { return create(options); }

    // The byte length of the loaded bytes; 0 without them.
    double memory_use() const override;

private:
    // The base template calls the private constructor and `load_asset`.
    friend class AssetResource<BytesResource, loom::systems::assets::AssetBytes>;
    BytesResource() = default;
    std::shared_ptr<loom::api::Promise> load_asset() const;
};

}  // namespace kiln::resource
