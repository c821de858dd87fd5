#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/InputHooks.h"
#include "render/Quaternion.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/common/ID.h"

namespace kiln {

class Entity;

struct ComponentOptions {
    std::optional<std::string> name = std::nullopt;
};

// Behaviour attached to one entity under its name. The entity drives the lifecycle hooks;
// the input and window hooks are for subclasses that listen by themselves (the entity does not
// pass events to its components). The entity is held weakly: it owns its components.
class Component : public ID, public InputHooks, public std::enable_shared_from_this<Component> {
public:
    // A missing or empty name becomes a fresh unique id.
    explicit Component(const ComponentOptions& options = {});

    virtual void init() {}
    virtual void update(double /*dt*/) {}
    virtual void onadded() {}
    virtual void onremoved() {}
    virtual void onfixedupdate(double /*rate*/) {}
    virtual void onreset() {}
    virtual void ondestroy() {}

    // The entity's transform changed; each gets the new value.
    virtual void entity_pos_change(const pigment::VectorPtr& /*pos*/) {}
    virtual void entity_scale_change(const pigment::VectorPtr& /*scale*/) {}
    virtual void entity_rotation_change(const pigment::QuaternionPtr& /*rotation*/) {}
    virtual void entity_origin_change(const pigment::VectorPtr& /*origin*/) {}
    virtual void entity_parent_change(const pigment::TransformPtr& /*parent*/) {}

    // Shortcuts to the entity's operations of the same names; they need an attached entity.
    std::shared_ptr<Component> add(std::shared_ptr<Component> component);
    bool remove(const std::string& name);
    std::shared_ptr<Component> get(const std::string& name, bool include_children = false) const;
    std::vector<std::shared_ptr<Component>> get_any(const std::string& name,
                                                    bool include_children = false,
                                                    bool first_match_only = true) const;
    bool has(const std::string& name) const;

    // Around a change of entity, for subclasses; both do nothing here.
    virtual void detach_entity() {}
    virtual void attach_entity() {}
    std::shared_ptr<Entity> set_entity(const std::shared_ptr<Entity>& entity);
    std::shared_ptr<Entity> get_entity() const { return entity_.lock(); }

    // The entity's transform values; they need an attached entity.
    pigment::VectorPtr get_pos() const;
    pigment::VectorPtr set_pos(pigment::VectorPtr value);
    pigment::QuaternionPtr get_rotation() const;
    pigment::QuaternionPtr set_rotation(pigment::QuaternionPtr value);
    pigment::VectorPtr get_scale() const;
    pigment::VectorPtr set_scale(pigment::VectorPtr value);
    pigment::VectorPtr get_origin() const;
    pigment::VectorPtr set_origin(pigment::VectorPtr value);
    pigment::TransformPtr get_transform() const;
    pigment::TransformPtr set_transform(pigment::TransformPtr value);

    // "kiln Component: <name> on <entity name> / id: <id>".
    std::string toString() const;

private:
    Entity& owner() const;

    std::weak_ptr<Entity> entity_;
};

}  // namespace kiln
