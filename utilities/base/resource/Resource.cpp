#include "utilities/base/resource/Resource.h"

#include <utility>

#include "utilities/base/DebugError.h"
#include "utilities/base/ResourceEvent.h"
#include "utilities/base/resource/ResourceCache.h"
#include "platform/api/Promise.h"
#include "platform/types/Error.h"

namespace kiln::resource {

using loom::api::Promise;

void Resource::take_options(const std::optional<std::string>& id,
                            const std::shared_ptr<ResourceCache>& system,
                            std::optional<ResourceType>& type) {
    ref = 0;
    DebugError::assert_not_null(id.has_value(), "_options.id");
    if (!type) type = ResourceType::unknown;
    this->id = *id;
    this->system = system;
    resource_type = *type;
    set_state(ResourceState::unknown);
    set_ref(1);
}

void Resource::emit(ResourceEvent event) {
    if (auto cache = system.lock()) cache->emit(event, this);
}

ResourceState Resource::set_state(ResourceState value) {
    state = value;
    switch (value) {
        case ResourceState::loading:
            emit(ResourceEvent::loading);
            break;
        case ResourceState::loaded:
            emit(ResourceEvent::loaded);
            break;
        case ResourceState::failed:
            emit(ResourceEvent::failed);
            break;
        default:
            break;
    }
    return state;
}

int32_t Resource::set_ref(int32_t value) {
    const int32_t old = ref;
    ref = value;
    if (value > old) emit(ResourceEvent::ref_up);
    if (value < old) emit(ResourceEvent::ref_down);
    return ref;
}

void Resource::check_not_destroyed(const char* reason) const {
    DebugError::assert_that(state != ResourceState::destroyed, "state != ResourceState.destroyed",
                            reason);
}

void Resource::destroy(bool force) {
    check_not_destroyed();
    // The cache may hold the last owner, and a listener may make it let go.
    auto self = weak_from_this().lock();
    if (!force) {
        DebugError::assert_that(ref > 0, "ref > 0");
        set_ref(ref - 1);
        // A listener of the fall may have torn the resource down already.
        if (state == ResourceState::destroyed) return;
        DebugError::assert_that(ref >= 0, "ref >= 0");
    }
    if (ref != 0 && !force) return;
    clear();
    // Releasing what it held (a font's pages) may have torn it down too.
    if (state == ResourceState::destroyed) return;
    set_state(ResourceState::destroyed);
    if (auto cache = system.lock()) cache->remove(*this);
    emit(ResourceEvent::destroyed);
    drop_loads("destroyed");
}

void Resource::invalidate() {
    check_not_destroyed();
    auto self = weak_from_this().lock();
    clear();
    if (state == ResourceState::destroyed) return;
    set_state(ResourceState::invalidated);
    // Dropped before the listeners hear of it: one may reload, or destroy, the resource.
    drop_loads("invalidated");
    emit(ResourceEvent::invalidated);
}

std::shared_ptr<Promise> Resource::reload() {
    return nullptr;
}

std::string Resource::toString() const {
    return "Resource(`" + id + "`, " + type_string() + ", " + state_string() + ")";
}

std::vector<Resource::Waiter> Resource::take_waiters() {
    std::vector<Waiter> waiters;
    std::swap(waiters, waiters_);
    return waiters;
}

void Resource::drop_loads(const std::string& why) {
    ++generation_;
    load_pending_ = false;
    dropped_ = loom::types::Error::error("`" + id + "` was " + why + " before its load completed");
    for (const auto& waiter : take_waiters()) waiter.reject(dropped_);
}

std::shared_ptr<Promise> Resource::begin_load(std::any value, LoadRun run) {
    const uint64_t generation = ++generation_;
    load_pending_ = true;
    load_error.reset();
    auto self = shared_from_this();
    return Promise::create([self, generation, value = std::move(value), run = std::move(run)](
                               const Promise::Settle& resolve, const Promise::Settle& reject) {
        if (self->generation_ != generation && !self->load_pending_) {
            reject(self->dropped_);  // invalidated or destroyed before this load began
            return;
        }
        self->waiters_.push_back({[resolve](std::any v) { resolve(std::move(v)); },
                                  [reject](std::any e) { reject(std::move(e)); }});
        // A newer reload took over: this promise settles with it.
        if (self->generation_ != generation) return;
        self->set_state(ResourceState::loading);
        // A listener of the loading event may have dropped the load already.
        if (self->generation_ != generation) return;
        run(std::make_shared<Load>(self, generation, value));
    });
}

std::shared_ptr<Promise> Resource::when_settled(std::any value) {
    auto self = shared_from_this();
    return Promise::create([self, value = std::move(value)](const Promise::Settle& resolve,
                                                            const Promise::Settle& reject) {
        if (self->load_pending_) {
            self->waiters_.push_back({[resolve](std::any v) { resolve(std::move(v)); },
                                      [reject](std::any e) { reject(std::move(e)); }});
        } else if (self->state == ResourceState::failed && self->load_error.has_value()) {
            reject(self->load_error);
        } else if (self->state == ResourceState::destroyed) {
            reject(self->dropped_);
        } else {
            resolve(value);
        }
    });
}

// The waiters are taken before the event: the load has settled, so a listener that invalidates,
// destroys or reloads the resource acts after it and cannot turn this outcome into a drop.
void Resource::Load::succeed() const {
    if (!current()) return;
    owner_->load_pending_ = false;
    const auto waiters = owner_->take_waiters();
    owner_->set_state(ResourceState::loaded);
    for (const auto& waiter : waiters) waiter.resolve(value_);
}

void Resource::Load::fail(const std::any& error) const {
    if (!current()) return;
    owner_->load_pending_ = false;
    owner_->load_error = error;
    const auto waiters = owner_->take_waiters();
    owner_->set_state(ResourceState::failed);
    for (const auto& waiter : waiters) waiter.reject(error);
}

}  // namespace kiln::resource
