#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/resource/Resource.h"

namespace kiln {

// Stand-in for the engine's resource system until it is built: only the cache
// and its lookup, which the utilities read.
class Resources {
public:
    // Resources by id; walked in no defined order.
    std::unordered_map<std::string, std::shared_ptr<resource::Resource>> cache;

    bool has(const std::string& id) const { return cache.find(id) != cache.end(); }
};

}  // namespace kiln
