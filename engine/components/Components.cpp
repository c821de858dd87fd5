#include "engine/components/Components.h"

#include <algorithm>
#include <source_location>

#include "engine/Component.h"
#include "engine/Entity.h"
#include "platform/api/Debug.h"

namespace kiln::components {

namespace {

void trace(const std::string& message, const char* method,
           std::source_location where = std::source_location::current()) {
    loom::api::Debug::trace(
        message, loom::api::TracePosition{where.file_name(), static_cast<int>(where.line()),
                                          "kiln.components.Components", method});
}

}  // namespace

Components::Components(Entity* entity)
    : components(std::make_shared<Map>(std::make_shared<Backing>())), entity(entity) {}

void Components::destroy() {
    if (components) components->map = nullptr;
    components.reset();
    entity = nullptr;
}

Components::ComponentPtr Components::add(ComponentPtr component) {
    if (!component) {
        trace("attempt to add null component to " + entity->get_name(), "add");
        return nullptr;
    }
    // Read from the entity held here: the store lets go of it when the entity is destroyed.
    const std::shared_ptr<Entity> owner = entity->shared_from_this();
    // Whether the component is still this live entity's, after a hook that may have ended both.
    const auto kept = [&] {
        return !owner->ending() && components && components->get(component->name) == component;
    };
    component->set_entity(owner);
    if (!components) return component;
    const ComponentPtr replaced = components->get(component->name);
    components->set(component->name, component);
    if (replaced && replaced != component) revisit(component->name);
    component->onadded();
    if (!kept()) return component;
    if (owner->inited || init_walked) component->init();
    if (!kept()) return component;
    if (owner->started || reset_walked) component->onreset();
    return component;
}

void Components::revisit(const std::string& name) {
    const auto index = components->position(name);
    if (!index) return;
    for (Walk* walk : running) {
        // Passed by the walk: at or before the entry it is calling, also while it calls the
        // replacements it found there. Replaced again before the walk came back to it: the
        // name is called once, and it finds whichever component holds the name by then.
        const std::size_t passed = walk->position ? *walk->position : 0;
        if (*index < passed &&
            std::find(walk->again.begin(), walk->again.end(), name) == walk->again.end()) {
            walk->again.push_back(name);
        }
    }
}

bool Components::remove(const std::string& name) {
    if (ComponentPtr component = components->get(name)) {
        // Its entity's destroy has run its `onremoved` and `ondestroy` already.
        if (ended(*component)) {
            take_out(name);
            return true;
        }
        // Asked for again by a hook of its own removal: that removal takes it out, once.
        if (removing(*component)) return true;
        const Removing under_way(*this, component);
        component->onremoved();
        // Destroyed with the entity by the hook: the store has nothing left to remove from.
        if (!components) return true;
        component->set_entity(nullptr);
        if (!components) return true;
        // Only this component's own entry goes: one the hooks put under the name stays.
        if (components->get(name) != component) return true;
        take_out(name);
        return true;
    }
    trace("attempt to remove " + name + " from " + entity->get_name() +
              " failed because that component was not attached to this entity",
          "remove");
    return false;
}

void Components::take_out(const std::string& name) {
    const auto at = walks.running() ? components->position(name) : std::nullopt;
    components->remove(name);
    if (at) walks.removed(*at);
}

Components::ComponentPtr Components::get(const std::string& name, bool include_children) const {
    ComponentPtr found = components->get(name);
    if (found || !include_children) return found;
    for (const auto& child : entity->children) {
        if (!child->components_store()) continue;
        if (auto match = child->components_store()->get(name, true)) return match;
    }
    return nullptr;
}

std::vector<Components::ComponentPtr> Components::get_any(const std::string& name,
                                                          bool include_children,
                                                          bool first_match_only) const {
    if (!include_children) return {components->get(name)};
    std::vector<ComponentPtr> result;
    if (ComponentPtr own = components->get(name)) {
        if (first_match_only) return {own};
        result.push_back(own);
    }
    for (const auto& child : entity->children) {
        if (!child->components_store()) continue;
        auto found = child->components_store()->get_any(name, true, first_match_only);
        if (first_match_only && !found.empty()) return {found.front()};
        result.insert(result.end(), found.begin(), found.end());
    }
    return result;
}

bool Components::removing(const Component& component) const {
    return std::any_of(removing_.begin(), removing_.end(),
                       [&](const ComponentPtr& c) { return c.get() == &component; });
}

void Components::end(const ComponentPtr& component) {
    {
        const Removing under_way(*this, component);
        component->onremoved();
        component->ondestroy();
    }
    ended_.emplace(component.get(), component);
}

bool Components::has(const std::string& name) const {
    return components->exists(name);
}

}  // namespace kiln::components
