#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/api/Walks.h"
#include "utilities/structural/OrderedMap.h"

namespace kiln {
class Component;
class Entity;
}  // namespace kiln

namespace kiln::components {

// An entity's components by name, in the order in which their names were first added. It
// refers to its components and never destroys one.
class Components {
public:
    using ComponentPtr = std::shared_ptr<Component>;
    using Backing = std::unordered_map<std::string, ComponentPtr>;
    using Map = structural::OrderedMap<std::string, ComponentPtr, Backing>;

    // The entity owns the store and outlives it.
    explicit Components(Entity* entity);

    // Shared so that a walk keeps it while a hook destroys the entity.
    std::shared_ptr<Map> components;
    Entity* entity = nullptr;
    // The entity's walks over `components` in their order; `remove` keeps them in step.
    loom::api::Walks walks;
    // Each of those walks running now: its position in `walks`, and the names whose components
    // `add` replaced after the walk had reached them, which it calls before going on.
    struct Walk {
        const std::size_t* position = nullptr;
        std::vector<std::string> again;
    };
    std::vector<Walk*> running;
    // Set once the entity's initialisation (reset) has walked its components: a component
    // added after that, by a child's hook, say, is initialised (reset) by `add` even though
    // the entity does not count as initialised (started) until its step ends.
    bool init_walked = false;
    bool reset_walked = false;

    // Drops the map; the store is not used afterwards.
    void destroy();
    // A null component is reported in the trace and gives null. A component of a name already
    // present replaces it in its place; the replaced one is not told. The steps after a hook
    // are left out once the hook destroyed the entity or took the component away again. The
    // caller holds the store and its entity.
    ComponentPtr add(ComponentPtr component);
    // True also when `onremoved` destroyed the entity, which removed everything; that destroy
    // leaves the component being removed alone, so its hooks run once. True, and nothing more,
    // for a component whose removal is under way: its `onremoved` asked again.
    bool remove(const std::string& name);
    // Has the running walks that passed `name` call its new component.
    void revisit(const std::string& name);
    // Whether `remove` is taking `component` out now.
    bool removing(const Component& component) const;
    // The entity's destroy ends `component`: its `onremoved`, then its `ondestroy`, as a removal
    // under way. The entity's walks pass over it from then on, though it stays in the map until
    // the destroy drops the map.
    void end(const ComponentPtr& component);
    bool ended(const Component& component) const {
        return !ended_.empty() && ended_.count(&component) > 0;
    }
    ComponentPtr get(const std::string& name, bool include_children = false) const;
    std::vector<ComponentPtr> get_any(const std::string& name, bool include_children = false,
                                      bool first_match_only = true) const;
    bool has(const std::string& name) const;

private:
    // Drops the entry of `name`, keeping the running walks in step.
    void take_out(const std::string& name);
    // Held while their `onremoved` (and, in the entity's destroy, `ondestroy`) runs.
    std::vector<ComponentPtr> removing_;
    struct Removing {
        Removing(Components& store, const ComponentPtr& component) : removing(store.removing_) {
            removing.push_back(component);
        }
        ~Removing() { removing.pop_back(); }
        std::vector<ComponentPtr>& removing;
    };
    // By address, each held so that no other component takes an ended one's address.
    std::unordered_map<const Component*, ComponentPtr> ended_;
};

}  // namespace kiln::components
