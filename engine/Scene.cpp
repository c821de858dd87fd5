/*
 * Holds a scene's entities by name and relays the engine's events onto the scene's own emitter.
 * `construct` subscribes the handlers built by `relays` to the global engine and initialises at
 * once when the engine already has. `add` stores an entity under its name and, once the scene has
 * initialised or started, queues it. The next `update` drains that queue in
 * `handle_delayed_additions` before emitting update and stepping each entity. `init` repeats
 * passes until none initialises anything, then emits init and resets; `destroy` must run once,
 * unsubscribing the relays and emitting destroy.
 */
#include "engine/Scene.h"

#include <source_location>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Kiln.h"
#include "engine/debug/SceneDebugView.h"
#include "utilities/Pattern.h"
#include "utilities/base/DebugError.h"
#include "platform/api/Debug.h"
#include "platform/types/Error.h"

namespace kiln {

namespace {

// The default source_location argument captures the caller's file and line; `method` names the
// Scene method in the trace.
void trace(const std::string& message, const char* method,
           std::source_location where = std::source_location::current()) {
    loom::api::Debug::trace(
        loom::api::Debug::format("Scene", "scene", message),
        loom::api::TracePosition{where.file_name(), static_cast<int>(where.line()), "kiln.Scene",
                                 method});
}

// Null when there is no debug object or its Scenes view is not a SceneDebugView.
std::shared_ptr<debug::SceneDebugView> scene_view() {
    if (!Kiln::debug) return nullptr;
    return std::dynamic_pointer_cast<debug::SceneDebugView>(Kiln::debug->get_view("Scenes"));
}

// The entities present now, so that changes during a walk do not disturb it.
std::vector<Scene::EntityPtr> snapshot(const std::map<std::string, Scene::EntityPtr>& entities) {
    std::vector<Scene::EntityPtr> out;
    out.reserve(entities.size());
    for (const auto& [name, entity] : entities) out.push_back(entity);
    return out;
}

}  // namespace

std::shared_ptr<Scene> Scene::create(std::optional<std::string> name) {
    // `construct` runs only after the shared_ptr owns the scene, since it needs weak_from_this and
    // shared_from_this.
    std::shared_ptr<Scene> scene(new Scene(std::move(name).value_or("untitled scene")));
    scene->construct();
    return scene;
}

std::vector<std::pair<int32_t, Scene::Handler>> Scene::relays() {
    using E = EngineEvent;
    // Every handler holds the scene weakly, so a scene dropped without `destroy` leaves its
    // handlers doing nothing.
    std::weak_ptr<Scene> weak = weak_from_this();
    // Re-emits `event` on the scene with the data it came with (none for the render events).
    auto relay = [weak](int32_t event, const char* op, bool with_data) {
        return std::pair<int32_t, Handler>(
            event, Handler(weak, op, [weak, event, with_data](const std::any& data) {
                if (auto self = weak.lock()) self->emit(event, with_data ? data : std::any{});
            }));
    };
    std::vector<std::pair<int32_t, Handler>> list;
    // Init, destroy and update call the scene's own methods instead of being relayed.
    list.emplace_back(E::init, Handler(weak, "init", [weak](const std::any&) {
                          if (auto self = weak.lock()) self->init();
                      }));
    list.emplace_back(E::destroy, Handler(weak, "_destroy", [weak](const std::any&) {
                          if (auto self = weak.lock()) self->destroy();
                      }));
    list.emplace_back(E::update, Handler(weak, "update", [weak](const std::any& data) {
                          auto self = weak.lock();
                          // Data that is not a double gives an update of 0 seconds.
                          const double* dt = std::any_cast<double>(&data);
                          if (self) self->update(dt ? *dt : 0);
                      }));
    list.push_back(relay(E::prerender, "prerender", false));
    list.push_back(relay(E::postrender, "postrender", false));
    list.push_back(relay(E::render, "render", false));
    const std::pair<int32_t, const char*> relayed[] = {
        {E::keydown, "keydown"},
        {E::keyup, "keyup"},
        {E::textinput, "textinput"},
        {E::inputup, "inputup"},
        {E::inputdown, "inputdown"},
        {E::mouseup, "mouseup"},
        {E::mousedown, "mousedown"},
        {E::mousemove, "mousemove"},
        {E::mousewheel, "mousewheel"},
        {E::touchup, "touchup"},
        {E::touchdown, "touchdown"},
        {E::touchmove, "touchmove"},
        {E::gamepadup, "gamepadup"},
        {E::gamepaddown, "gamepaddown"},
        {E::gamepadaxis, "gamepadaxis"},
        {E::gamepaddevice, "gamepaddevice"},
        {E::window_moved, "windowmoved"},
        {E::window_resized, "windowresized"},
        {E::window_sizechanged, "windowsized"},
        {E::window_minimized, "windowminimized"},
        {E::window_restored, "windowrestored"},
    };
    // Input and window events keep their data.
    for (const auto& [event, op] : relayed) list.push_back(relay(event, op, true));
    return list;
}

void Scene::construct() {
    for (auto& [event, handler] : relays()) Kiln::on(event, std::move(handler));
    // A scene made after the engine initialised would never get the init event, so it initialises
    // here.
    if (Kiln::core && Kiln::core->inited) init();
    if (auto view = scene_view()) view->add_scene(shared_from_this());
}

void Scene::handle_duplicate_warning(const std::string& name) {
    // Only warns; `add` replaces the entry regardless.
    if (!entities.contains(name)) return;
    trace(get_name() + " / adding a second entity named " + name +
              "!\r\n                This will replace the existing one, possibly leaving the "
              "previous one in limbo.",
          "handle_duplicate_warning");
}

void Scene::add(const EntityPtr& entity) {
    DebugError::assert_not_null(entity, "entity",
                                "can't put entity in a scene if the entity is null.");
    handle_duplicate_warning(entity->get_name());
    auto self = shared_from_this();
    entity->set_scene(self);
    entity->set_scene_root(self);
    entities[entity->get_name()] = entity;
    // The count rises on every add, even one that replaced a same-named entry, so it can exceed
    // the map's size.
    ++entity_count;
    // An entity added after init or start gets its init and reset at the next update, not here.
    if (inited) delayed_init_entities.push_back(entity);
    if (started) delayed_reset_entities.push_back(entity);
    has_changed = true;
}

bool Scene::remove(const EntityPtr& entity) {
    DebugError::assert_not_null(entity, "entity",
                                "can't remove entity from a scene if the entity is null.");
    // Marked changed even when the removal is refused.
    has_changed = true;
    if (entity->get_scene().get() != this) {
        trace("can't remove the entity(`" + entity->get_name() + "`) from this scene(`" +
                  get_name() + "`), it is not mine (entity.scene != this)",
              "remove");
        return false;
    }
    // Held: the map's entry may be the last owner.
    EntityPtr held = entity;
    held->set_scene(nullptr);
    // Dropped before the lookup, so the count falls even when false is returned.
    --entity_count;
    auto found = entities.find(held->get_name());
    // Another entity that took over the name keeps its entry.
    if (found == entities.end() || found->second != held) return false;
    entities.erase(found);
    return true;
}

Scene::EntityPtr Scene::get(const std::string& name) const {
    auto found = entities.find(name);
    return found == entities.end() ? nullptr : found->second;
}

std::vector<Scene::EntityPtr>& Scene::get_named_like(const std::string& name,
                                                     std::vector<EntityPtr>& into) {
    // An empty scene leaves `into` untouched; otherwise matches are appended without clearing it.
    if (entity_count <= 0) return into;
    std::unique_ptr<utils::Pattern> pattern;
    try {
        // The name is a pattern, not a literal. For example, "enemy" matches "enemy.1" but not
        // "enemy", since a dot must follow the name.
        pattern = std::make_unique<utils::Pattern>("^((?:" + name + ")[.]{1})",
                                                   utils::Pattern::Options{});
    } catch (const loom::types::Error&) {
        // A name that makes no valid pattern matches nothing.
        return into;
    }
    for (const EntityPtr& entity : snapshot(entities)) {
        if (entity && pattern->search(entity->get_name())) into.push_back(entity);
    }
    return into;
}

void Scene::empty() {
    if (entity_count <= 0) return;
    for (const EntityPtr& entity : snapshot(entities)) {
        // The global camera, null entries and already destroyed entities are left alone.
        if (!entity || entity.get() == static_cast<Entity*>(Kiln::camera.get())) continue;
        if (!entity->destroyed) entity->destroy();
    }
}

// The walks below hold the scene and stop once an entity's hook destroyed it.

void Scene::init() {
    auto self = shared_from_this();
    // Repeated because an entity's init may add entities the pass's snapshot missed. While
    // `inited` is false, `add` puts them in the map but not in a queue, so a later pass picks them
    // up.
    while (!destroyed && do_init()) {
    }
    if (destroyed) return;
    // Set only after every entity initialised, and before the init event.
    inited = true;
    emit(EngineEvent::init);
    if (!destroyed) reset();
}

bool Scene::do_init() {
    bool initialised = false;
    if (entity_count <= 0) return false;
    for (const EntityPtr& entity : snapshot(entities)) {
        if (destroyed) break;
        if (entity && !entity->inited && !entity->ending()) {
            entity->init_step();
            initialised = true;
        }
    }
    return initialised;
}

void Scene::reset() {
    auto self = shared_from_this();
    // While false, entities added by reset listeners are not queued for a delayed reset.
    started = false;
    emit(EngineEvent::reset);
    if (!destroyed) started = true;
}

void Scene::update(double dt) {
    auto self = shared_from_this();
    const std::string tag = "scene." + get_name();
    if (Kiln::debug) Kiln::debug->start(tag);
    // Queued init and reset work happens before the update event and the entity steps.
    handle_delayed_additions();
    if (!destroyed) emit(EngineEvent::update, dt);
    if (!destroyed && entity_count > 0) {
        // Each entity is updated at most once in it, whatever the order it moves in.
        const Entity::StepWalk walk;
        for (const EntityPtr& entity : snapshot(entities)) {
            if (destroyed) break;
            // One that left meanwhile (to a parent, which updates it) is not updated twice.
            if (entity && entity->get_scene().get() == this) entity->update_step(dt);
        }
    }
    if (Kiln::debug) Kiln::debug->end(tag);
}

void Scene::handle_delayed_additions() {
    if (!delayed_init_entities.empty()) {
        // Indexed with the size re-read, so entities queued by an init_step here are reached in
        // this same pass before the clear.
        for (size_t i = 0; i < delayed_init_entities.size(); ++i) {
            EntityPtr entity = delayed_init_entities[i];
            if (!entity->ending() && !entity->inited) entity->init_step();
        }
        delayed_init_entities.clear();
    }
    if (!delayed_reset_entities.empty()) {
        for (size_t i = 0; i < delayed_reset_entities.size(); ++i) {
            EntityPtr entity = delayed_reset_entities[i];
            // Queued entities are reset whether or not they have initialised, unless they are
            // ending.
            if (!entity->ending()) entity->reset_step();
        }
        delayed_reset_entities.clear();
    }
}

void Scene::destroy() {
    // A second destroy fails this assertion.
    DebugError::assert_that(!destroyed, "destroyed == false",
                            "scene / destroying repeatedly `" + get_name() + "`");
    // Set first, so the walks still running in entity hooks stop.
    destroyed = true;
    // Held: the destroy event may drop the last other owner.
    auto self = shared_from_this();
    if (Kiln::core) {
        // The relays are removed only while the engine core exists.
        for (const auto& [event, handler] : relays()) Kiln::off(event, handler);
    }
    emit(EngineEvent::destroy);
    if (auto view = scene_view()) view->remove_scene(*this);
}

std::string Scene::toString() const {
    // Example: "kiln Scene: level / 3 entities / id: " followed by the scene's id.
    return "kiln Scene: " + get_name() + " / " + std::to_string(get_length()) +
           " entities / id: " + get_id();
}

}  // namespace kiln
