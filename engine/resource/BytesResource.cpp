/*
 * Makes bytes resources and loads their bytes by id through the engine's asset system; memory use
 * is the loaded view's byte length.
 */
#include "engine/resource/BytesResource.h"

#include "platform/buffers/ArrayBufferView.h"

namespace kiln::resource {

std::shared_ptr<BytesResource> BytesResource::create(ResourceOptions& options) {
    return build(options, ResourceType::bytes);
}

std::shared_ptr<loom::api::Promise> BytesResource::load_asset() const {
    return loom::systems::assets::AssetBytes::load(Kiln::assets, id);
}

double BytesResource::memory_use() const {
    // A missing asset or missing bytes counts as 0, as before a load or after `clear`.
    return asset && asset->bytes ? asset->bytes->byteLength : 0;
}

}  // namespace kiln::resource
