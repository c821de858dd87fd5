#pragma once

#include <cstdint>

namespace kiln {

// What the resource cache's emitter reports. `any` comes right before each of the others, with
// the same payload: the resource, or the parcel for `tracked` and `untracked`.
enum class ResourceEvent : int32_t {
    any = 1,
    added = 2,
    loading = 3,
    loaded = 4,
    failed = 5,
    invalidated = 6,
    removed = 7,
    destroyed = 8,
    ref_up = 9,
    ref_down = 10,
    tracked = 11,
    untracked = 12,
};

}  // namespace kiln
