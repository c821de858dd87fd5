#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/resource/ResourceState.h"

namespace loom::api {
class Promise;
}

namespace kiln {
class Resources;
}

namespace kiln::resource {

// STAND-IN for the base of cached resources until the resource system is built: the id, the
// cache that holds it, its kind, its state and its reference count, with the life-cycle steps
// that shaders and textures rely on. The cache's events are not emitted yet.
class Resource : public std::enable_shared_from_this<Resource> {
public:
    Resource() = default;
    virtual ~Resource() = default;

    std::string id;
    // The cache that holds (or will hold) the resource; it may go first.
    std::weak_ptr<Resources> system;
    ResourceType resource_type = ResourceType::unknown;
    ResourceState state = ResourceState::unknown;
    int32_t ref = 0;

    void set_state(ResourceState value);
    void set_ref(int32_t value);

    // Unforced, drops one reference; at the last one, or when forced, clears the resource,
    // marks it destroyed and removes it from its cache.
    void destroy(bool force = false);
    // Clears the resource and marks it invalidated.
    void invalidate();

    // Releases what the resource holds; the resource may be reloaded afterwards.
    virtual void clear() {}
    // Loads the resource anew; the base has nothing to load and answers null.
    virtual std::shared_ptr<loom::api::Promise> reload();
    // Bytes held outside main memory.
    virtual double memory_use() const { return 0; }

protected:
    // The base's part of construction from an options record with the fields `id`, `system`
    // and `resource_type`: the id is required; the engine's cache and the unknown kind are
    // written back into the record where missing.
    template <class Options>
    void construct_resource(Options& options) {
        take_options(options.id, options.system, options.resource_type);
    }

private:
    void take_options(const std::optional<std::string>& id,
                      std::optional<std::shared_ptr<Resources>>& system,
                      std::optional<ResourceType>& type);
};

}  // namespace kiln::resource
