#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Resources.h"

namespace kiln {

class Parcel;

// One resource of a parcel: its id and what the cache's loader of its list reads.
struct ParcelItem {
    std::optional<std::string> id = std::nullopt;
    LoadOptions options = {};
};

using ParcelItems = std::shared_ptr<std::vector<ParcelItem>>;

// The seven item lists of a parcel. The lists are shared: whoever holds one adds to the parcel.
struct ParcelList {
    ParcelItems bytes;
    ParcelItems texts;
    ParcelItems jsons;
    ParcelItems textures;
    ParcelItems fonts;
    ParcelItems shaders;
    ParcelItems sounds;
};

// One item that counts as loaded.
struct ParcelProgress {
    std::string id;
    std::string load_id;
    // What the cache delivered; null for a skipped id that is not cached.
    std::shared_ptr<resource::Resource> resource;
    // Items of this load settled so far, this one included.
    int32_t index = 0;
    int32_t total = 0;
};

// One item whose load failed.
struct ParcelFailure {
    std::string id;
    std::string load_id;
    // What the load was rejected with, unchanged.
    std::any error;
    int32_t index = 0;
    int32_t total = 0;
};

// How a parcel is made. A missing `system` and `id` are written back; a list given here is the
// parcel's own list.
struct ParcelOptions {
    std::optional<std::shared_ptr<Resources>> system = std::nullopt;
    std::optional<std::string> id = std::nullopt;
    ParcelItems bytes = nullptr;
    ParcelItems texts = nullptr;
    ParcelItems jsons = nullptr;
    ParcelItems textures = nullptr;
    ParcelItems fonts = nullptr;
    ParcelItems shaders = nullptr;
    ParcelItems sounds = nullptr;
    std::function<void(const std::shared_ptr<Parcel>&)> oncomplete = nullptr;
    std::function<void(const ParcelProgress&)> onprogress = nullptr;
    std::function<void(const ParcelFailure&)> onfailed = nullptr;
    std::optional<double> load_time_spacing = std::nullopt;
    std::optional<double> load_start_delay = std::nullopt;
};

}  // namespace kiln
