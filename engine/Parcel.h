#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ParcelOptions.h"
#include "platform/api/Emitter.h"
#include "platform/types/Json.h"

namespace kiln {

// What a parcel's emitter reports: the parcel (`load_started`, `unloaded`, `complete`), a
// `ParcelProgress` (`progress`) or a `ParcelFailure` (`failed`).
enum class ParcelEvent : int32_t {
    load_started = 1,
    unloaded = 2,
    progress = 3,
    complete = 4,
    failed = 5,
};

enum class ParcelState : int32_t { idle = 0, loading = 1, complete = 2 };

// A named batch of resources loaded into the cache as one unit. `load` waits
// `load_start_delay`, then starts item k (counted over the lists from 1) k times
// `load_time_spacing` later on the engine's timers, without waiting for earlier items, and
// reports each item as it settles. A load completes when every item it started has settled.
class Parcel : public std::enable_shared_from_this<Parcel> {
public:
    using Handler = loom::api::Emitter::EventHandler;

    // Tracks the new parcel in its cache.
    static std::shared_ptr<Parcel> create(ParcelOptions& options);
    static std::shared_ptr<Parcel> create(ParcelOptions&& options) { return create(options); }

    // A list whose seven lists are new and empty.
    static ParcelList empty_list();

    // The cache that loads and holds the items.
    std::weak_ptr<Resources> system;
    std::string id;
    ParcelList list;
    // Ids whose load this parcel has started, in starting order.
    std::vector<std::string> loaded;
    // Seconds from the loader's start to the completion of the last completed load.
    double time_to_load = 0;
    ParcelState state = ParcelState::idle;
    loom::api::Emitter emitter;
    std::function<void(const std::shared_ptr<Parcel>&)> oncomplete;
    std::function<void(const ParcelProgress&)> onprogress;
    std::function<void(const ParcelFailure&)> onfailed;
    // The platform timestamp at which the last loader began.
    double start_load = 0;
    double load_time_spacing = 0.05;
    double load_start_delay = 0.2;

    void on(ParcelEvent event, Handler handler);
    void off(ParcelEvent event, const Handler& handler);
    void emit(ParcelEvent event, const std::any& data);

    bool is_loaded(const std::string& item_id) const;
    // Schedules the loader; `load_id` names this load in its reports (the parcel's id when
    // absent).
    void load(std::optional<std::string> load_id = std::nullopt);
    // Gives back one reference of every listed id and forgets that they were loaded; `clear`
    // also empties the lists.
    void unload(bool clear = false);
    // Appends the items of a parcel description.
    void from_json(const loom::types::Json& json_object);

    // The ids of every item, lists in order.
    std::vector<std::string> listed() const;
    // The number of items of all lists.
    int32_t length() const;

    void one_loaded(const std::string& item_id, const std::string& load_id,
                    std::shared_ptr<resource::Resource> resource, int32_t index, int32_t total);
    void one_failed(const std::string& item_id, const std::string& load_id,
                    const std::any& error, int32_t index, int32_t total);
    void do_complete();

private:
    enum class Kind { bytes, texts, jsons, textures, fonts, shaders, sounds };
    struct Progress;

    Parcel() = default;
    void construct(ParcelOptions& options);
    // The lists in loading order, with their kinds.
    std::vector<std::pair<Kind, ParcelItems>> lists() const;
    void run_loader(const std::optional<std::string>& load_id);
    void start_item(Kind kind, const ParcelItem& item, const std::string& load_id,
                    const std::shared_ptr<Progress>& progress);
};

}  // namespace kiln
