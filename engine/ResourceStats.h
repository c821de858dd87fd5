#pragma once

#include <cstdint>
#include <string>

#include "utilities/base/resource/ResourceState.h"

namespace kiln {

// Counters of the cached resources by kind, kept step by step by the cache.
class ResourceStats {
public:
    int32_t total = 0;
    int32_t fonts = 0;
    int32_t textures = 0;
    int32_t rtt = 0;
    int32_t shaders = 0;
    int32_t texts = 0;
    int32_t jsons = 0;
    int32_t bytes = 0;
    int32_t audios = 0;
    int32_t unknown = 0;

    // Adds `amount` to the kind's counter (none for a kind without one) and to `total`.
    void count(resource::ResourceType type, int32_t amount);
    std::string toString() const;
    void reset();
};

}  // namespace kiln
