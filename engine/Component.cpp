/*
 * Forwards a component's operations to the entity it is attached to, which it reaches through a
 * weak pointer set by set_entity. Operations that change the entity or its components hold a
 * strong pointer for the whole call, since the entity's hooks may drop every other hold on it;
 * read-only ones go through owner(). Any forwarded call on an unattached component fails an
 * assertion, while toString works without an entity.
 */
#include "engine/Component.h"

#include "engine/Entity.h"
#include "utilities/base/DebugError.h"

namespace kiln {

namespace {

// The entity, held by the caller for the whole call: the entity's hooks may destroy it, which
// drops the scene's or the parent's hold.
std::shared_ptr<Entity> attached(const Component& component) {
    auto entity = component.get_entity();
    DebugError::assert_not_null(entity, "entity", "the component is not attached to an entity");
    return entity;
}

std::string name_of(const ComponentOptions& options) {
    std::string name = options.name.value_or("");
    // value_or turns the missing case into the empty one, so one test covers both.
    return name.empty() ? ID::fresh_id() : name;
}

}  // namespace

Component::Component(const ComponentOptions& options) : ID(name_of(options)) {}

// The strong pointer from attached() is a temporary, so the reference stays valid only to the end
// of the caller's full expression, as in owner().get(name, false).
Entity& Component::owner() const {
    return *attached(*this);
}

std::shared_ptr<Component> Component::add(std::shared_ptr<Component> component) {
    // The temporary strong pointer lives until add returns, through any hooks the entity runs on
    // the way.
    return attached(*this)->add(std::move(component));
}

bool Component::remove(const std::string& name) {
    return attached(*this)->remove(name);
}

std::shared_ptr<Component> Component::get(const std::string& name, bool include_children) const {
    return owner().get(name, include_children);
}

std::vector<std::shared_ptr<Component>> Component::get_any(const std::string& name,
                                                           bool include_children,
                                                           bool first_match_only) const {
    return owner().get_any(name, include_children, first_match_only);
}

bool Component::has(const std::string& name) const {
    return owner().has(name);
}

std::shared_ptr<Entity> Component::set_entity(const std::shared_ptr<Entity>& entity) {
    // The detach hook runs while the old entity is still stored and the attach hook after the new
    // one is, so each hook sees the entity it concerns.
    detach_entity();
    entity_ = entity;
    attach_entity();
    // Null when null was passed.
    return entity_.lock();
}

pigment::VectorPtr Component::get_pos() const {
    return owner().get_pos();
}
pigment::VectorPtr Component::set_pos(pigment::VectorPtr value) {
    return attached(*this)->set_pos(std::move(value));
}
pigment::QuaternionPtr Component::get_rotation() const {
    return owner().get_rotation();
}
pigment::QuaternionPtr Component::set_rotation(pigment::QuaternionPtr value) {
    return attached(*this)->set_rotation(std::move(value));
}
pigment::VectorPtr Component::get_scale() const {
    return owner().get_scale();
}
pigment::VectorPtr Component::set_scale(pigment::VectorPtr value) {
    return attached(*this)->set_scale(std::move(value));
}
pigment::VectorPtr Component::get_origin() const {
    return owner().get_origin();
}
pigment::VectorPtr Component::set_origin(pigment::VectorPtr value) {
    return attached(*this)->set_origin(std::move(value));
}
pigment::TransformPtr Component::get_transform() const {
    return owner().get_transform();
}
pigment::TransformPtr Component::set_transform(pigment::TransformPtr value) {
    return attached(*this)->set_transform(std::move(value));
}

std::string Component::toString() const {
    // Locks directly instead of going through attached(), so an unattached component prints "null"
    // instead of failing.
    auto entity = entity_.lock();
    return "kiln Component: " + name + " on " + (entity ? entity->get_name() : "null") +
           " / id: " + id;
}

}  // namespace kiln
