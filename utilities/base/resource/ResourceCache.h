#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "utilities/base/ResourceEvent.h"
#include "utilities/base/resource/LoadOptions.h"

namespace loom::api {
class Promise;
}

namespace kiln::resource {

class Resource;

// What a resource and the renderer's resource kinds ask of the cache that holds them; the
// engine's cache (kiln::Resources) is the one implementation. It sits below the renderer so
// that the renderer's textures, shaders and fonts can derive from the resource base.
class ResourceCache {
public:
    virtual ~ResourceCache() = default;

    // Resources by id; walked in no defined order.
    std::unordered_map<std::string, std::shared_ptr<Resource>> cache;

    bool has(const std::string& id) const { return cache.find(id) != cache.end(); }
    // The cached resource, or null; no reference is taken.
    std::shared_ptr<Resource> get(const std::string& id) const {
        auto found = cache.find(id);
        return found == cache.end() ? nullptr : found->second;
    }

    virtual void add(const std::shared_ptr<Resource>& resource) = 0;
    virtual bool remove(const Resource& resource) = 0;
    virtual void emit(ResourceEvent event, const std::any& payload) = 0;
    virtual std::shared_ptr<loom::api::Promise> load_texture(const std::optional<std::string>& id,
                                                             const LoadOptions& options = {}) = 0;
};

}  // namespace kiln::resource
