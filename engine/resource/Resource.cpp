/*
 * Runs the resource life cycle. Construction fills in defaults and starts with one reference.
 * `destroy` counts references down and tears the resource down at zero or when forced.
 * `invalidate` clears it but leaves it in its cache.
 */
#include "engine/resource/Resource.h"

#include "engine/DebugError.h"
#include "engine/Kiln.h"
#include "engine/Resources.h"

namespace kiln::resource {

void Resource::take_options(const std::optional<std::string>& id,
                            std::optional<std::shared_ptr<Resources>>& system,
                            std::optional<ResourceType>& type) {
    DebugError::assert_not_null(id.has_value(), "_options.id");
    // The optional fields are taken by reference, so a missing cache or kind is written back into
    // the caller's record.
    if (!system) system = Kiln::resources;
    if (!type) type = ResourceType::unknown;
    this->id = *id;
    this->system = *system;
    resource_type = *type;
    state = ResourceState::unknown;
    set_ref(1);
}

void Resource::set_state(ResourceState value) {
    state = value;
}

void Resource::set_ref(int32_t value) {
    ref = value;
}

void Resource::destroy(bool force) {
    DebugError::assert_that(state != ResourceState::destroyed, "state != ResourceState.destroyed");
    if (!force) {
        DebugError::assert_that(ref > 0, "ref > 0");
        set_ref(ref - 1);
        DebugError::assert_that(ref >= 0, "ref >= 0");
    }
    // Example: with ref 2, an unforced call drops it to 1 and returns, and a second call reaches 0
    // and clears. A forced call skips the count and clears whatever ref is.
    if (ref != 0 && !force) return;
    clear();
    set_state(ResourceState::destroyed);
    // The cache is held weakly and may be gone already; then there is nothing to remove the
    // resource from.
    if (auto cache = system.lock()) cache->remove(*this);
}

void Resource::invalidate() {
    DebugError::assert_that(state != ResourceState::destroyed, "state != ResourceState.destroyed");
    clear();
    set_state(ResourceState::invalidated);
}

std::shared_ptr<loom::api::Promise> Resource::reload() {
    return nullptr;
}

}  // namespace kiln::resource
