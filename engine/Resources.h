#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/resource/Resource.h"

namespace loom::api {
class Promise;
}

namespace pigment {
class Texture;
}

namespace kiln {

// STAND-IN for the engine's resource system until it is built: the cache with its lookup, and
// the adding and removal that resources do themselves. Its events are not emitted yet.
class Resources : public std::enable_shared_from_this<Resources> {
public:
    // Resources by id; walked in no defined order.
    std::unordered_map<std::string, std::shared_ptr<resource::Resource>> cache;

    bool has(const std::string& id) const { return cache.find(id) != cache.end(); }

    // Caches the resource under its id; an id that is cached already fails the assertion
    // "!cache.exists(resource.id)".
    void add(const std::shared_ptr<resource::Resource>& resource);
    // Forgets the resource when it is the one cached under its id.
    void remove(const resource::Resource& resource);

    // STAND-IN for the cache's texture loader until textures load themselves: a promise of
    // the texture `id`. A cached texture gains a reference; otherwise the image file is decoded
    // through the asset system and uploaded into a new texture, which is cached. A file that
    // cannot be read or decoded rejects with the asset system's error.
    std::shared_ptr<loom::api::Promise> load_texture(const std::string& id);

private:
    // The texture cached under `id`, with one more reference; null when there is none.
    std::shared_ptr<pigment::Texture> take_cached_texture(const std::string& id);
};

}  // namespace kiln
