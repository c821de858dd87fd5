#include "engine/Entity.h"

#include <algorithm>
#include <array>

#include "engine/Component.h"
#include "engine/EngineEvent.h"
#include "engine/Events.h"
#include "engine/GamepadEvent.h"
#include "engine/InputEvent.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Scene.h"
#include "engine/TextEvent.h"
#include "engine/TouchEvent.h"
#include "engine/components/Components.h"
#include "render/VectorValues.h"
#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"
#include "platform/api/Timer.h"
#include "platform/text/Number.h"
#include "platform/types/Json.h"

namespace kiln {

namespace {

using pigment::QuaternionPtr;
using pigment::TransformPtr;
using pigment::VectorPtr;

// Calls the entity's hook of one forwarded event with the record the data points to.
template <class Record, void (InputHooks::*hook)(const Record&)>
void call_hook(Entity& entity, const std::any& data) {
    if (const auto* record = std::any_cast<const Record*>(&data); record && *record) {
        (entity.*hook)(**record);
    }
}

struct Forwarded {
    int32_t event;
    const char* forwarder;
    void (*hook)(Entity&, const std::any&);
};

using E = EngineEvent;
using loom::types::WindowEvent;

// In the order in which a scene change unbinds them.
constexpr std::array<Forwarded, 21> forwarded{{
    {E::keyup, "_keyup", call_hook<KeyEvent, &Entity::onkeyup>},
    {E::keydown, "_keydown", call_hook<KeyEvent, &Entity::onkeydown>},
    {E::textinput, "_textinput", call_hook<TextEvent, &Entity::ontextinput>},
    {E::mousedown, "_mousedown", call_hook<MouseEvent, &Entity::onmousedown>},
    {E::mouseup, "_mouseup", call_hook<MouseEvent, &Entity::onmouseup>},
    {E::mousemove, "_mousemove", call_hook<MouseEvent, &Entity::onmousemove>},
    {E::mousewheel, "_mousewheel", call_hook<MouseEvent, &Entity::onmousewheel>},
    {E::touchdown, "_touchdown", call_hook<TouchEvent, &Entity::ontouchdown>},
    {E::touchup, "_touchup", call_hook<TouchEvent, &Entity::ontouchup>},
    {E::touchmove, "_touchmove", call_hook<TouchEvent, &Entity::ontouchmove>},
    {E::inputup, "_inputup", call_hook<InputEvent, &Entity::oninputup>},
    {E::inputdown, "_inputdown", call_hook<InputEvent, &Entity::oninputdown>},
    {E::gamepaddown, "_gamepaddown", call_hook<GamepadEvent, &Entity::ongamepaddown>},
    {E::gamepadup, "_gamepadup", call_hook<GamepadEvent, &Entity::ongamepadup>},
    {E::gamepadaxis, "_gamepadaxis", call_hook<GamepadEvent, &Entity::ongamepadaxis>},
    {E::gamepaddevice, "_gamepaddevice", call_hook<GamepadEvent, &Entity::ongamepaddevice>},
    {E::window_moved, "_windowmoved", call_hook<WindowEvent, &Entity::onwindowmoved>},
    {E::window_resized, "_windowresized", call_hook<WindowEvent, &Entity::onwindowresized>},
    {E::window_sizechanged, "_windowsized", call_hook<WindowEvent, &Entity::onwindowsized>},
    {E::window_minimized, "_windowminimized", call_hook<WindowEvent, &Entity::onwindowminimized>},
    {E::window_restored, "_windowrestored", call_hook<WindowEvent, &Entity::onwindowrestored>},
}};

const Forwarded* forwarded_of(int32_t event) {
    auto found = std::find_if(forwarded.begin(), forwarded.end(),
                              [event](const Forwarded& f) { return f.event == event; });
    return found == forwarded.end() ? nullptr : &*found;
}

void log(std::string_view message) {
    loom::api::Debug::log("Entity", "entity", message);
}

VectorPtr copy_of(const VectorPtr& v) {
    return pigment::Vector::create(v->x(), v->y(), v->z(), v->w);
}

}  // namespace

EntityPtr Entity::create() {
    EntityOptions none;
    EntityPtr entity(new Entity());
    entity->construct(none, false);
    return entity;
}

EntityPtr Entity::create(EntityOptions& options) {
    EntityPtr entity(new Entity());
    entity->construct(options);
    return entity;
}

EntityPtr Entity::create(EntityOptions&& options) {
    return create(options);
}

Entity::~Entity() {
    // Its run holds the entity weakly; a timer left running would only fire into nothing.
    if (fixed_rate_timer) fixed_rate_timer->stop();
}

void Entity::construct(EntityOptions& given, bool has_options) {
    Objects::set_name("entity");
    set_name(get_name() + "." + get_id());
    if (has_options) {
        options = given;
        options->parent = nullptr;
        options->scene = nullptr;
    }
    components_ = std::make_shared<components::Components>(this);
    children.clear();
    events = std::make_shared<Events>();
    set_transform(has_options && given.transform ? given.transform : pigment::Transform::create());
    hook_transform();

    bool join = true;
    std::shared_ptr<Scene> chosen;
    bool chose = false;
    if (has_options) {
        if (!given.name_unique) given.name_unique = false;
        if (options) options->name_unique = given.name_unique;
        if (given.name) {
            set_name(*given.name);
            if (*given.name_unique) set_name(*given.name + "." + get_id());
        }
        if (given.pos) set_pos(copy_of(given.pos));
        if (given.scale) set_scale(copy_of(given.scale));
        join = !loom::types::is_true(given.no_scene);
        if (given.parent) {
            set_parent(given.parent);
            chose = true;
        } else if (!join) {
            chose = true;
        } else if (given.scene) {
            set_scene(given.scene);
            chose = true;
        }
    }
    if (!chose) set_scene(Kiln::scene);
    if (auto scene = get_scene()) scene->add(shared_from_this());
}

void Entity::hook_transform() {
    std::weak_ptr<Entity> weak = weak_from_this();
    TransformPtr t = get_transform();
    t->listen_pos(
        pigment::Transform::VectorHandler(weak, "set_pos_from_transform", [weak](VectorPtr v) {
            if (auto self = weak.lock()) self->set_pos_from_transform(v);
        }));
    t->listen_scale(
        pigment::Transform::VectorHandler(weak, "set_scale_from_transform", [weak](VectorPtr v) {
            if (auto self = weak.lock()) self->set_scale_from_transform(v);
        }));
    t->listen_origin(
        pigment::Transform::VectorHandler(weak, "set_origin_from_transform", [weak](VectorPtr v) {
            if (auto self = weak.lock()) self->set_origin_from_transform(v);
        }));
    t->listen_parent(pigment::Transform::TransformHandler(
        weak, "set_parent_from_transform", [weak](TransformPtr p) {
            if (auto self = weak.lock()) self->set_parent_from_transform(p);
        }));
    t->listen_rotation(pigment::Transform::QuaternionHandler(
        weak, "set_rotation_from_transform", [weak](QuaternionPtr q) {
            if (auto self = weak.lock()) self->set_rotation_from_transform(q);
        }));
}

template <class Call>
void Entity::each_component(Call&& call) {
    if (component_count <= 0 || !components_) return;
    // Held here: a hook may destroy the entity and its store, whose map then has no backing.
    std::shared_ptr<components::Components> store = components_;
    std::shared_ptr<components::Components::Map> map = store->components;
    components::Components::Walk walk;
    store->running.push_back(&walk);
    struct Leave {
        std::vector<components::Components::Walk*>& running;
        components::Components::Walk* walk;
        ~Leave() { running.erase(std::find(running.begin(), running.end(), walk)); }
    } leave{store->running, &walk};
    const auto call_at = [&](const std::string& name) {
        ComponentPtr component = map->get(name);
        if (component && !store->ended(*component)) call(*component);
    };
    store->walks.walk(
        map->keys(),
        [&](const std::string& name) {
            if (!map->map) return false;
            call_at(name);
            // A component that took the place of one this walk had reached gets its call too.
            while (!walk.again.empty() && map->map) {
                const std::string again = walk.again.front();
                walk.again.erase(walk.again.begin());
                // Taken out since, and listed again where the walk has yet to go: it is called
                // there.
                const auto at = map->position(again);
                if (at && *at < *walk.position) call_at(again);
            }
            return true;
        },
        &walk.position);
}

template <class Call>
void Entity::each_child(Call&& call) {
    children.walk([&call](const EntityPtr& child) { call(*child); });
}

// Components

Entity::ComponentPtr Entity::add(ComponentPtr component) {
    DebugError::assert_not_null(components_, "components", "the entity is destroyed");
    // Held: the component's hooks may destroy this entity, its store with it.
    EntityPtr self = shared_from_this();
    std::shared_ptr<components::Components> store = components_;
    if (component) ++component_count;
    return store->add(std::move(component));
}

bool Entity::remove(const std::string& name) {
    DebugError::assert_not_null(components_, "components", "the entity is destroyed");
    EntityPtr self = shared_from_this();
    std::shared_ptr<components::Components> store = components_;
    // Asked for again by a hook of the component's removal under way: that removal counts it.
    const ComponentPtr current = store->get(name);
    const bool again = current && store->removing(*current);
    bool removed = store->remove(name);
    if (removed && !again) --component_count;
    return removed;
}

Entity::ComponentPtr Entity::get(const std::string& name, bool include_children) const {
    return components_ ? components_->get(name, include_children) : nullptr;
}

std::vector<Entity::ComponentPtr> Entity::get_any(const std::string& name, bool include_children,
                                                  bool first_match_only) const {
    if (!components_) return {};
    return components_->get_any(name, include_children, first_match_only);
}

bool Entity::has(const std::string& name) const {
    return components_ && components_->has(name);
}

const Entity::ComponentMap& Entity::get_components() const {
    DebugError::assert_not_null(components_, "components", "the entity is destroyed");
    return *components_->components;
}

// Lifecycle

// Every step holds the entity while it calls out, and stops as soon as a hook ended it: the
// rest of the step belongs to an entity that is gone.

void Entity::init_step() {
    if (ending()) return;
    EntityPtr self = shared_from_this();
    init();
    if (ending()) return;
    emit(EngineEvent::init);
    if (ending()) return;
    each_component([](Component& c) { c.init(); });
    if (ending()) return;
    components_->init_walked = true;
    each_child([](Entity& child) { child.init_step(); });
    if (ending()) return;
    inited = true;
}

void Entity::reset_step(const std::any& data) {
    if (ending()) return;
    EntityPtr self = shared_from_this();
    if (!inited) {
        init_step();
        if (ending() || !inited) return;
    }
    onreset();
    if (ending()) return;
    emit(EngineEvent::reset);
    if (ending()) return;
    each_component([](Component& c) { c.onreset(); });
    if (ending()) return;
    components_->reset_walked = true;
    each_child([&data](Entity& child) { child.reset_step(data); });
    if (ending()) return;
    set_fixed_rate_timer(fixed_rate_);
    started = true;
}

Entity::StepWalk::StepWalk() : outer_(step_walk_ == 0) {
    if (outer_) step_walk_ = ++step_walks_;
}

Entity::StepWalk::~StepWalk() {
    if (outer_) step_walk_ = 0;
}

void Entity::update_step(double dt) {
    if (ending() || !active || !inited || !started) return;
    // Updated already in this walk (before it joined a parent the walk reached later).
    const StepWalk walk;
    if (updated_in_ == step_walk_) return;
    updated_in_ = step_walk_;
    EntityPtr self = shared_from_this();
    // Held too: its clean listeners may destroy the entity, which drops its transform.
    if (TransformPtr transform = transform_) transform->clean_check();
    if (ending()) return;
    update(dt);
    if (ending()) return;
    if (std::shared_ptr<Events> bus = events) bus->process();
    if (ending()) return;
    each_component([dt](Component& c) { c.update(dt); });
    if (ending()) return;
    each_child([dt](Entity& child) { child.update_step(dt); });
}

void Entity::fixed_update_step() {
    if (ending() || !active || !inited || !started) return;
    const StepWalk walk;
    if (fixed_updated_in_ == step_walk_) return;
    fixed_updated_in_ = step_walk_;
    EntityPtr self = shared_from_this();
    emit(EngineEvent::fixedupdate);
    if (ending()) return;
    onfixedupdate(fixed_rate_);
    if (ending()) return;
    each_component([this](Component& c) { c.onfixedupdate(fixed_rate_); });
    if (ending()) return;
    each_child([](Entity& child) { child.fixed_update_step(); });
}

void Entity::destroy(bool parent_destroying) {
    // Reached again from a hook of the destroy under way (a child's `ondestroy` destroying its
    // parent): that destroy does the work, once.
    if (destroying_ && !destroyed) return;
    DebugError::assert_that(!destroyed, "destroyed == false",
                            "entity / destroying repeatedly " + get_name());
    destroying_ = true;
    // Held: leaving the scene or the parent may drop the last other owner.
    EntityPtr self = shared_from_this();
    // A child that a sibling's hook destroyed already is left alone. A child that a hook of
    // this destroy attached after the walk goes the same way at the next call: a destroyed
    // entity has no children.
    const auto end_children = [this] {
        each_child([](Entity& child) {
            if (!child.ending()) child.destroy(true);
        });
        children.clear();
    };
    each_child([](Entity& child) {
        if (!child.ending()) child.destroy(true);
    });
    // A component whose removal is under way (its `onremoved` ended the entity) is left to it.
    // Nothing reaches a component after its `ondestroy`, also when a later one's hook moves
    // the entity.
    each_component([store = components_](Component& c) {
        if (!store->removing(c)) store->end(c.shared_from_this());
    });
    end_children();
    if (components_) components_->destroy();
    components_.reset();
    emit(EngineEvent::destroy);
    ondestroy();
    // Its bus calls nothing after its `ondestroy`, though the hooks of the late children ended
    // below fire it. The pointer stays until the end, as before.
    if (std::shared_ptr<Events> bus = events) bus->destroy();
    end_children();
    // A parent whose own destroy destroys this one empties its children itself; a hook of this
    // destroy may have moved it under another parent, which it leaves.
    if (EntityPtr parent = get_parent(); parent && (!parent_destroying || !parent->ending()))
        parent->remove_child(self);
    stop_fixed_rate_timer();
    destroyed = true;
    inited = false;
    started = false;
    // Forwarders bound on an ancestor's scene go too, so nothing is left calling into it.
    if (auto source = find_emit_source(true)) {
        for (const Forwarded& f : forwarded) source->off(f.event, forwarder(f.event));
    }
    if (auto scene = get_scene()) scene->remove(self);
    if (std::shared_ptr<Events> bus = events) bus->destroy();
    events.reset();
    if (TransformPtr transform = transform_) {
        transform->destroy();
        set_transform(nullptr);
    }
    emitter_destroy();
    set_id("");
}

double Entity::set_fixed_rate(double rate) {
    fixed_rate_ = rate;
    if (started) set_fixed_rate_timer(rate);
    return fixed_rate_;
}

void Entity::stop_fixed_rate_timer() {
    if (fixed_rate_timer) fixed_rate_timer->stop();
    fixed_rate_timer = nullptr;
}

void Entity::set_fixed_rate_timer(double rate) {
    stop_fixed_rate_timer();
    if (rate == 0 || get_parent() || destroyed) return;
    fixed_rate_timer = loom::api::Timer::create(rate);
    fixed_rate_timer->run = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->fixed_update_step();
    };
}

// Forwarding

Entity::Handler Entity::forwarder(int32_t event) {
    const Forwarded* f = forwarded_of(event);
    std::weak_ptr<Entity> weak = weak_from_this();
    return Handler(weak, f->forwarder, [weak, f](const std::any& data) {
        auto self = weak.lock();
        if (!self || !self->active || !self->inited || !self->started) return;
        f->hook(*self, data);
        if (!self->ending()) self->emit(f->event, data);
    });
}

Entity::Handler Entity::scene_handler(const char* op) {
    std::weak_ptr<Entity> weak = weak_from_this();
    if (std::string_view(op) == "_reset") {
        return Handler(weak, op, [weak](const std::any& data) {
            if (auto self = weak.lock()) self->reset_step(data);
        });
    }
    return Handler(weak, op, [weak](const std::any& data) {
        auto self = weak.lock();
        if (!self || self->ending()) return;
        const bool* flag = std::any_cast<bool>(&data);
        self->destroy(flag && *flag);
    });
}

std::shared_ptr<Scene> Entity::find_emit_source(bool quiet) const {
    if (auto scene = get_scene()) return scene;
    for (EntityPtr at = get_parent(); at; at = at->get_parent()) {
        if (auto scene = at->get_scene()) return scene;
    }
    if (!quiet) log("entity has no parent or scene, currently no core events will reach it.");
    return nullptr;
}

void Entity::listen(int32_t event, Handler handler, bool forwarder_only) {
    if (!forwarder_only) on(event, std::move(handler));
    auto source = find_emit_source(false);
    if (source && forwarded_of(event)) source->on(event, forwarder(event));
}

void Entity::unlisten(int32_t event, const Handler& handler, bool forwarder_only) {
    auto source = find_emit_source(true);
    if (!forwarder_only) off(event, handler);
    if (source && forwarded_of(event)) source->off(event, forwarder(event));
}

void Entity::attach_scene() {
    auto scene = get_scene();
    if (!scene) return;
    scene->on(EngineEvent::reset, scene_handler("_reset"));
    scene->on(EngineEvent::destroy, scene_handler("destroy"));
}

void Entity::detach_scene() {
    auto scene = get_scene();
    if (!scene) return;
    scene->off(EngineEvent::reset, scene_handler("_reset"));
    scene->off(EngineEvent::destroy, scene_handler("destroy"));
    for (const Forwarded& f : forwarded) scene->off(f.event, forwarder(f.event));
}

// Tree and scene

bool Entity::has_descendant(const Entity* other) const {
    for (const EntityPtr& child : children) {
        if (child.get() == other || child->has_descendant(other)) return true;
    }
    return false;
}

bool Entity::has_ancestor(const Entity* other) const {
    for (EntityPtr at = get_parent(); at; at = at->get_parent()) {
        if (at.get() == other) return true;
    }
    return false;
}

EntityPtr Entity::set_parent(const EntityPtr& parent) {
    DebugError::assert_that(parent.get() != this, "other != this",
                            "Entity setting itself as parent makes no sense");
    // A child that a destroy took out of its parent's children still names that parent until
    // its own destroy ends: the way up from the new parent tells a descendant too.
    DebugError::assert_that(
        !parent || !(has_descendant(parent.get()) || parent->has_ancestor(this)),
        "other is not a descendant of this",
        "Entity setting its own descendant as parent makes a cycle");
    EntityPtr self = shared_from_this();
    const EntityPtr old = get_parent();
    if (old) old->remove_child(self);
    parent_ = parent;
    if (!parent) {
        // Held: the transform's parent listeners (components' hooks) may destroy the entity.
        if (TransformPtr transform = transform_) transform->set_parent(nullptr);
        // Or given another parent by them: it stays where they put it.
        if (ending() || get_parent()) return parent;
        // A child that they made a root again is in its scene already and counted there, even
        // when a newcomer has since taken its name in the scene's map.
        if (old && get_scene()) return parent;
        if (auto root = get_scene_root()) root->add(self);
    } else {
        // Only a root's timer drives fixed updates: a child gets them through its root.
        stop_fixed_rate_timer();
        parent->add_child(self);
        if (TransformPtr transform = transform_) transform->set_parent(parent->get_transform());
    }
    return parent;
}

void Entity::add_child(const EntityPtr& child) {
    children.push_back(child);
    child->set_scene_root(get_scene_root());
    if (auto scene = child->get_scene()) {
        scene->remove(child);
        return;
    }
    auto root = get_scene_root();
    if (!root) return;
    if (inited && !child->inited) root->delayed_init_entities.push_back(child);
    if (started && !child->started) root->delayed_reset_entities.push_back(child);
}

void Entity::remove_child(const EntityPtr& child) {
    children.erase_first(child);
}

std::shared_ptr<Scene> Entity::set_scene(const std::shared_ptr<Scene>& scene) {
    detach_scene();
    scene_ = scene;
    attach_scene();
    return get_scene();
}

std::shared_ptr<Scene> Entity::set_scene_root(const std::shared_ptr<Scene>& scene) {
    scene_root_ = scene;
    each_child([&scene](Entity& child) { child.set_scene_root(scene); });
    return scene;
}

const std::string& Entity::set_name(std::string name) {
    if (auto scene = get_scene()) {
        auto current = scene->entities.find(get_name());
        // Only this entity's own entry moves; another of the same name keeps its place.
        if (current != scene->entities.end() && current->second.get() == this) {
            scene->entities.erase(current);
        }
        scene->handle_duplicate_warning(name);
        scene->entities[name] = shared_from_this();
        scene->has_changed = true;
    }
    return Objects::set_name(std::move(name));
}

// Transform

void Entity::set_pos_from_transform(const VectorPtr& pos) {
    each_component([&pos](Component& c) { c.entity_pos_change(pos); });
}

void Entity::set_rotation_from_transform(const QuaternionPtr& rotation) {
    each_component([&rotation](Component& c) { c.entity_rotation_change(rotation); });
}

void Entity::set_scale_from_transform(const VectorPtr& scale) {
    each_component([&scale](Component& c) { c.entity_scale_change(scale); });
}

void Entity::set_origin_from_transform(const VectorPtr& origin) {
    each_component([&origin](Component& c) { c.entity_origin_change(origin); });
}

void Entity::set_parent_from_transform(const TransformPtr& parent) {
    each_component([&parent](Component& c) { c.entity_parent_change(parent); });
}

namespace {
pigment::Transform& live(const TransformPtr& transform) {
    DebugError::assert_not_null(transform, "transform", "the entity is destroyed");
    return *transform;
}
}  // namespace

namespace {

// The position's setter for a tweened name; null for a name the entity does not have.
bool position_name(std::string_view name) {
    return name == "x" || name == "y" || name == "z";
}

}  // namespace

loom::types::Json Entity::get_property(std::string_view name) const {
    const VectorPtr pos = get_pos();
    if (!pos || !position_name(name)) return nullptr;
    return pigment::VectorValues::field(*pos, name);
}

void Entity::set_property(std::string_view name, const loom::types::Json& value) {
    if (!position_name(name)) invalid_field(name);
    const VectorPtr pos = get_pos();
    if (pos && value.is_number()) pigment::VectorValues::set_field(*pos, name, value.get<double>());
}

// The setters hold the transform: its listeners (the components' hooks) may destroy the
// entity, which lets go of it. An entity ended that way answers null, as its transform does.
VectorPtr Entity::set_pos(VectorPtr value) {
    const TransformPtr transform = transform_;
    live(transform).set_pos(std::move(value));
    return transform->get_pos();
}
VectorPtr Entity::get_pos() const {
    return transform_ ? transform_->get_pos() : nullptr;
}
QuaternionPtr Entity::set_rotation(QuaternionPtr value) {
    const TransformPtr transform = transform_;
    live(transform).set_rotation(std::move(value));
    return transform->get_rotation();
}
QuaternionPtr Entity::get_rotation() const {
    return transform_ ? transform_->get_rotation() : nullptr;
}
VectorPtr Entity::set_scale(VectorPtr value) {
    const TransformPtr transform = transform_;
    live(transform).set_scale(std::move(value));
    return transform->get_scale();
}
VectorPtr Entity::get_scale() const {
    return transform_ ? transform_->get_scale() : nullptr;
}
VectorPtr Entity::set_origin(VectorPtr value) {
    const TransformPtr transform = transform_;
    return live(transform).set_origin(std::move(value));
}
VectorPtr Entity::get_origin() const {
    return transform_ ? transform_->get_origin() : nullptr;
}
TransformPtr Entity::set_transform(TransformPtr value) {
    transform_ = std::move(value);
    return transform_;
}

std::string Entity::toString() const {
    std::string names;
    int32_t count = 0;
    if (components_) {
        const auto& keys = components_->components->keys();
        count = static_cast<int32_t>(keys.size());
        for (size_t i = 0; i < keys.size(); ++i) names += (i ? ", " : "") + keys[i];
    }
    return "kiln Entity: " + get_name() + " / " + std::to_string(count) + " components:[" + names +
           "] / id: " + get_id();
}

}  // namespace kiln
