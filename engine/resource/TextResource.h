/*
 * Declares the text resource, an asset resource whose only additions to the shared base are the
 * load of its text by id and its length as memory use.
 */
#pragma once

#include <memory>

#include "engine/resource/AssetResource.h"
#include "platform/systems/assets/AssetText.h"

namespace kiln::resource {

class TextResource : public AssetResource<TextResource, loom::systems::assets::AssetText> {
public:
    static std::shared_ptr<TextResource> create(ResourceOptions& options);
    static std::shared_ptr<TextResource> create(ResourceOptions&& options) { return create(options); }

    // The length of the loaded text; 0 without it.
    double memory_use() const override;

private:
    friend class AssetResource<TextResource, loom::systems::assets::AssetText>;
    // Instances come only through `create` and the base's `build`, which the friendship lets use
    // this private constructor.
    TextResource() = default;
    std::shared_ptr<loom::api::Promise> load_asset() const;
};

}  // namespace kiln::resource
