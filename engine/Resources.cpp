#include "engine/Resources.h"

#include "engine/DebugError.h"
#include "engine/Kiln.h"
#include "platform/api/Promise.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/types/ImageData.h"
#include "render/Texture.h"

namespace kiln {

void Resources::add(const std::shared_ptr<resource::Resource>& resource) {
    DebugError::assert_not_null(resource, "resource");
    DebugError::assert_that(!has(resource->id), "!cache.exists(resource.id)");
    cache[resource->id] = resource;
}

void Resources::remove(const resource::Resource& resource) {
    auto found = cache.find(resource.id);
    if (found != cache.end() && found->second.get() == &resource) cache.erase(found);
}

std::shared_ptr<pigment::Texture> Resources::take_cached_texture(const std::string& id) {
    auto found = cache.find(id);
    if (found == cache.end()) return nullptr;
    auto texture = std::dynamic_pointer_cast<pigment::Texture>(found->second);
    if (texture) texture->set_ref(texture->ref + 1);
    return texture;
}

std::shared_ptr<loom::api::Promise> Resources::load_texture(const std::string& id) {
    using loom::api::Promise;
    if (auto cached = take_cached_texture(id)) return Promise::resolve(cached);
    auto self = shared_from_this();
    return Promise::create([self, id](const Promise::Settle& resolve,
                                      const Promise::Settle& reject) {
        loom::systems::assets::AssetImage::load(Kiln::assets, id)
            ->then(
                [self, id, resolve](const std::any& value) {
                    // Another load of the same id may have finished first.
                    if (auto cached = self->take_cached_texture(id)) return resolve(cached);
                    auto asset =
                        std::any_cast<std::shared_ptr<loom::systems::assets::AssetImage>>(value);
                    const auto& image = *asset->image;
                    auto texture = pigment::Texture::create(pigment::TextureOptions{
                        .id = id,
                        .system = self,
                        .pixels = image.pixels,
                        .width = image.width_actual,
                        .height = image.height_actual,
                    });
                    texture->width = image.width;
                    texture->height = image.height;
                    self->add(texture);
                    texture->set_state(resource::ResourceState::loaded);
                    resolve(texture);
                },
                reject);
    });
}

}  // namespace kiln
