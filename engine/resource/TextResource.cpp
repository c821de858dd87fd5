/*
 * Makes text resources and loads their text by id through the asset system; memory use is the
 * loaded text's size.
 */
#include "engine/resource/TextResource.h"

namespace kiln::resource {

std::shared_ptr<TextResource> TextResource::create(ResourceOptions& options) {
    return build(options, ResourceType::text);
}

std::shared_ptr<loom::api::Promise> TextResource::load_asset() const {
    return loom::systems::assets::AssetText::load(Kiln::assets, id);
}

double TextResource::memory_use() const {
    // A missing asset or missing text counts as 0, as before a load or after `clear`.
    return asset && asset->text ? static_cast<double>(asset->text->size()) : 0;
}

}  // namespace kiln::resource
