#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputHooks.h"
#include "engine/Objects.h"
#include "platform/api/DispatchList.h"
#include "utilities/structural/OrderedMap.h"
#include "platform/types/Json.h"
#include "render/Quaternion.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "utilities/tween/NamedValues.h"

namespace loom::api {
class Timer;
}

namespace kiln {

class Component;
class Entity;
class Events;
class Scene;
namespace components {
class Components;
}

using EntityPtr = std::shared_ptr<Entity>;

struct EntityOptions {
    // Used as it is; a new transform when none.
    pigment::TransformPtr transform = nullptr;
    // Written back as false when not given.
    std::optional<bool> name_unique = std::nullopt;
    std::optional<std::string> name = std::nullopt;
    // Copied, not shared.
    pigment::VectorPtr pos = nullptr;
    pigment::VectorPtr scale = nullptr;
    // Only the boolean true keeps the entity out of every scene.
    std::optional<loom::types::Json> no_scene = std::nullopt;
    // Wins over `scene` and `no_scene`.
    EntityPtr parent = nullptr;
    std::shared_ptr<Scene> scene = nullptr;
};

// The node of the scene graph: a named emitter with a transform, a parent and ordered children,
// named components, its own event bus, lifecycle flags and an optional fixed update rate.
//
// Ownership: a scene holds its root entities and an entity its children and components, all by
// shared_ptr; parent, scene and scene root are weak references. `destroy` is explicit: the C++
// object stays, inert, for whoever still holds it. Every handler an entity registers holds it
// weakly.
class Entity : public Objects,
               public InputHooks,
               public tween::NamedValues,
               public std::enable_shared_from_this<Entity> {
public:
    using ComponentPtr = std::shared_ptr<Component>;
    using ComponentMap = structural::OrderedMap<std::string, ComponentPtr>;

    // Made and joined to its parent, its scene or the default scene, as the options say.
    static EntityPtr create();
    static EntityPtr create(EntityOptions& options);
    static EntityPtr create(EntityOptions&& options);
    ~Entity() override;

    // Processed in every update; dropped by destroy.
    std::shared_ptr<Events> events;
    // In the order in which they were attached; emptied by destroy. A child leaves without a
    // search, and the walks over the children keep their place when one leaves.
    loom::api::DispatchList<EntityPtr> children;
    bool destroyed = false;
    // Whether a destroy has begun (`destroyed` is set late in it). A step that calls out stops
    // once its callee ended the entity.
    bool ending() const { return destroying_ || destroyed; }
    bool inited = false;
    bool started = false;
    // An inactive entity and its subtree get no updates, fixed updates or forwarded events.
    bool active = true;
    // Drives the fixed updates of a root entity.
    std::shared_ptr<loom::api::Timer> fixed_rate_timer;
    // The record the entity was made from, without its parent and scene.
    std::optional<EntityOptions> options;
    int32_t component_count = 0;

    // Lifecycle hooks for subclasses; each does nothing here. Input and window hooks are
    // called for the events the entity listens to.
    virtual void init() {}
    virtual void update(double /*dt*/) {}
    virtual void onfixedupdate(double /*rate*/) {}
    virtual void onreset() {}
    virtual void ondestroy() {}

    // Components by name, through the entity's store.
    ComponentPtr add(ComponentPtr component);
    bool remove(const std::string& name);
    ComponentPtr get(const std::string& name, bool include_children = false) const;
    std::vector<ComponentPtr> get_any(const std::string& name, bool include_children = false,
                                      bool first_match_only = true) const;
    bool has(const std::string& name) const;
    const ComponentMap& get_components() const;
    // The store itself; null once destroyed.
    components::Components* components_store() const { return components_.get(); }

    // One walk over entities (a scene's update walk, a root's fixed update), for as long as it
    // lives: each entity's update, and each one's fixed update, runs at most once in it, so an
    // entity that joins a parent the walk has not reached yet is not stepped again there. A
    // walk made while another runs is part of that one.
    class StepWalk {
    public:
        StepWalk();
        ~StepWalk();
        StepWalk(const StepWalk&) = delete;
        StepWalk& operator=(const StepWalk&) = delete;

    private:
        bool outer_;
    };

    // The lifecycle steps; a scene (or the parent) drives them. An entity is initialised before
    // it is reset: one reset that never was (made by a hook of the walk that resets it) is
    // initialised first.
    void init_step();
    void reset_step(const std::any& data = {});
    // A second destroy is an assertion failure; one called while the first is under way (from
    // a hook it runs) returns at once.
    void destroy(bool parent_destroying = false);
    void update_step(double dt);
    void fixed_update_step();

    // Input and window events: `listen` binds the entity's forwarder for `event` on its emit
    // source (its scene or its nearest ancestor's) and, unless `forwarder_only`, `handler` on
    // the entity itself.
    std::shared_ptr<Scene> find_emit_source(bool quiet = false) const;
    void listen(int32_t event, Handler handler, bool forwarder_only = false);
    void unlisten(int32_t event, const Handler& handler, bool forwarder_only = false);
    void detach_scene();
    void attach_scene();

    double get_fixed_rate() const { return fixed_rate_; }
    double set_fixed_rate(double rate);
    void stop_fixed_rate_timer();
    void set_fixed_rate_timer(double rate);

    void add_child(const EntityPtr& child);
    void remove_child(const EntityPtr& child);

    // The transform's change listeners; each passes the value on to the components.
    virtual void set_pos_from_transform(const pigment::VectorPtr& pos);
    virtual void set_rotation_from_transform(const pigment::QuaternionPtr& rotation);
    virtual void set_scale_from_transform(const pigment::VectorPtr& scale);
    virtual void set_origin_from_transform(const pigment::VectorPtr& origin);
    virtual void set_parent_from_transform(const pigment::TransformPtr& parent);

    // The transform's local values; a value given is stored, not copied.
    virtual pigment::VectorPtr set_pos(pigment::VectorPtr value);
    virtual pigment::VectorPtr get_pos() const;
    virtual pigment::QuaternionPtr set_rotation(pigment::QuaternionPtr value);
    virtual pigment::QuaternionPtr get_rotation() const;
    virtual pigment::VectorPtr set_scale(pigment::VectorPtr value);
    virtual pigment::VectorPtr get_scale() const;
    virtual pigment::VectorPtr set_origin(pigment::VectorPtr value);
    virtual pigment::VectorPtr get_origin() const;
    // Only stores: the listeners stay on the transform they were hooked to.
    virtual pigment::TransformPtr set_transform(pigment::TransformPtr value);
    virtual pigment::TransformPtr get_transform() const { return transform_; }

    // Refuses this entity itself and any of its descendants.
    EntityPtr set_parent(const EntityPtr& parent);
    EntityPtr get_parent() const { return parent_.lock(); }
    std::shared_ptr<Scene> set_scene(const std::shared_ptr<Scene>& scene);
    std::shared_ptr<Scene> get_scene() const { return scene_.lock(); }
    std::shared_ptr<Scene> set_scene_root(const std::shared_ptr<Scene>& scene);
    std::shared_ptr<Scene> get_scene_root() const { return scene_root_.lock(); }
    bool set_active(bool value) { return active = value; }
    bool get_active() const { return active; }

    // Keeps the scene's entry in step.
    const std::string& set_name(std::string name) override;

    // Named values for tweens: "x", "y" and "z" of the position. A destroyed entity is gone, so
    // a tween still running on it ends without writing.
    loom::types::Json get_property(std::string_view name) const override;
    void set_property(std::string_view name, const loom::types::Json& value) override;
    bool gone() const override { return destroyed; }

    // "kiln Entity: <name> / <count> components:[<names>] / id: <id>".
    std::string toString() const;

protected:
    // Only the field defaults; `construct` finishes the entity.
    Entity() = default;
    void construct(EntityOptions& options, bool has_options = true);

private:
    // Calls `call` on every component in insertion order while there are any.
    template <class Call>
    void each_component(Call&& call);
    // Calls `call` on every child, also those added meanwhile; a child that leaves the list
    // does not make the walk skip the one after it.
    template <class Call>
    void each_child(Call&& call);
    void hook_transform();
    bool has_descendant(const Entity* other) const;
    bool has_ancestor(const Entity* other) const;
    Handler forwarder(int32_t event);
    Handler scene_handler(const char* op);

    double fixed_rate_ = 0;
    pigment::TransformPtr transform_;
    std::shared_ptr<components::Components> components_;
    std::weak_ptr<Entity> parent_;
    std::weak_ptr<Scene> scene_;
    std::weak_ptr<Scene> scene_root_;
    // Set when a destroy begins, long before `destroyed`.
    bool destroying_ = false;
    // The step walks in which the update and the fixed update last ran (0: none).
    uint64_t updated_in_ = 0;
    uint64_t fixed_updated_in_ = 0;
    // The step walk running now (0: none), and the last one numbered.
    static inline uint64_t step_walk_ = 0;
    static inline uint64_t step_walks_ = 0;
};

}  // namespace kiln
