/*
 * Parameterised tests over a SceneFixture in which hook components and hook entities log every
 * lifecycle call into the fixture's log. Each also runs a hook the test sets at the chosen point.
 * Every row makes that hook destroy or remove the caller, its owner, or the list being walked,
 * then compares the log with the exact sequence expected. started_root hands out raw pointers to
 * roots held only by their scene, so a row sees what is left once the scene lets go. Arena gives
 * each class one static block, so a new ArenaEntity or ArenaScene takes the freed address of the
 * last one.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Scene.h"
#include "tests/engine/SceneFixture.h"

// Every place where entities, components and scenes call out, with a callee that ends the
// caller, its owner or the list it walks. The caller reads nothing it no longer owns and
// leaves the world as if the callee had ended it between two of its calls. The last rows make
// an object where a freed one lay: it is a new object, bound and driven like any other.
namespace {

using cellarnix::test::Log;
using kiln::EngineEvent;
using kiln::Entity;
using kiln::EntityOptions;
using kiln::Scene;

// One block that every object of a class is made in, so the next one lands where the last one
// lay. The class's own operator new and delete use it.
template <class Tag>
struct Arena {
    // Throws bad_alloc when the block is already taken or the object is bigger than the block. At
    // most one object of the class lives at a time, and each new one gets the same address.
    static void* take(std::size_t size) {
        if (taken || size > sizeof(block)) throw std::bad_alloc();
        taken = true;
        return block;
    }
    // Only the block itself is given back; any other address is ignored.
    static void give(void* at) {
        if (at == block) taken = false;
    }
    // Aligned to max_align_t so that any object fitting in the block is suitably aligned.
    alignas(std::max_align_t) static inline unsigned char block[4096];
    static inline bool taken = false;
};

class HookComponent : public kiln::Component {
public:
    using Hook = std::function<void(HookComponent&)>;

    // The component's name comes from its options. The log is held by reference, so it must
    // outlive the component.
    HookComponent(Log& log, const std::string& name)
        : kiln::Component(kiln::ComponentOptions{.name = name}), log(log) {}

    void init() override { step("init", on_init); }
    void update(double) override { step("update", on_update); }
    void onadded() override { step("onadded", on_added); }
    void onremoved() override { step("onremoved", on_removed); }
    void onreset() override { step("onreset", on_reset); }
    // ondestroy only logs; components take no hook there.
    void ondestroy() override { step("ondestroy", nullptr); }
    void entity_pos_change(const pigment::VectorPtr&) override { step("pos", on_pos); }
    void entity_rotation_change(const pigment::QuaternionPtr&) override {
        step("rotation", on_rotation);
    }
    void entity_scale_change(const pigment::VectorPtr&) override { step("scale", on_scale); }
    void entity_origin_change(const pigment::VectorPtr&) override { step("origin", on_origin); }
    void entity_parent_change(const pigment::TransformPtr&) override { step("parent", on_parent); }

    Log& log;
    Hook on_init, on_update, on_added, on_removed, on_reset, on_pos, on_rotation, on_scale,
        on_origin, on_parent;

private:
    // The line is logged before the hook runs, so anything the hook starts appears after the
    // step's own line. The hook is copied first, so the running copy stays intact even if the hook
    // clears itself or a destroy frees this component.
    void step(const std::string& what, const Hook& hook) {
        log.push_back(name + " " + what);
        if (Hook call = hook) call(*this);
    }
};

class HookEntity : public Entity {
public:
    using Hook = std::function<void(HookEntity&)>;

    static std::shared_ptr<HookEntity> make(Log& log, const std::string& name,
                                            EntityOptions options = {}) {
        // The entity gets its shared_ptr owner before construct runs. A name passed in the options
        // is overwritten by name.
        std::shared_ptr<HookEntity> entity(new HookEntity(log));
        options.name = name;
        entity->construct(options);
        return entity;
    }

    void init() override { step("init", on_init); }
    void update(double) override { step("update", on_update); }
    void onfixedupdate(double) override { step("onfixedupdate", nullptr); }
    void onreset() override { step("onreset", on_reset); }
    void ondestroy() override { step("ondestroy", on_destroy); }
    void onmousedown(const kiln::MouseEvent&) override { step("onmousedown", on_mousedown); }

    // Logs the events the entity emits on itself, by number.
    void record_own_events(std::initializer_list<int32_t> ids) {
        for (int32_t id : ids) {
            on(id, Handler([this, id](const std::any&) {
                   log.push_back(get_name() + " event " + std::to_string(id));
               }));
        }
    }

    Log& log;
    Hook on_init, on_update, on_reset, on_destroy, on_mousedown;

protected:
    explicit HookEntity(Log& log) : log(log) {}

private:
    // Same order as in the component: log first, then a copy of the hook is run.
    void step(const std::string& what, const Hook& hook) {
        log.push_back(get_name() + " " + what);
        if (Hook call = hook) call(*this);
    }
};

// An entity made in the one block of its class.
class ArenaEntity : public HookEntity {
public:
    static std::shared_ptr<ArenaEntity> make(Log& log, const std::string& name,
                                             EntityOptions options = {}) {
        // Same as HookEntity::make, but the object lands in the arena block through the class's
        // operator new.
        std::shared_ptr<ArenaEntity> entity(new ArenaEntity(log));
        options.name = name;
        entity->construct(options);
        return entity;
    }
    static void* operator new(std::size_t size) { return Arena<ArenaEntity>::take(size); }
    static void operator delete(void* at) { Arena<ArenaEntity>::give(at); }

private:
    explicit ArenaEntity(Log& log) : HookEntity(log) {}
};

// A scene made in the one block of its class.
class ArenaScene : public Scene {
public:
    // The scene is owned by a shared_ptr before construct runs on it.
    static std::shared_ptr<Scene> make(const std::string& name) {
        auto* made = new ArenaScene(name);
        std::shared_ptr<Scene> scene(made);
        made->construct();
        return scene;
    }
    static void* operator new(std::size_t size) { return Arena<ArenaScene>::take(size); }
    static void operator delete(void* at) { Arena<ArenaScene>::give(at); }

private:
    explicit ArenaScene(const std::string& name) : Scene(name) {}
};

class CallbackEndsCallerEntities;

struct Row {
    // The test's name.
    const char* name;
    // Where our code calls out, and what its callee ends there.
    const char* site;
    const char* ends;
    // A plain function pointer, so a row's lambda must capture nothing.
    void (*run)(CallbackEndsCallerEntities& t);
};

// gtest prints a parameter through PrintTo in its failure messages, so a failing row shows its
// site and what it ends.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.site << ", ending " << row.ends;
}

class CallbackEndsCallerEntities : public cellarnix::test::SceneFixture,
                                   public testing::WithParamInterface<Row> {
public:
    using SceneFixture::engine;
    using SceneFixture::log;
    using SceneFixture::running_scene;
    using SceneFixture::take;

    std::shared_ptr<HookEntity> entity(const std::string& name, EntityOptions options = {}) {
        return HookEntity::make(log, name, std::move(options));
    }

    std::shared_ptr<HookComponent> component(const std::string& name) {
        return std::make_shared<HookComponent>(log, name);
    }

    // Each update emits the engine's update event with a step of 0.5.
    void update() { engine.emit(EngineEvent::update, 0.5); }

    // A root entity of a running scene, started by one update and held by the scene alone;
    // the test reaches it through the address it gives.
    HookEntity* started_root(const std::shared_ptr<Scene>& scene, const std::string& name) {
        // The temporary shared_ptr dies at the end of the statement, leaving the scene as the
        // entity's only owner. raw is the only handle the test keeps.
        HookEntity* raw = entity(name, {.scene = scene}).get();
        // One update starts the entity; take then drops the start-up lines, so the row's log
        // starts empty.
        update();
        take();
        return raw;
    }
    // The same in the fixture's own running scene.
    HookEntity* started_root(const std::string& name) {
        // The running scene is made once and then kept on the fixture for later calls.
        if (!scene) scene = running_scene();
        return started_root(scene, name);
    }

    // Components "a" and "b" on `entity`, in that order; gives "a".
    std::shared_ptr<HookComponent> two_components(Entity& entity) {
        auto a = component("a");
        entity.add(a);
        entity.add(component("b"));
        take();
        return a;
    }

    // A root "p" of the fixture's running scene and its child "c", both logging their own
    // destroy events.
    std::pair<std::shared_ptr<HookEntity>, std::shared_ptr<HookEntity>> recorded_tree() {
        // Shares the fixture's scene with started_root. Both entities log their own destroy event
        // by number, before ondestroy.
        if (!scene) scene = running_scene();
        auto parent = entity("p", {.scene = scene});
        auto child = entity("c", {.parent = parent});
        parent->record_own_events({EngineEvent::destroy});
        child->record_own_events({EngineEvent::destroy});
        take();
        return {parent, child};
    }

    std::shared_ptr<Scene> scene;

    // Checks whether a line appears anywhere in the log, whatever its position.
    bool in_log(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// The component's hook destroys its entity, which only the scene held: the store, the entity
// and the scene's entry all go while `add` or `remove` still runs.
const Row component_rows[] = {
    {"AddedDestroysItsEntity", "Components::add, onadded", "the entity and the store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto c = t.component("c");
         // The hook destroys the entity that is still adding c, yet add still returns c.
         c->on_added = [](HookComponent& self) { self.get_entity()->destroy(); };
         EXPECT_EQ(raw->add(c), c);
         // What a destroy gives every component, and nothing of the add after its hook.
         EXPECT_EQ(t.take(), (Log{"c onadded", "c onremoved", "c ondestroy", "e ondestroy"}));
         // The scene's entry for e is gone as well.
         EXPECT_EQ(t.scene->get("e"), nullptr);
     }},
    {"InitDestroysItsEntity", "Components::add, init", "the entity and the store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto c = t.component("c");
         // On a started entity, add calls init after onadded; this time it is init that destroys
         // the entity.
         c->on_init = [](HookComponent& self) { self.get_entity()->destroy(); };
         raw->add(c);
         EXPECT_EQ(t.take(),
                   (Log{"c onadded", "c init", "c onremoved", "c ondestroy", "e ondestroy"}));
     }},
    {"AddedRemovesItself", "Components::add, onadded", "the component's place in the store",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         auto e = t.entity("e", {.scene = scene});
         t.update();
         t.take();
         auto c = t.component("c");
         // c removes itself from its own onadded, and it is left detached with no entity.
         c->on_added = [](HookComponent& self) { self.get_entity()->remove("c"); };
         e->add(c);
         EXPECT_EQ(t.take(), (Log{"c onadded", "c onremoved"})) << "no init or reset once gone";
         EXPECT_FALSE(e->has("c"));
         EXPECT_EQ(c->get_entity(), nullptr);
     }},
    {"RemovedDestroysItsEntity", "Components::remove, onremoved", "the entity and the store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto c = t.component("c");
         raw->add(c);
         t.take();
         bool once = false;
         // once keeps the hook to a single destroy, however often onremoved is called.
         c->on_removed = [&once](HookComponent& self) {
             if (once) return;
             once = true;
             self.get_entity()->destroy();
         };
         // remove still reports success, although the entity went while the removal was under way.
         EXPECT_TRUE(raw->remove("c"));
         // The destroy leaves the component being removed to its removal: one onremoved.
         EXPECT_EQ(t.take(), (Log{"c onremoved", "e ondestroy"}));
         EXPECT_EQ(t.scene->get("e"), nullptr);
     }},
    {"UpdateRemovesItselfTheNextIsUpdated", "Entity::update_step, a component's update",
     "its place in the walked store",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         auto e = t.entity("e", {.scene = scene});
         auto a = t.component("a");
         e->add(a);
         e->add(t.component("b"));
         t.update();
         t.take();
         // a removes itself in the middle of the walk; b, next in the store, is still updated.
         a->on_update = [](HookComponent& self) { self.get_entity()->remove("a"); };
         t.update();
         EXPECT_EQ(t.take(), (Log{"e update", "a update", "a onremoved", "b update"}));
     }},
    {"UpdateDestroysItsEntity", "Entity::update_step, a component's update",
     "the entity and the walked store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         // a's update destroys e. b is not updated, and each component is removed and destroyed in
         // store order before e's ondestroy.
         a->on_update = [](HookComponent& self) { self.get_entity()->destroy(); };
         t.update();
         EXPECT_EQ(t.take(), (Log{"e update", "a update", "a onremoved", "a ondestroy",
                                  "b onremoved", "b ondestroy", "e ondestroy"}));
     }},
    {"PosChangeDestroysItsEntity", "Entity::set_pos_from_transform, entity_pos_change",
     "the entity, its transform and store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         a->on_pos = [](HookComponent& self) { self.get_entity()->destroy(); };
         // get_pos gives the entity's live position vector, so setting x on it goes through the
         // transform's change path.
         pigment::VectorPtr pos = raw->get_pos();
         pos->set_x(4);
         EXPECT_EQ(t.take(), (Log{"a pos", "a onremoved", "a ondestroy", "b onremoved",
                                  "b ondestroy", "e ondestroy"}));
     }},
    {"ParentChangeDestroysItsEntity", "Entity::set_parent, entity_parent_change",
     "the entity, leaving its tree for the scene",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         auto root = t.entity("r", {.scene = scene});
         auto child = t.entity("c", {.parent = root});
         auto k = t.component("k");
         child->add(k);
         k->on_parent = [](HookComponent& self) { self.get_entity()->destroy(); };
         // Detaching c from r would make it a root, but its parent hook destroys it inside
         // set_parent.
         child->set_parent(nullptr);
         EXPECT_TRUE(child->destroyed);
         EXPECT_EQ(scene->get("c"), nullptr) << "a destroyed entity does not join the scene";
     }},
};

// The entity's transform setters and the component's shortcuts to them: a component's change
// hook destroys the entity, which only the scene held, so the entity, its transform and store
// go while the setter still runs. The setter answers null, as the destroyed entity's getter does.
void destroy_entity(HookComponent& self) {
    self.get_entity()->destroy();
}

const Row setter_rows[] = {
    {"SetPosDestroysItsEntity", "Entity::set_pos, entity_pos_change",
     "the entity, its transform and store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         a->on_pos = destroy_entity;
         // set_pos returns null once the entity is destroyed.
         EXPECT_EQ(raw->set_pos(pigment::Vector::create(4, 0)), nullptr);
         EXPECT_EQ(t.take(), (Log{"a pos", "a onremoved", "a ondestroy", "b onremoved",
                                  "b ondestroy", "e ondestroy"}))
             << "the second component hears of no move after the destroy";
         EXPECT_EQ(t.scene->get("e"), nullptr);
     }},
    {"SetRotationDestroysItsEntity", "Entity::set_rotation, entity_rotation_change",
     "the entity, its transform and store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         a->on_rotation = destroy_entity;
         EXPECT_EQ(raw->set_rotation(pigment::Quaternion::create(0, 0, 1, 0)), nullptr);
         // Only the first line is pinned: the hook ran for a, which destroyed the entity.
         EXPECT_EQ(t.take().front(), "a rotation");
     }},
    {"SetScaleDestroysItsEntity", "Entity::set_scale, entity_scale_change",
     "the entity, its transform and store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         a->on_scale = destroy_entity;
         EXPECT_EQ(raw->set_scale(pigment::Vector::create(2, 2)), nullptr);
         EXPECT_EQ(t.take().front(), "a scale");
     }},
    {"SetOriginDestroysItsEntity", "Entity::set_origin, entity_origin_change",
     "the entity, its transform and store",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         a->on_origin = destroy_entity;
         EXPECT_EQ(raw->set_origin(pigment::Vector::create(1, 1)), nullptr);
         EXPECT_EQ(t.take().front(), "a origin");
     }},
    {"ComponentSetPosDestroysItsEntity", "Component::set_pos, entity_pos_change",
     "the entity the shortcut forwards to",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         a->on_pos = destroy_entity;
         EXPECT_EQ(a->set_pos(pigment::Vector::create(4, 0)), nullptr);
         // The shortcut returns null, and the component is left without an entity.
         EXPECT_EQ(a->get_entity(), nullptr);
     }},
    {"ComponentSetOriginDestroysItsEntity", "Component::set_origin, entity_origin_change",
     "the entity the shortcut forwards to",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         auto a = t.two_components(*raw);
         a->on_origin = destroy_entity;
         EXPECT_EQ(a->set_origin(pigment::Vector::create(1, 1)), nullptr);
     }},
};

// An entity's steps, its bus and its forwarders.
const Row entity_rows[] = {
    {"InitDestroysItself", "Entity::init_step, init", "the entity",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         auto e = t.entity("e", {.scene = scene});
         e->add(t.component("c"));
         // Destroying itself in init removes and destroys its component before the entity's own
         // ondestroy.
         e->on_init = [](HookEntity& self) { self.destroy(); };
         t.take();
         t.update();
         EXPECT_EQ(t.take(), (Log{"e init", "c onremoved", "c ondestroy", "e ondestroy"}));
         EXPECT_TRUE(e->destroyed);
         EXPECT_FALSE(e->inited) << "a destroyed entity is never initialised afterwards";
     }},
    {"ResetDestroysItself", "Entity::reset_step, onreset", "the entity",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         auto e = t.entity("e", {.scene = scene});
         // A fixed rate gives the entity a timer, which the destroy run from onreset must drop;
         // the entity never counts as started.
         e->set_fixed_rate(0.5);
         e->on_reset = [](HookEntity& self) { self.destroy(); };
         t.update();
         EXPECT_TRUE(e->destroyed);
         EXPECT_FALSE(e->started);
         EXPECT_EQ(e->fixed_rate_timer, nullptr);
     }},
    {"OwnFixedUpdateEventDestroysIt", "Entity::fixed_update_step, the entity's own event 7",
     "the entity",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         // A handler of the entity's own fixed-update event destroys it, and fixed_update_step is
         // then called directly.
         raw->on(EngineEvent::fixedupdate,
                 kiln::Emitter::Handler([raw](const std::any&) { raw->destroy(); }));
         t.take();
         raw->fixed_update_step();
         EXPECT_EQ(t.take(), Log{"e ondestroy"}) << "no onfixedupdate after the destroy";
     }},
    {"BusListenerDestroysItDuringProcess", "Entity::update_step, its bus's process",
     "the entity and its bus",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         // "die" is queued before "hit". Once the entity is destroyed the bus processes nothing
         // more, so the "hit" listener never logs.
         raw->events->listen("die", [raw](const kiln::EventProperties&) { raw->destroy(); });
         // The log is taken by reference first, so the "hit" listener does not reach it through
         // raw after the destroy.
         Log& log = raw->log;
         raw->events->listen("hit", [&log](const kiln::EventProperties&) { log.push_back("hit"); });
         raw->events->queue("die");
         raw->events->queue("hit");
         t.update();
         EXPECT_EQ(t.take(), (Log{"e update", "e ondestroy"}));
     }},
    {"ForwardedHookDestroysIt", "Entity forwarder, onmousedown", "the entity",
     [](CallbackEndsCallerEntities& t) {
         HookEntity* raw = t.started_root("e");
         Log& log = raw->log;
         // The forwarder's onmousedown runs first and destroys e, so the handler bound with listen
         // never logs "own".
         raw->listen(EngineEvent::mousedown,
                     kiln::Emitter::Handler([&log](const std::any&) { log.push_back("own"); }));
         raw->on_mousedown = [](HookEntity& self) { self.destroy(); };
         kiln::MouseEvent mouse;
         // The payload is passed as a const MouseEvent pointer.
         t.engine.emit(EngineEvent::mousedown, static_cast<const kiln::MouseEvent*>(&mouse));
         EXPECT_EQ(t.take(), (Log{"e onmousedown", "e ondestroy"}))
             << "the entity does not emit the event on itself after its destroy";
     }},
    {"ChildUpdateDestroysItselfTheNextIsUpdated", "Entity::update_step, a child's update",
     "its place in the walked children",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         auto parent = t.entity("p", {.scene = scene});
         t.entity("a", {.parent = parent});
         auto b = t.entity("b", {.parent = parent});
         t.entity("c", {.parent = parent});
         t.update();
         t.take();
         // b destroys itself in the middle of its parent's walk over children; c, next in line, is
         // still updated.
         b->on_update = [](HookEntity& self) { self.destroy(); };
         t.update();
         EXPECT_EQ(t.take(), (Log{"p update", "a update", "b update", "b ondestroy", "c update"}));
     }},
    {"ChildUpdateDestroysItsParent", "Entity::update_step, a child's update",
     "the parent and the walked children",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         HookEntity* parent = t.started_root(scene, "p");
         // shared_from_this builds an owner for the parent from the raw pointer; that owner lasts
         // only for the call.
         auto a = t.entity("a", {.parent = kiln::EntityPtr(parent->shared_from_this())});
         t.entity("b", {.parent = kiln::EntityPtr(parent->shared_from_this())});
         t.update();
         t.take();
         // a's update destroys p. b gets no update but is destroyed, after a and before p.
         a->on_update = [parent](HookEntity&) { parent->destroy(); };
         t.update();
         EXPECT_EQ(t.take(),
                   (Log{"p update", "a update", "a ondestroy", "b ondestroy", "p ondestroy"}));
     }},
};

// A child's `ondestroy` destroys its parent: each destroy runs once, from whichever end it
// starts, also without a guard in the game.
const Row destroy_rows[] = {
    {"ChildOnDestroyDestroysItsParent", "Entity::destroy, a child's ondestroy",
     "the parent, which walks its children",
     [](CallbackEndsCallerEntities& t) {
         auto [parent, child] = t.recorded_tree();
         // The weak capture keeps c's hook from holding p alive. The destroyed check stops the
         // hook from starting a second destroy of p.
         child->on_destroy = [weak = std::weak_ptr<HookEntity>(parent)](HookEntity&) {
             if (auto p = weak.lock(); p && !p->destroyed) p->destroy();
         };
         child->destroy();
         // Event 8 is the destroy event that recorded_tree binds. Each entity logs it before its
         // ondestroy, child first.
         EXPECT_EQ(t.take(), (Log{"c event 8", "c ondestroy", "p event 8", "p ondestroy"}));
         EXPECT_TRUE(parent->destroyed && child->destroyed);
         // The scene holds no entities afterwards.
         EXPECT_TRUE(t.scene->entities.empty());
     }},
    {"ParentDestroyReachedAgainFromItsChild", "Entity::destroy, a child's ondestroy",
     "the parent whose destroy is under way",
     [](CallbackEndsCallerEntities& t) {
         auto [parent, child] = t.recorded_tree();
         // The game's own guard: without one, a destroy that ran twice would never end.
         bool asked = false;
         child->on_destroy = [&asked, weak = std::weak_ptr<HookEntity>(parent)](HookEntity&) {
             if (asked) return;
             asked = true;
             weak.lock()->destroy();
         };
         // Starting from p this time gives the same log order as starting from c.
         parent->destroy();
         EXPECT_EQ(t.take(), (Log{"c event 8", "c ondestroy", "p event 8", "p ondestroy"}));
         EXPECT_TRUE(parent->destroyed && child->destroyed);
     }},
};

// The scene's walks over its roots and its lifecycle events.
const Row scene_rows[] = {
    {"InitOfARootDestroysTheScene", "Scene::init, a root's init", "the scene",
     [](CallbackEndsCallerEntities& t) {
         // A scene made with create and not yet running: the engine's init event drives its walk
         // over roots.
         auto scene = Scene::create("s");
         Log& log = t.log;
         for (int32_t id : {EngineEvent::init, EngineEvent::reset}) {
             scene->on(id, kiln::Emitter::Handler([&log, id](const std::any&) {
                           log.push_back("scene event " + std::to_string(id));
                       }));
         }
         auto a = t.entity("a", {.scene = scene});
         t.entity("b", {.scene = scene});
         // a's init destroys the scene. b never inits and is destroyed, and the scene's init and
         // reset events are never logged.
         a->on_init = [weak = std::weak_ptr<Scene>(scene)](HookEntity&) { weak.lock()->destroy(); };
         t.take();
         t.engine.emit(EngineEvent::init);
         EXPECT_EQ(t.take(), (Log{"a init", "a ondestroy", "b ondestroy"}));
         EXPECT_TRUE(scene->destroyed);
         EXPECT_FALSE(scene->inited || scene->started);
     }},
    {"ResetOfARootDestroysTheScene", "Scene::reset, a root's onreset", "the scene",
     [](CallbackEndsCallerEntities& t) {
         auto scene = Scene::create("s");
         auto a = t.entity("a", {.scene = scene});
         // Here the root's onreset, reached during the scene's start under the engine's init
         // event, destroys the scene.
         a->on_reset = [weak = std::weak_ptr<Scene>(scene)](HookEntity&) {
             weak.lock()->destroy();
         };
         t.engine.emit(EngineEvent::init);
         EXPECT_TRUE(scene->destroyed && a->destroyed);
         EXPECT_FALSE(scene->started);
     }},
    {"DelayedInitDestroysTheScene", "Scene::update, a delayed root's init", "the scene",
     [](CallbackEndsCallerEntities& t) {
         auto scene = t.running_scene();
         Log& log = t.log;
         // The scene's own update handler would log if the scene still updated after the destroy.
         scene->on(EngineEvent::update, kiln::Emitter::Handler([&log](const std::any&) {
                       log.push_back("scene update");
                   }));
         auto a = t.entity("a", {.scene = scene});
         a->on_init = [weak = std::weak_ptr<Scene>(scene)](HookEntity&) { weak.lock()->destroy(); };
         t.take();
         t.update();
         EXPECT_EQ(t.take(), (Log{"a init", "a ondestroy"})) << "no update after the destroy";
     }},
    {"UpdateOfARootDestroysTheScene", "Scene::update, a root's update",
     "the scene, its last owner dropped",
     [](CallbackEndsCallerEntities& t) {
         // Kiln::scene also holds the scene. a's hook destroys it and drops that hold in the
         // middle of the update, and b is destroyed without being updated.
         kiln::Kiln::scene = t.running_scene();
         HookEntity* a = t.started_root(kiln::Kiln::scene, "a");
         t.started_root(kiln::Kiln::scene, "b");
         a->on_update = [](HookEntity&) {
             kiln::Kiln::scene->destroy();
             kiln::Kiln::scene = nullptr;
         };
         t.update();
         EXPECT_EQ(t.take(), (Log{"a update", "a ondestroy", "b ondestroy"}));
     }},
};

// An object made where a freed one lay is a new object: the handlers its dead namesake left
// bound do not stand for its own.
const Row identity_rows[] = {
    {"SceneMadeWhereADroppedOneLay", "Scene::construct, the engine's relays",
     "an earlier scene, dropped without destroy",
     [](CallbackEndsCallerEntities& t) {
         // first is dropped at the end of the statement without destroy, freeing the block; second
         // must land at the same address.
         const void* first = ArenaScene::make("first").get();
         auto second = ArenaScene::make("second");
         ASSERT_EQ(second.get(), first);
         Log& log = t.log;
         // Each of the three events must log exactly once for second, with nothing extra at the
         // reused address.
         for (int32_t id : {EngineEvent::update, EngineEvent::render, EngineEvent::mousedown}) {
             second->on(id, kiln::Emitter::Handler([&log, id](const std::any&) {
                            log.push_back("second " + std::to_string(id));
                        }));
         }
         t.update();
         t.engine.emit(EngineEvent::render);
         kiln::MouseEvent mouse;
         t.engine.emit(EngineEvent::mousedown, static_cast<const kiln::MouseEvent*>(&mouse));
         EXPECT_EQ(t.take(), (Log{"second " + std::to_string(EngineEvent::update),
                                  "second " + std::to_string(EngineEvent::render),
                                  "second " + std::to_string(EngineEvent::mousedown)}));
         second->destroy();
     }},
    {"EntityMadeWhereAReplacedNamesakeLay", "Entity::listen, the forwarder on the scene",
     "an earlier entity, replaced under its name",
     [](CallbackEndsCallerEntities& t) {
         auto scene = Scene::create("s");
         auto first = ArenaEntity::make(t.log, "e", {.scene = scene});
         // Passing true binds the handler through the scene's forwarder.
         first->listen(EngineEvent::mousedown, kiln::Emitter::Handler([](const std::any&) {}),
                       true);
         const void* address = first.get();
         // Dropping the test's owner leaves the scene's entry as first's only owner; the namesake
         // made next takes that entry away.
         first.reset();
         // Takes the name: the first entity loses its entry, its last owner. The third is a child
         // of the second, served through the scene the first listened on.
         auto second = t.entity("e", {.scene = scene});
         // third lands at first's address as a child of second, and listens through the same
         // scene.
         auto third = ArenaEntity::make(t.log, "third", {.parent = second});
         ASSERT_EQ(static_cast<const void*>(third.get()), address);
         third->listen(EngineEvent::mousedown, kiln::Emitter::Handler([](const std::any&) {}),
                       true);
         // The engine's init starts the scene's tree, third included.
         t.engine.emit(EngineEvent::init);
         EXPECT_TRUE(third->started);
         t.take();
         t.update();
         kiln::MouseEvent mouse;
         t.engine.emit(EngineEvent::mousedown, static_cast<const kiln::MouseEvent*>(&mouse));
         EXPECT_TRUE(t.in_log("third update"));
         EXPECT_TRUE(t.in_log("third onmousedown")) << "its forwarder is bound";
         // The engine's destroy event tears down the scene and its tree.
         t.engine.emit(EngineEvent::destroy);
         EXPECT_TRUE(third->destroyed) << "destroyed with its tree";
     }},
    {"HandlersOfFreedOwnersAreDropped", "kiln::Emitter::on", "owners freed without unbinding",
     [](CallbackEndsCallerEntities& t) {
         auto scene = Scene::create("gone");
         // A handler keyed to the scene under the name "update" with no function, used only to
         // look up the bindings under that key; the scene has bound one there.
         const kiln::Kiln::Handler update(scene, "update", {});
         ASSERT_EQ(t.engine.emitter->connections(update)->size(), 1u);
         // The scene is dropped without destroy, so its binding stays until a sweep removes it.
         scene.reset();
         // The sweep comes within as many bindings as there were after the last one.
         std::vector<std::shared_ptr<Scene>> kept;
         for (int k = 0; k < 4; ++k) kept.push_back(Scene::create("kept"));
         EXPECT_TRUE(t.engine.emitter->connections(update)->empty());
         // The kept scenes are destroyed, so their bindings go before the next row.
         for (const auto& s : kept) s->destroy();
     }},
};

TEST_P(CallbackEndsCallerEntities, EndsCleanly) {
    GetParam().run(*this);
}

// Uses the row's own name field as the test name.
std::string row_name(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

// Six suites share the one fixture, one suite for each table of rows.
INSTANTIATE_TEST_SUITE_P(Components, CallbackEndsCallerEntities, testing::ValuesIn(component_rows),
                         row_name);
INSTANTIATE_TEST_SUITE_P(Entities, CallbackEndsCallerEntities, testing::ValuesIn(entity_rows),
                         row_name);
INSTANTIATE_TEST_SUITE_P(Setters, CallbackEndsCallerEntities, testing::ValuesIn(setter_rows),
                         row_name);
INSTANTIATE_TEST_SUITE_P(Destroy, CallbackEndsCallerEntities, testing::ValuesIn(destroy_rows),
                         row_name);
INSTANTIATE_TEST_SUITE_P(Scenes, CallbackEndsCallerEntities, testing::ValuesIn(scene_rows),
                         row_name);
INSTANTIATE_TEST_SUITE_P(Identity, CallbackEndsCallerEntities, testing::ValuesIn(identity_rows),
                         row_name);

}  // namespace
