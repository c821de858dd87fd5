#include "engine/Resources.h"

#include "engine/DebugError.h"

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

}  // namespace kiln
