/*
 * Loads a list of resources of seven kinds into a resource cache and reports how it goes. A parcel
 * is made through create, which registers it with the cache; load emits load_started and, after
 * load_start_delay, run_loader takes the items listed at that moment, skips ids already loaded and
 * starts each other item on the timer, spaced by load_time_spacing. Each started item settles
 * through its promise into one_loaded or one_failed, which share one Progress counter; the
 * settlement that brings it to the total calls do_complete. unload gives every listed id back to
 * the cache.
 */
#include "engine/Parcel.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "engine/resource/AudioResource.h"
#include "engine/resource/BytesResource.h"
#include "engine/resource/JSONResource.h"
#include "engine/resource/TextResource.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Timer.h"
#include "render/BitmapFont.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace kiln {

using loom::api::Promise;
using loom::types::Json;

// The count of one load's settled items, against the items that load started.
struct Parcel::Progress {
    // Skipped, loaded and failed items all count as settled.
    int32_t settled = 0;
    int32_t total = 0;
};

namespace {

// Each call gives a fresh, separate vector.
ParcelItems new_items() {
    return std::make_shared<std::vector<ParcelItem>>();
}

// The promise of a typed loader, with the way back from its value to the resource.
struct Started {
    std::shared_ptr<Promise> promise;
    std::function<std::shared_ptr<resource::Resource>(const std::any&)> resource;
};

// The converter any_casts the promise's value to the loader's resource type; a value of any other
// type gives a null resource.
template <class Kind>
Started started(std::shared_ptr<Promise> promise) {
    return {std::move(promise), [](const std::any& value) -> std::shared_ptr<resource::Resource> {
                const auto* typed = std::any_cast<std::shared_ptr<Kind>>(&value);
                return typed ? *typed : nullptr;
            }};
}

// Null leaves the filter unset; the two known names map to the GL constants named beside them.
std::optional<int32_t> filter_value(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const bool known = value == "nearest" || value == "linear";
    DebugError::assert_that(known, "_filter_type == 'nearest' || _filter_type == 'linear'");
    return value == "nearest" ? 0x2600 : 0x2601;  // GL_NEAREST, GL_LINEAR
}

std::optional<int32_t> clamp_value(const Json& value) {
    if (value.is_null()) return std::nullopt;
    DebugError::assert_that(
        value == "edge" || value == "repeat" || value == "mirror",
        "_clamp_type == 'edge' || _clamp_type == 'repeat' || _clamp_type == 'mirror'");
    // edge and repeat are tested first; any other value that gets past the assertion is taken as
    // mirror.
    if (value == "edge") return 0x812F;    // GL_CLAMP_TO_EDGE
    if (value == "repeat") return 0x2901;  // GL_REPEAT
    return 0x8370;                         // GL_MIRRORED_REPEAT
}

// The value under `key`, null when absent.
const Json& member(const Json& object, const char* key) {
    // Static, so the reference returned for an absent key stays valid after the call.
    static const Json none;
    auto found = object.find(key);
    return found == object.end() ? none : *found;
}

std::optional<std::string> text_member(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (value.is_null()) return std::nullopt;
    return loom::types::json_text(value);
}

std::optional<bool> flag_member(const Json& object, const char* key) {
    const Json& value = member(object, key);
    if (value.is_null()) return std::nullopt;
    // A value that is present but not true or false fails the assertion.
    DebugError::assert_that(value.is_boolean(), std::string("item.") + key + " is true or false");
    return value.get<bool>();
}

}  // namespace

ParcelList Parcel::empty_list() {
    return ParcelList{new_items(), new_items(), new_items(), new_items(),
                      new_items(), new_items(), new_items()};
}

// The parcel is owned by a shared pointer before construct, which needs shared_from_this to
// register it with the cache.
std::shared_ptr<Parcel> Parcel::create(ParcelOptions& options) {
    std::shared_ptr<Parcel> parcel(new Parcel());
    parcel->construct(options);
    return parcel;
}

void Parcel::construct(ParcelOptions& options) {
    // Defaults: the engine's resource cache, and a unique id from Kiln::utils, which must exist
    // when no id is given.
    if (!options.system) options.system = Kiln::resources;
    if (!options.id) {
        DebugError::assert_not_null(Kiln::utils, "Kiln.utils");
        options.id = Kiln::utils->uniqueid();
    }
    oncomplete = options.oncomplete;
    onprogress = options.onprogress;
    onfailed = options.onfailed;
    // Absent, the spacing and delay keep their in-class values.
    if (options.load_time_spacing) load_time_spacing = *options.load_time_spacing;
    if (options.load_start_delay) load_start_delay = *options.load_start_delay;
    state = ParcelState::idle;
    system = *options.system;
    id = *options.id;
    list = empty_list();
    // A given list is shared, not copied: items added later by either holder are seen by both.
    // Absent kinds keep their empty list.
    for (auto [own, given] : {std::pair{&list.bytes, options.bytes},
                              {&list.texts, options.texts},
                              {&list.jsons, options.jsons},
                              {&list.textures, options.textures},
                              {&list.fonts, options.fonts},
                              {&list.shaders, options.shaders},
                              {&list.sounds, options.sounds}}) {
        if (given) *own = given;
    }
    // The system is held weakly; it must still exist here, and it is given the parcel to track.
    auto cache = system.lock();
    DebugError::assert_not_null(cache, "system", "A parcel loads into a resource cache");
    cache->track(shared_from_this());
}

// The fixed kind order of these pairs is also the order items are started and numbered in.
std::vector<std::pair<Parcel::Kind, ParcelItems>> Parcel::lists() const {
    return {{Kind::bytes, list.bytes},       {Kind::texts, list.texts},
            {Kind::jsons, list.jsons},       {Kind::textures, list.textures},
            {Kind::fonts, list.fonts},       {Kind::shaders, list.shaders},
            {Kind::sounds, list.sounds}};
}

void Parcel::on(ParcelEvent event, Handler handler) {
    emitter.on(static_cast<int32_t>(event), std::move(handler));
}

void Parcel::off(ParcelEvent event, const Handler& handler) {
    emitter.off(static_cast<int32_t>(event), handler);
}

void Parcel::emit(ParcelEvent event, const std::any& data) {
    // The emitter lives in the parcel, which a handler may free.
    auto self = shared_from_this();
    emitter.emit(static_cast<int32_t>(event), data);
}

bool Parcel::is_loaded(const std::string& item_id) const {
    return std::find(loaded.begin(), loaded.end(), item_id) != loaded.end();
}

std::vector<std::string> Parcel::listed() const {
    std::vector<std::string> ids;
    // An item without an id is listed as an empty string, so the result has one entry per listed
    // item.
    for (const auto& [kind, items] : lists())
        for (const auto& item : *items) ids.push_back(item.id.value_or(""));
    return ids;
}

int32_t Parcel::length() const {
    size_t count = 0;
    // Counts items with or without an id, as run_loader's total does.
    for (const auto& [kind, items] : lists()) count += items->size();
    return static_cast<int32_t>(count);
}

// Returns at once; the items start from the timer.
void Parcel::load(std::optional<std::string> load_id) {
    // A handler may forget the parcel (its cache may be its last owner): it is held for the call,
    // and its loader holds it on.
    auto self = shared_from_this();
    // Emitted before the state turns to loading, so handlers still see the earlier state.
    emit(ParcelEvent::load_started, this);
    state = ParcelState::loading;
    DebugError::assert_not_null(Kiln::timer, "Kiln.timer");
    Kiln::timer->schedule(load_start_delay,
                          [self, load_id = std::move(load_id)] { self->run_loader(load_id); });
}

void Parcel::run_loader(const std::optional<std::string>& load_id) {
    start_load = loom::api::Timer::timestamp();
    // The id reported with each item: the given load id, else the parcel's.
    const std::string name = load_id.value_or(id);
    // The load waits for the items listed now; items added later are left to a later load.
    std::vector<std::pair<Kind, ParcelItem>> items;
    for (const auto& [kind, listed_items] : lists())
        for (const auto& item : *listed_items) items.emplace_back(kind, item);
    auto progress = std::make_shared<Progress>();
    progress->total = static_cast<int32_t>(items.size());
    // Nothing listed: the load completes at once, with no progress events.
    if (items.empty()) {
        do_complete();
        return;
    }
    auto self = shared_from_this();
    // The loaded ids as a set, made again only when a handler changed `loaded` meanwhile.
    std::unordered_set<std::string> had;
    size_t had_size = 0;
    // Example: with `loaded` holding two ids, the set is built once; if a progress handler appends
    // a third, the sizes differ and the next check builds it again.
    const auto loaded_now = [&](const std::string& item_id) {
        if (had.empty() || had_size != loaded.size()) {
            had = {loaded.begin(), loaded.end()};
            had_size = loaded.size();
        }
        return had.contains(item_id);
    };
    int32_t ordinal = 0;
    for (const auto& [kind, item] : items) {
        ++ordinal;
        // An id already loaded is not fetched again: it settles at once, reported with whatever
        // the cache holds for it, or null without a cache.
        if (item.id && loaded_now(*item.id)) {
            loom::api::Debug::log("Parcel", "parcel",
                                  id + " / already had " + *item.id + " loaded, skipped");
            auto cache = system.lock();
            ++progress->settled;
            one_loaded(*item.id, name, cache ? cache->get(*item.id) : nullptr, progress->settled,
                       progress->total);
            continue;
        }
        // The id is marked loaded before its load starts, so the same id listed again in this load
        // is skipped. Items without an id are never skipped or marked.
        if (item.id) {
            loaded.push_back(*item.id);
            // The set is extended only while it matched `loaded` before the push; otherwise the
            // next check rebuilds it.
            if (had_size + 1 == loaded.size()) {
                had.insert(*item.id);
                ++had_size;
            }
        }
        // Skipped items keep their ordinal, so with a spacing of 0.1 the third listed item starts
        // 0.3 after now even when the first two were skipped.
        Kiln::timer->schedule(ordinal * load_time_spacing,
                              [self, kind = kind, item = item, name, progress] {
                                  self->start_item(kind, item, name, progress);
                              });
    }
}

void Parcel::start_item(Kind kind, const ParcelItem& item, const std::string& load_id,
                        const std::shared_ptr<Progress>& progress) {
    // The cache must still exist when each item starts, not only when the load began.
    auto cache = system.lock();
    DebugError::assert_not_null(cache, "system", "A parcel loads into a resource cache");
    Started load;
    // Textures, fonts, shaders and sounds pass the item's options; the other three load from the
    // id alone.
    switch (kind) {
        case Kind::bytes:
            load = started<resource::BytesResource>(cache->load_bytes(item.id));
            break;
        case Kind::texts:
            load = started<resource::TextResource>(cache->load_text(item.id));
            break;
        case Kind::jsons:
            load = started<resource::JSONResource>(cache->load_json(item.id));
            break;
        case Kind::textures:
            load = started<pigment::Texture>(cache->load_texture(item.id, item.options));
            break;
        case Kind::fonts:
            load = started<pigment::BitmapFont>(cache->load_font(item.id, item.options));
            break;
        case Kind::shaders:
            load = started<pigment::Shader>(cache->load_shader(item.id, item.options));
            break;
        case Kind::sounds:
            load = started<resource::AudioResource>(cache->load_audio(item.id, item.options));
            break;
    }
    auto self = shared_from_this();
    // An item without an id reports an empty id.
    const std::string item_id = item.id.value_or("");
    // Items settle in the order their promises resolve, so index counts settlements, not positions
    // in the list.
    load.promise->then(
        [self, item_id, load_id, progress, resource = load.resource](const std::any& value) {
            ++progress->settled;
            self->one_loaded(item_id, load_id, resource(value), progress->settled,
                             progress->total);
        },
        [self, item_id, load_id, progress](const std::any& error) {
            ++progress->settled;
            self->one_failed(item_id, load_id, error, progress->settled, progress->total);
        });
}

void Parcel::one_loaded(const std::string& item_id, const std::string& load_id,
                        std::shared_ptr<resource::Resource> resource, int32_t index,
                        int32_t total) {
    auto self = shared_from_this();
    ParcelProgress report{.id = item_id,
                          .load_id = load_id,
                          .resource = std::move(resource),
                          .index = index,
                          .total = total};
    emit(ParcelEvent::progress, report);
    // A copy: the callback may replace itself.
    if (auto call = onprogress) call(report);
    // Only the settlement that makes index reach total completes the load, since the shared
    // counter passes each value once.
    if (index == total) do_complete();
}

void Parcel::one_failed(const std::string& item_id, const std::string& load_id,
                        const std::any& error, int32_t index, int32_t total) {
    auto self = shared_from_this();
    ParcelFailure report{
        .id = item_id, .load_id = load_id, .error = error, .index = index, .total = total};
    emit(ParcelEvent::failed, report);
    if (auto call = onfailed) call(report);
    // A failure settles its item like a load does: the last item to settle ends the load.
    if (index == total) do_complete();
}

void Parcel::do_complete() {
    auto self = shared_from_this();
    state = ParcelState::complete;
    // Measured from the moment run_loader started, not from the call to load, so load_start_delay
    // is not counted.
    time_to_load = loom::api::Timer::timestamp() - start_load;
    // The event fires before the callback, each seeing the complete state.
    emit(ParcelEvent::complete, this);
    if (auto call = oncomplete) call(self);
}

void Parcel::unload(bool clear) {
    // Its handlers and the cache's listeners may forget the parcel; the unload still gives back
    // every reference.
    auto self = shared_from_this();
    // Emitted before anything is destroyed.
    emit(ParcelEvent::unloaded, this);
    auto cache = system.lock();
    // Each listed id takes its first remaining entry out of `loaded`: counted here, taken out in
    // one pass after.
    std::unordered_map<std::string, size_t> leaving;
    for (const auto& [kind, items] : lists()) {
        for (size_t k = 0; k < items->size(); ++k) {
            const auto item_id = (*items)[k].id;
            if (!item_id) continue;
            // Every listed id is destroyed in the cache, once per listing; without a cache, ids
            // are only taken out of `loaded`.
            if (cache) cache->destroy(*item_id);
            ++leaving[*item_id];
        }
    }
    // Example: `loaded` = [a, b, a] with a listed once removes only the first a, leaving [b, a].
    std::erase_if(loaded, [&](const std::string& item_id) {
        auto found = leaving.find(item_id);
        if (found == leaving.end() || found->second == 0) return false;
        --found->second;
        return true;
    });
    // Fresh lists replace the current ones, so vectors shared with the options are no longer the
    // parcel's.
    if (clear) list = empty_list();
    // Idle at once, though items already scheduled still hold the parcel and will run.
    state = ParcelState::idle;
}

// Adds the JSON's items to the current lists; the keys are bytes, text, json, textures, fonts,
// shaders and sounds.
void Parcel::from_json(const Json& json_object) {
    DebugError::assert_not_null(!json_object.is_null(), "_json_object");
    auto read = [&](const char* key, const ParcelItems& into, auto&& take) {
        const Json& entries = member(json_object, key);
        if (entries.is_null()) return;
        DebugError::assert_that(entries.is_array(), std::string("_json_object.") + key +
                                                        " is an array");
        for (size_t k = 0; k < entries.size(); ++k) take(entries[k], into);
    };
    // Elements that are null are passed over; the others need an id.
    auto item_of = [](const Json& element) -> std::optional<ParcelItem> {
        if (element.is_null()) return std::nullopt;
        DebugError::assert_not_null(!member(element, "id").is_null(), "item.id");
        return ParcelItem{.id = text_member(element, "id")};
    };
    // For bytes, text and json an item is just its id.
    auto plain = [&](const Json& element, const ParcelItems& into) {
        if (auto item = item_of(element)) into->push_back(*item);
    };
    read("bytes", list.bytes, plain);
    read("text", list.texts, plain);
    read("json", list.jsons, plain);
    // A texture element may not be null: it fails the assertion instead of being passed over.
    read("textures", list.textures, [](const Json& element, const ParcelItems& into) {
        DebugError::assert_not_null(!element.is_null(), "item");
        DebugError::assert_not_null(!member(element, "id").is_null(), "item.id");
        ParcelItem item{.id = text_member(element, "id")};
        // Absent settings stay unset; filters and clamps become the GL constants above.
        item.options.filter_min = filter_value(member(element, "filter_min"));
        item.options.filter_mag = filter_value(member(element, "filter_mag"));
        item.options.clamp_s = clamp_value(member(element, "clamp_s"));
        item.options.clamp_t = clamp_value(member(element, "clamp_t"));
        item.options.load_premultiply_alpha = flag_member(element, "load_premultiply_alpha");
        into->push_back(item);
    });
    read("fonts", list.fonts, [&](const Json& element, const ParcelItems& into) {
        auto item = item_of(element);
        if (!item) return;
        // The font's texture_path is optional and stays unset when absent.
        item->options.texture_path = text_member(element, "texture_path");
        into->push_back(*item);
    });
    read("shaders", list.shaders, [&](const Json& element, const ParcelItems& into) {
        auto item = item_of(element);
        if (!item) return;
        // A shader item needs both its fragment and vertex ids.
        DebugError::assert_not_null(!member(element, "frag_id").is_null(), "item.frag_id");
        DebugError::assert_not_null(!member(element, "vert_id").is_null(), "item.vert_id");
        item->options.frag_id = text_member(element, "frag_id");
        item->options.vert_id = text_member(element, "vert_id");
        into->push_back(*item);
    });
    read("sounds", list.sounds, [&](const Json& element, const ParcelItems& into) {
        auto item = item_of(element);
        if (!item) return;
        // is_stream stays unset when absent.
        item->options.is_stream = flag_member(element, "is_stream");
        into->push_back(*item);
    });
}

}  // namespace kiln
