#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utilities/base/resource/ResourceState.h"

namespace loom::api {
class Promise;
}

namespace kiln {
enum class ResourceEvent : int32_t;
}

namespace kiln::resource {

class ResourceCache;

// The base of everything the resource cache holds: an id, the cache that owns it and hears its
// events, its kind, its load state and its reference count. Each change of state or count is
// reported as a cache event whose payload is the resource (a `Resource*`).
class Resource : public std::enable_shared_from_this<Resource> {
public:
    Resource() = default;
    virtual ~Resource() = default;
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    std::string id;
    // The cache that holds (or will hold) the resource; it may go first.
    std::weak_ptr<ResourceCache> system;
    ResourceType resource_type = ResourceType::unknown;
    ResourceState state = ResourceState::unknown;
    int32_t ref = 0;
    // What the last failed load was rejected with; empty when the last load did not fail.
    std::any load_error;

    // Stores the value; loading, loaded and failed raise their events.
    ResourceState set_state(ResourceState value);
    // Stores the value; a rise or a fall raises its event.
    int32_t set_ref(int32_t value);

    // Unforced, gives back one reference; at the last one, or when forced, clears the resource,
    // marks it destroyed and removes it from its cache. A load still under way is dropped.
    void destroy(bool force = false);
    // Clears the resource and marks it invalidated; it stays cached with its references. A load
    // still under way is dropped.
    void invalidate();

    // Releases what the resource holds; the resource may be reloaded afterwards.
    virtual void clear() {}
    // Loads the resource anew; the base has nothing to load and answers null.
    virtual std::shared_ptr<loom::api::Promise> reload();
    // Bytes held by the loaded data.
    virtual double memory_use() const { return 0; }

    std::string state_string() const { return to_string(state); }
    std::string type_string() const { return to_string(resource_type); }
    // "Resource(`id`, type, state)".
    std::string toString() const;

    // True from `reload` until that load (or a newer one) settles or is dropped.
    bool load_pending() const { return load_pending_; }

    // A promise of the outcome of the load under way, looked at when its executor runs: with a
    // load pending it settles as that load (or a newer one) does; otherwise it rejects with
    // `load_error` when the resource failed, with the drop's error when it was destroyed, and
    // fulfils with `value` in every other state.
    std::shared_ptr<loom::api::Promise> when_settled(std::any value);

protected:
    // One run of a kind's reload. Its results count only while it is `current`: a newer
    // reload, `invalidate` and teardown make it stale, and a stale result must be released by
    // the kind instead of being kept.
    class Load {
    public:
        Load(std::shared_ptr<Resource> owner, uint64_t generation, std::any value)
            : owner_(std::move(owner)), generation_(generation), value_(std::move(value)) {}

        bool current() const { return owner_->generation_ == generation_; }
        // Marks the resource loaded, then fulfils every waiter with the resource. Nothing
        // happens when the load is stale.
        void succeed() const;
        // Keeps the error as `load_error`, marks the resource failed, then rejects every waiter
        // with the error. Nothing happens when the load is stale.
        void fail(const std::any& error) const;

    private:
        std::shared_ptr<Resource> owner_;
        uint64_t generation_;
        std::any value_;
    };
    using LoadRun = std::function<void(const std::shared_ptr<Load>& load)>;

    // The frame of every kind's reload: the destroyed check (with `reason`), `clear`, and a
    // promise whose executor marks the resource loading and calls `run`. The promise fulfils
    // with `Kind`'s pointer to the resource. When a newer reload starts before this one
    // settles, the promise follows the newer one; when the resource is invalidated or
    // destroyed meanwhile, it rejects.
    // Releasing the old data may tear the resource down (a listener of a page's release): the
    // promise then rejects as a load dropped by `destroy` does.
    template <class Kind>
    std::shared_ptr<loom::api::Promise> start_load(LoadRun run, const char* reason = "") {
        check_not_destroyed(reason);
        std::any value(std::static_pointer_cast<Kind>(shared_from_this()));
        clear();
        if (state == ResourceState::destroyed) return when_settled(std::move(value));
        return begin_load(std::move(value), std::move(run));
    }

    void check_not_destroyed(const char* reason = "") const;

    // The base's part of construction from an options record with the fields `id`, `system`
    // and `resource_type`: the id is required; `fallback` (each kind's way to the engine's
    // cache) and the unknown kind are written back into the record where missing.
    template <class Options>
    void construct_resource(Options& options,
                            const typename decltype(Options::system)::value_type& fallback) {
        if (!options.system) options.system = fallback;
        take_options(options.id, *options.system, options.resource_type);
    }

private:
    struct Waiter {
        std::function<void(std::any)> resolve;
        std::function<void(std::any)> reject;
    };

    void take_options(const std::optional<std::string>& id,
                      const std::shared_ptr<ResourceCache>& system,
                      std::optional<ResourceType>& type);
    std::shared_ptr<loom::api::Promise> begin_load(std::any value, LoadRun run);
    void emit(ResourceEvent event);
    // Makes every load under way stale and rejects whoever waits for one.
    void drop_loads(const std::string& why);
    std::vector<Waiter> take_waiters();

    uint64_t generation_ = 0;
    bool load_pending_ = false;
    // What loads dropped by the last `invalidate` or teardown are rejected with.
    std::any dropped_;
    std::vector<Waiter> waiters_;
};

}  // namespace kiln::resource
