#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/resource/Resource.h"

namespace kiln {

// STAND-IN for the engine's resource system until it is built: the cache with its lookup, and
// the adding and removal that resources do themselves. Its events are not emitted yet.
class Resources {
public:
    // Resources by id; walked in no defined order.
    std::unordered_map<std::string, std::shared_ptr<resource::Resource>> cache;

    bool has(const std::string& id) const { return cache.find(id) != cache.end(); }

    // Caches the resource under its id; an id that is cached already fails the assertion
    // "!cache.exists(resource.id)".
    void add(const std::shared_ptr<resource::Resource>& resource);
    // Forgets the resource when it is the one cached under its id.
    void remove(const resource::Resource& resource);
};

}  // namespace kiln
