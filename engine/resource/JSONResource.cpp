/*
 * Makes JSON resources with the json kind and loads their asset by id from the engine's asset
 * system.
 */
#include "engine/resource/JSONResource.h"

namespace kiln::resource {

std::shared_ptr<JSONResource> JSONResource::create(ResourceOptions& options) {
    return build(options, ResourceType::json);
}

std::shared_ptr<loom::api::Promise> JSONResource::load_asset() const {
    return loom::systems::assets::AssetJSON::load(Kiln::assets, id);
}

}  // namespace kiln::resource
