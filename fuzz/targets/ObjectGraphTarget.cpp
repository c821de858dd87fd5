/*
 * FuzzEntity and FuzzComponent forward every engine hook to World, which records what it sees and
 * then takes that hook's next action from the input. World::run installs factories so that the
 * engine gets a ScriptRuntime whose loop is World::script, an IO module rooted in a temporary
 * folder of three text files, and no audio device. script steps frames until the engine is
 * initialised, then performs actions. Listeners, timers, tweens, parcel events and cache events
 * also call back into World::act, nested at most five deep. World keeps weak, serial-indexed
 * records of everything made, plus the cache's reported contents, and check_world compares them
 * with the live graph after every frame.
 */
#include <unistd.h>

#include <algorithm>
#include <any>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Timer.h"
#include "engine/resource/TextResource.h"
#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/api/Timer.h"
#include "platform/core/native/Runtime.h"
#include "platform/modules/openal/Audio.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/io/IO.h"
#include "platform/types/StartupSettings.h"
#include "render/Quaternion.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "tests/support/ManualClock.h"
#include "utilities/base/DebugError.h"
#include "utilities/base/resource/Resource.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"

// A live engine without a window, driven by a script of actions on its object graph, whose
// every hook and listener takes its next action from the same script. After every frame the
// world is held against a record the harness keeps of what it saw.
namespace cellarnix::fuzz {

namespace {

using kiln::Entity;
using kiln::Kiln;
using kiln::Scene;
using pigment::VectorPtr;

// Bounds of one input: nested actions (a hook acting inside a hook's action), actions in all,
// and frames.
constexpr int max_depth = 5;
// Every taken action counts, including frame steps and actions that do nothing, so an input never
// runs more than 800 of them.
constexpr int max_actions = 800;
constexpr int max_frames = 90;

// The name lists are short so that picks collide often: two entities made under one name in one
// scene contend for the same map entry.
const char* const entity_names[] = {"a", "b", "c", "d"};
const char* const component_names[] = {"p", "q", "r"};
const char* const event_names[] = {"hit", "die", "h*", "*"};
// The last one is not there, so its loads fail.
const char* const text_ids[] = {"t0.txt", "t1.txt", "t2.txt", "none.txt"};
// A timer given 0 is scheduled at 0.01 instead, in schedule_timer.
const double delays[] = {0, 0.01, 0.02, 0.05};

// Uses one input byte, modulo the list's length.
template <class T, size_t n>
const T& pick(Input& in, const T (&list)[n]) {
    return list[in.byte() % n];
}

// The text files the cache loads, written once per process into a folder of its own.
class TextFolder {
public:
    // mkdtemp fills in the XXXXXX part of the name. If the folder cannot be made, the run aborts.
    // Only t0.txt to t2.txt are written, each holding "text k", so loads of none.txt fail.
    TextFolder() {
        char name[] = "/tmp/cellarnix-object-graph-XXXXXX";
        if (mkdtemp(name) == nullptr) std::abort();
        path = name;
        for (int k = 0; k < 3; ++k) {
            std::ofstream(path + "/t" + std::to_string(k) + ".txt") << "text " << k;
        }
    }
    // The folder is removed when the static is destroyed at process exit, and errors are ignored.
    ~TextFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// The folder is made on first use and shared by every input of the process.
const std::string& text_folder() {
    static TextFolder folder;
    return folder.path;
}

class FolderIO : public loom::modules::sdl::IO {
public:
    using loom::modules::sdl::IO::IO;
    // The IO module's app path is the temporary folder holding the text files.
    std::string app_path() override { return text_folder() + "/"; }
};

class World;
// The world of the input being run; hooks of objects that outlive it do nothing.
World* world = nullptr;

// A runtime module whose loop is the script.
class ScriptRuntime : public loom::core::native::Runtime {
public:
    using loom::core::native::Runtime::Runtime;
    bool run() override;
    // Shutdown does nothing, so the engine's own teardown in World::run is what destroys the
    // graph.
    void shutdown(bool) override {}
    // Fixed sizes stand in for the window that a headless run never opens.
    int32_t window_width() override { return 960; }
    int32_t window_height() override { return 640; }
};

class HeadlessGame : public kiln::Game {
public:
    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        // Marks the engine's startup settings as headless.
        config->extra["headless"] = true;
        return config;
    }
};

// Which engine hook is running. change covers every transform-change callback of a component.
enum class Hook { init, reset, update, fixed, destroy, added, removed, change };

// Where an action is taken from: the entity, component, parcel or timer whose hook or listener
// runs (none at the top of the script).
struct Context {
    int entity = -1;
    int component = -1;
    int parcel = -1;
    std::weak_ptr<loom::api::Timer> timer;

    static Context of_entity(int entity, int component = -1) {
        Context c;
        c.entity = entity;
        c.component = component;
        return c;
    }
    static Context of_parcel(int parcel) {
        Context c;
        c.parcel = parcel;
        return c;
    }
    static Context of_timer(std::weak_ptr<loom::api::Timer> timer) {
        Context c;
        c.timer = std::move(timer);
        return c;
    }
};

// The harness's view of one entity. updated holds the frame number of the last update (-1 before
// any), which enforces one update per frame.
struct EntityRecord {
    std::weak_ptr<Entity> entity;
    bool inited = false;
    bool reset = false;
    int destroys = 0;
    // Its ondestroy has returned.
    bool gone = false;
    int64_t updated = -1;
};

// entity is the serial of the entity the component was added to, which is used to check that this
// entity's ondestroy has not run.
struct ComponentRecord {
    std::weak_ptr<kiln::Component> component;
    int entity = -1;
    bool inited = false;
    bool reset = false;
    bool removed = false;
    int destroys = 0;
    bool gone = false;
    int64_t updated = -1;
};

// Records start with making set, so a parcel whose create is still running can be found by
// parcel_serial.
struct ParcelRecord {
    std::weak_ptr<kiln::Parcel> parcel;
    // Set until `make_parcel` returns. Before `create` returns, `parcel` is empty and the
    // parcel's tracked event comes from inside `create`.
    bool making = true;
};

// The constructor is private, so each FuzzEntity is made through make, which calls construct once
// the object is held by a shared_ptr.
class FuzzEntity final : public Entity {
public:
    static std::shared_ptr<FuzzEntity> make(int serial, kiln::EntityOptions& options) {
        std::shared_ptr<FuzzEntity> entity(new FuzzEntity(serial));
        entity->construct(options);
        return entity;
    }

    // Each engine hook forwards to World through hook. hook does nothing when no input is running.
    void init() override { hook(Hook::init); }
    void update(double) override { hook(Hook::update); }
    void onfixedupdate(double) override { hook(Hook::fixed); }
    void onreset() override { hook(Hook::reset); }
    void ondestroy() override { hook(Hook::destroy); }

    // One that a scene let go of without destroying it (another took its name in the map)
    // still counts in that scene.
    ~FuzzEntity() override;

    // The entity's index in World::entities.
    const int serial;

private:
    explicit FuzzEntity(int serial) : serial(serial) {}
    void hook(Hook which);
};

class FuzzComponent final : public kiln::Component {
public:
    // The component's name is one of component_names, so one entity may be given several
    // components of the same name.
    FuzzComponent(int serial, const std::string& name)
        : kiln::Component(kiln::ComponentOptions{.name = name}), serial(serial) {}

    void init() override { hook(Hook::init); }
    void update(double) override { hook(Hook::update); }
    void onadded() override { hook(Hook::added); }
    void onremoved() override { hook(Hook::removed); }
    void onfixedupdate(double) override { hook(Hook::fixed); }
    void onreset() override { hook(Hook::reset); }
    void ondestroy() override { hook(Hook::destroy); }
    // Each transform callback counts as a single change hook.
    void entity_pos_change(const VectorPtr&) override { hook(Hook::change); }
    void entity_scale_change(const VectorPtr&) override { hook(Hook::change); }
    void entity_rotation_change(const pigment::QuaternionPtr&) override { hook(Hook::change); }
    void entity_origin_change(const VectorPtr&) override { hook(Hook::change); }
    void entity_parent_change(const pigment::TransformPtr&) override { hook(Hook::change); }

    // The component's index in World::components.
    const int serial;

private:
    void hook(Hook which);
};

// Casts without a check. The harness makes entities only as FuzzEntity, through make_entity.
int serial_of(const Entity& entity) {
    return static_cast<const FuzzEntity&>(entity).serial;
}

class World {
public:
    explicit World(Input& in) : in(in) {}

    // Order matters here. The factories and the audio override are set before the Engine is made
    // so that it picks them up. world is set before the run so that hooks forward. Everything is
    // undone afterwards so that no state leaks into the next input.
    void run() {
        // Engine traces are silenced for the run and restored by reset_trace at the end.
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
        loom::systems::io::IO::set_module_factory(
            [](loom::Loom* app) { return std::make_shared<FolderIO>(app); });
        loom::Loom::set_runtime_factory(
            [](loom::Loom* app) { return std::make_shared<ScriptRuntime>(app); });
        // No sound device: opening one costs more than the rest of an input.
        loom::modules::openal::Audio::open_device = [] {
            return loom::modules::openal::Audio::OpenedDevice{};
        };
        // The working directory is saved and restored afterwards, whatever the engine did to it.
        const auto previous = std::filesystem::current_path();
        world = this;
        {
            // The clock is local to this block, so the clock pointer is cleared before it goes out
            // of scope.
            test::ManualClock clock_in_hand;
            clock = &clock_in_hand;
            auto game = std::make_shared<HeadlessGame>();
            // app is reset inside the block, so the shutdown's hooks still find world and clock
            // set.
            game->app = std::make_shared<kiln::Engine>(game.get());
            game->app->run();
            // The shutdown destroyed what was left; its hooks kept the rules too.
            game->app.reset();
            clock = nullptr;
        }
        world = nullptr;
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        loom::Loom::set_runtime_factory(nullptr);
        loom::systems::io::IO::set_module_factory(nullptr);
        loom::modules::openal::Audio::open_device = nullptr;
        loom::api::Debug::reset_trace();
    }

    // The runtime's loop.
    void script(loom::Loom& loom) {
        core = &loom;
        // Steps up to eight frames until the engine reports itself initialised, then insists that
        // it has.
        for (int k = 0; k < 8 && !(Kiln::core && Kiln::core->inited); ++k) frame();
        check(Kiln::core && Kiln::core->inited, "the headless engine starts");
        // The cache listeners go on before any action, so every cache event of the script is
        // recorded.
        listen_to_cache();
        // The engine's scene is index 0, so scenes is never empty when pick_scene runs.
        scenes.push_back(Kiln::scene);
        while (!in.empty() && actions < max_actions && frames < max_frames) act(Context{});
        // Let what was scheduled run out; an input that ended has its hooks do nothing.
        for (int k = 0; k < 4; ++k) frame();
        // The engine's shutdown destroys what is left, the game's scenes too.
        quiet = true;
    }

    // Holds an entity's hooks to their order: init before reset, reset before update and fixed
    // updates, one update per frame, one ondestroy, and nothing after ondestroy has returned.
    void entity_hook(FuzzEntity& entity, Hook which) {
        const int serial = entity.serial;
        EntityRecord& r = entities[serial];
        // The trace is indented by nesting depth, two spaces per level.
        if (trace) std::fprintf(stderr, "%*sentity %d hook %d\n", 2 * depth, "", serial, int(which));
        check(!r.gone, "nothing runs on an entity after its ondestroy");
        switch (which) {
            case Hook::init:
                r.inited = true;
                break;
            case Hook::reset:
                check(r.inited, "an entity is initialised before it is reset");
                r.reset = true;
                break;
            case Hook::update:
                check(r.reset, "an entity is reset before it is updated");
                check(r.updated != frames, "an entity is updated once a frame");
                r.updated = frames;
                break;
            case Hook::fixed:
                check(r.reset, "an entity is reset before its fixed updates");
                break;
            case Hook::destroy:
                check(++r.destroys == 1, "an entity's ondestroy runs once");
                break;
            default:
                break;
        }
        // The hook takes its action from the input before gone is set. Actions inside ondestroy
        // may therefore still run hooks on the same entity without failing the check.
        act(Context::of_entity(serial));
        if (which == Hook::destroy) entities[serial].gone = true;
    }

    // Applies the same order rules to components. In addition, a removed component is never
    // initialised, reset or updated, it is removed once, and nothing runs on it after its entity's
    // ondestroy.
    void component_hook(FuzzComponent& component, Hook which) {
        const int serial = component.serial;
        ComponentRecord& r = components[serial];
        if (trace) {
            std::fprintf(stderr, "%*scomponent %d (%s) of entity %d hook %d\n", 2 * depth, "",
                         serial, component.name.c_str(), r.entity, int(which));
        }
        check(!r.gone, "nothing runs on a component after its ondestroy");
        check(!entities[r.entity].gone,
              "nothing runs on an entity's component after the entity's ondestroy");
        switch (which) {
            case Hook::added:
                break;
            case Hook::init:
                check(!r.removed, "a removed component is not initialised");
                r.inited = true;
                break;
            case Hook::reset:
                check(!r.removed, "a removed component is not reset");
                check(r.inited, "a component is initialised before it is reset");
                r.reset = true;
                break;
            case Hook::update:
                check(!r.removed, "a removed component is not updated");
                check(r.reset, "a component is reset before it is updated");
                check(r.updated != frames, "a component is updated once a frame");
                r.updated = frames;
                break;
            case Hook::fixed:
                check(!r.removed, "a removed component gets no fixed updates");
                check(r.reset, "a component is reset before its fixed updates");
                break;
            case Hook::removed:
                check(!r.removed, "a component's onremoved runs once");
                r.removed = true;
                break;
            case Hook::destroy:
                check(++r.destroys == 1, "a component's ondestroy runs once");
                break;
            case Hook::change:
                // A removed component may hear a transform change only while it still reports an
                // entity.
                check(!r.removed || component.get_entity() != nullptr,
                      "a removed component hears nothing of its entity's transform");
                break;
            default:
                break;
        }
        act(Context::of_entity(r.entity, serial));
        if (which == Hook::destroy) components[serial].gone = true;
    }

    // Called when a not-destroyed entity is freed. Each scene slot matching its scene counts one
    // dropped entity, so check_world's expected entity_count still includes it.
    void entity_dropped(const Entity& entity) {
        auto scene = entity.get_scene();
        if (!scene) return;
        for (size_t k = 0; k < scenes.size(); ++k) {
            if (scenes[k].lock() == scene) ++dropped[k];
        }
    }

private:
    // One action from the input, unless the nesting, the count or the end of the script stops
    // it. An assertion that a call documents for the state it is called in is its answer, not
    // a fault; anything else escaping is.
    void act(const Context& c) {
        // quiet stops actions during the engine's shutdown, while the hooks' checks still run.
        if (quiet || depth >= max_depth || actions >= max_actions || in.empty()) return;
        ++actions;
        ++depth;
        // Restores depth on every way out, including the DebugError exceptions caught below.
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth};
        // Op values 0 and 36 to 39 fall to action's default case and do nothing but use up the
        // byte.
        const uint8_t op = in.byte();
        if (trace) {
            std::fprintf(stderr, "%*saction %d from entity %d component %d, frame %lld\n",
                         2 * depth, "", op % 40, c.entity, c.component,
                         static_cast<long long>(frames));
        }
        if (op % 40 == 1) {
            // Frames are stepped only from the top of the script: a frame inside a hook is not
            // something a game can do. The hooks of the last frames, stepped after the script,
            // act at the top level too, inside a frame.
            if (depth == 1 && !stepping) frame();
            return;
        }
        try {
            // Only the two DebugError types are swallowed, and any other exception escapes to the
            // fuzzer.
            action(op % 40, c);
        } catch (const kiln::DebugError&) {
        } catch (const loom::api::DebugError&) {
        }
    }

    void frame() {
        ++frames;
        // Each frame advances the manual clock by one sixtieth of a second, so timers, schedules
        // and tweens see time pass.
        clock->advance(1.0 / 60);
        // stepping is set while the tick is dispatched, so top-level actions taken from hooks
        // inside the frame cannot step another.
        stepping = true;
        core->dispatch_event(loom::types::SystemEventType::se_tick);
        stepping = false;
        // Checked after every frame, when no hook is running.
        check_world();
    }

    // Live, not destroyed; null otherwise.
    static std::shared_ptr<Entity> live(std::shared_ptr<Entity> entity) {
        return entity && !entity->destroyed ? entity : nullptr;
    }

    std::shared_ptr<Entity> entity_at(int serial) const {
        // -1 gives null, and so does a freed entity whose weak pointer has expired.
        return serial < 0 ? nullptr : entities[serial].entity.lock();
    }

    // The entity an action works on: the acting one, its parent, a child, a sibling, or any
    // made so far.
    std::shared_ptr<Entity> pick_entity(const Context& c) {
        const uint8_t how = in.byte();
        const uint8_t which = in.byte();
        std::shared_ptr<Entity> own = entity_at(c.entity);
        if (own) {
            switch (how % 6) {
                case 0:
                    return live(own);
                case 1:
                    return live(own->get_parent());
                case 2:
                    if (own->children.empty()) return nullptr;
                    return live(*std::next(own->children.begin(), which % own->children.size()));
                case 3:
                    if (auto parent = own->get_parent()) {
                        if (parent->children.empty()) return nullptr;
                        return live(*std::next(parent->children.begin(), which % parent->children.size()));
                    }
                    // A root has no parent, so its siblings are the entries of its scene's map,
                    // taken in map order.
                    if (auto scene = own->get_scene(); scene && !scene->entities.empty()) {
                        auto at = scene->entities.begin();
                        std::advance(at, which % scene->entities.size());
                        return live(at->second);
                    }
                    return nullptr;
                default:
                    break;
            }
        }
        if (entities.empty()) return nullptr;
        return live(entity_at(static_cast<int>(which % entities.size())));
    }

    std::shared_ptr<Scene> pick_scene(const Context& c) {
        const uint8_t how = in.byte();
        // how % 4 == 0 with an acting entity takes that entity's scene root. Otherwise a scene is
        // taken by index. A freed or destroyed scene gives null.
        if (how % 4 == 0) {
            if (auto own = entity_at(c.entity)) {
                auto scene = own->get_scene_root();
                return scene && !scene->destroyed ? scene : nullptr;
            }
        }
        auto scene = scenes[how % scenes.size()].lock();
        return scene && !scene->destroyed ? scene : nullptr;
    }

    std::shared_ptr<kiln::Parcel> pick_parcel(const Context& c) {
        const uint8_t how = in.byte();
        // how % 3 == 0 takes the acting parcel when there is one. The result may be null once the
        // parcel is freed.
        if (how % 3 == 0 && c.parcel >= 0) return parcels[c.parcel].parcel.lock();
        if (parcels.empty()) return nullptr;
        return parcels[how % parcels.size()].parcel.lock();
    }

    std::shared_ptr<FuzzComponent> own_component(const Context& c) const {
        if (c.component < 0) return nullptr;
        // A component context comes only from component_hook, whose record holds a FuzzComponent.
        return std::static_pointer_cast<FuzzComponent>(components[c.component].component.lock());
    }

    double number() {
        // Uses one byte to pick from a few plain values, so the transforms stay finite.
        static const double values[] = {0, 1, -1, 5, 100, 0.5};
        return pick(in, values);
    }

    void action(int op, const Context& c) {
        switch (op) {
            case 2: {  // a root entity
                auto scene = pick_scene(c);
                if (!scene) return;
                // The entity's name may already be used in the scene.
                make_entity(kiln::EntityOptions{.name = pick(in, entity_names), .scene = scene});
                return;
            }
            case 3: {  // a child
                auto parent = pick_entity(c);
                if (!parent) return;
                make_entity(kiln::EntityOptions{.name = pick(in, entity_names), .parent = parent});
                return;
            }
            case 4:
                if (auto e = pick_entity(c)) e->destroy();
                return;
            case 5: {  // re-parent, or make a child a root of its scene again
                auto e = pick_entity(c);
                auto parent = in.byte() % 3 == 0 ? nullptr : pick_entity(c);
                // A root told to have no parent is added to its scene once more, counted twice
                // by the scene's additions: a case of its own, left out of the record.
                if (e && (parent || e->get_parent())) e->set_parent(parent);
                return;
            }
            case 6:
                if (auto e = pick_entity(c)) e->set_name(pick(in, entity_names));
                return;
            case 7:
                if (auto e = pick_entity(c)) {
                    if (in.byte() % 2) {
                        // Setting a new vector and mutating the held one in place are two separate
                        // ways to move an entity, and both are tried.
                        e->set_pos(pigment::Vector::create(number(), number()));
                    } else if (VectorPtr pos = e->get_pos()) {
                        pos->set_xy(number(), number());
                    }
                }
                return;
            case 8:
                if (auto e = pick_entity(c)) {
                    e->set_rotation(pigment::Quaternion::create(0, 0, number(), 1));
                }
                return;
            case 9:
                if (auto e = pick_entity(c)) {
                    if (in.byte() % 2) {
                        e->set_scale(pigment::Vector::create(number(), number(), 1));
                    } else if (VectorPtr scale = e->get_scale()) {
                        scale->set_x(number());
                    }
                }
                return;
            case 10:
                if (auto e = pick_entity(c)) e->set_origin(pigment::Vector::create(number(), 0));
                return;
            case 11:
                if (auto e = pick_entity(c)) {
                    // The record is pushed before add, because the component's hooks read
                    // components[serial] during add.
                    const int serial = static_cast<int>(components.size());
                    auto component =
                        std::make_shared<FuzzComponent>(serial, pick(in, component_names));
                    components.push_back(
                        ComponentRecord{.component = component, .entity = serial_of(*e)});
                    e->add(component);
                }
                return;
            case 12: {  // remove a component: its own, or one by name
                const uint8_t how = in.byte();
                auto own = own_component(c);
                if (how % 3 == 0 && own) {
                    if (auto e = own->get_entity()) e->remove(own->name);
                } else if (auto e = pick_entity(c)) {
                    e->remove(pick(in, component_names));
                }
                return;
            }
            case 13:
                if (auto e = pick_entity(c); e && e->events) {
                    // The third argument is a boolean taken from the input, one bit.
                    e->events->fire(pick(in, event_names), nullptr, in.byte() % 2);
                }
                return;
            case 14:
                if (auto e = pick_entity(c); e && e->events) {
                    e->events->queue(pick(in, event_names));
                    if (in.byte() % 2 && e->events) e->events->process();
                }
                return;
            case 15:
                if (auto e = pick_entity(c); e && e->events) {
                    e->events->schedule(pick(in, delays), pick(in, event_names));
                }
                return;
            case 16:
                if (auto e = pick_entity(c); e && e->events) listen_on_bus(*e);
                return;
            case 17:
                if (auto e = pick_entity(c)) listen_on_transform(*e);
                return;
            case 18:
                schedule_timer();
                return;
            case 19:
                // none.txt is never written, so loading it fails.
                if (Kiln::resources) Kiln::resources->load_text(std::string(pick(in, text_ids)));
                return;
            case 20:
                if (Kiln::resources) {
                    Kiln::resources->destroy(pick(in, text_ids), in.byte() % 2 == 0);
                }
                return;
            case 21:
                make_parcel();
                return;
            case 22:
                if (auto parcel = pick_parcel(c)) parcel->load();
                return;
            case 23:
                if (auto parcel = pick_parcel(c)) parcel->unload(in.byte() % 2);
                return;
            case 24:
                if (auto parcel = pick_parcel(c); parcel && Kiln::resources) {
                    Kiln::resources->untrack(parcel);
                }
                return;
            case 25:
                if (auto parcel = pick_parcel(c); parcel && Kiln::resources) {
                    const auto& tracked = Kiln::resources->parcels;
                    // Only an untracked parcel is tracked, because cache_event requires each
                    // parcel to be tracked once.
                    if (std::find(tracked.begin(), tracked.end(), parcel) == tracked.end()) {
                        Kiln::resources->track(parcel);
                    }
                }
                return;
            case 26:
                if (auto e = pick_entity(c)) start_tween(e);
                return;
            case 27:
                if (auto e = pick_entity(c)) {
                    kiln::tween::Animate::stop(e, nullptr, in.byte() % 2 == 0);
                }
                return;
            case 28:
                if (auto scene = pick_scene(c)) scene->empty();
                return;
            case 29:
                if (auto scene = pick_scene(c)) {
                    scene->destroy();
                    // Drops the harness's strong reference. scenes keeps only a weak one, so the
                    // scene may then be freed.
                    std::erase(held_scenes, scene);
                }
                return;
            case 30:
                // At most six scenes are made. held_scenes keeps each one alive, because scenes
                // holds them weakly.
                if (scenes.size() < 6) {
                    auto scene = Scene::create("scene " + std::to_string(scenes.size()));
                    scenes.push_back(scene);
                    held_scenes.push_back(scene);
                }
                return;
            case 31:
                if (auto e = pick_entity(c)) e->set_active(in.byte() % 4 != 0);
                return;
            case 32:
                if (auto e = pick_entity(c)) e->set_fixed_rate(in.byte() % 2 ? 0.02 : 0);
                return;
            case 33:  // through the component's shortcuts to its entity
                if (auto own = own_component(c)) {
                    switch (in.byte() % 4) {
                        case 0:
                            own->set_pos(pigment::Vector::create(number(), number()));
                            break;
                        case 1:
                            own->set_rotation(pigment::Quaternion::create(0, 0, number(), 1));
                            break;
                        case 2:
                            own->set_scale(pigment::Vector::create(number(), 1, 1));
                            break;
                        default:
                            own->set_origin(pigment::Vector::create(number(), 0));
                            break;
                    }
                }
                return;
            case 34:
                // Only a timer context has a timer, so only a timer's callback can stop itself.
                if (auto timer = c.timer.lock()) timer->stop();
                return;
            case 35:
                if (auto e = pick_entity(c); e && e->events) e->events->process();
                return;
            default:
                return;
        }
    }

    void make_entity(kiln::EntityOptions&& options) {
        const int serial = static_cast<int>(entities.size());
        // The record exists before the entity is made, so hooks run during construct find
        // entities[serial]. The weak pointer is filled in after make returns.
        entities.push_back(EntityRecord{});
        auto entity = FuzzEntity::make(serial, options);
        entities[serial].entity = entity;
    }

    void listen_on_bus(Entity& e) {
        const int serial = serial_of(e);
        // The listener captures the serial, not the entity, and does nothing once no input is
        // running.
        e.events->listen(pick(in, event_names), [serial](const kiln::EventProperties&) {
            if (!world) return;
            check(!world->entities[serial].gone,
                  "a destroyed entity's bus calls none of its listeners");
            world->act(Context::of_entity(serial));
        });
    }

    void listen_on_transform(Entity& e) {
        auto transform = e.get_transform();
        if (!transform) return;
        const int serial = serial_of(e);
        // Transform listeners act as the entity they were added to. One listener per call is
        // added, chosen by one byte.
        auto heard = [serial] {
            if (world) world->act(Context::of_entity(serial));
        };
        using T = pigment::Transform;
        switch (in.byte() % 5) {
            case 0:
                transform->listen_pos(T::VectorHandler([heard](VectorPtr) { heard(); }));
                break;
            case 1:
                transform->listen_scale(T::VectorHandler([heard](VectorPtr) { heard(); }));
                break;
            case 2:
                transform->listen_origin(T::VectorHandler([heard](VectorPtr) { heard(); }));
                break;
            case 3:
                transform->listen_rotation(
                    T::QuaternionHandler([heard](pigment::QuaternionPtr) { heard(); }));
                break;
            default:
                transform->listen_parent(
                    T::TransformHandler([heard](pigment::TransformPtr) { heard(); }));
                break;
        }
    }

    void schedule_timer() {
        if (!Kiln::timer) return;
        // The slot is shared, so the callback can learn its own timer, which is known only after
        // schedule returns. One schedule in four repeats.
        auto slot = std::make_shared<std::weak_ptr<loom::api::Timer>>();
        const double delay = pick(in, delays);
        const bool repeat = in.byte() % 4 == 0;
        *slot = Kiln::timer->schedule(
            delay == 0 ? 0.01 : delay,
            [slot] {
                if (world) world->act(Context::of_timer(*slot));
            },
            repeat);
    }

    void start_tween(const std::shared_ptr<Entity>& e) {
        const int serial = serial_of(*e);
        // The duration is twice a delay: 0, 0.02, 0.04 or 0.1.
        const double duration = pick(in, delays) * 2;
        auto actuator = kiln::tween::Animate::tween(
            e, duration, kiln::tween::Record::create({{"x", number()}, {"y", number()}}));
        // tween may return null, and then no listeners are added.
        if (!actuator) return;
        auto heard = [serial] {
            if (world) world->act(Context::of_entity(serial));
        };
        // Both progress and completion act as the tweened entity.
        actuator->onUpdate(std::function<void()>(heard));
        actuator->onComplete(std::function<void()>(heard));
    }

    void make_parcel() {
        // At most four parcels, each with one to three text items that may repeat or name the
        // missing file.
        if (!Kiln::resources || parcels.size() >= 4) return;
        auto texts = std::make_shared<std::vector<kiln::ParcelItem>>();
        for (int k = in.byte() % 3 + 1; k > 0; --k) {
            texts->push_back(kiln::ParcelItem{.id = std::string(pick(in, text_ids))});
        }
        const int serial = static_cast<int>(parcels.size());
        parcels.push_back(ParcelRecord{});
        // Clears making when this method is left by any path. parcel_serial relies on this to tell
        // a parcel being made from a finished one.
        struct Made {
            ParcelRecord& record;
            ~Made() { record.making = false; }
        } made{parcels[serial]};
        auto parcel = kiln::Parcel::create(kiln::ParcelOptions{
            .system = Kiln::resources,
            .id = "parcel " + std::to_string(serial),
            .texts = texts,
            .load_time_spacing = pick(in, delays),
            .load_start_delay = pick(in, delays),
        });
        parcels[serial].parcel = parcel;
        for (auto event : {kiln::ParcelEvent::load_started, kiln::ParcelEvent::unloaded,
                           kiln::ParcelEvent::progress, kiln::ParcelEvent::complete,
                           kiln::ParcelEvent::failed}) {
            // Each of the five parcel events acts as that parcel.
            parcel->on(event, kiln::Parcel::Handler([serial](const std::any&) {
                           if (world) world->act(Context::of_parcel(serial));
                       }));
        }
        // Half the parcels start loading at once, and the others wait for a load action.
        if (in.byte() % 2) parcel->load();
    }

    // A parcel's serial: one whose `create` returned, found by its address while it lives, else
    // the newest one whose `create` runs now (its tracked event comes from inside `create`).
    int parcel_serial(const kiln::Parcel* parcel) const {
        for (size_t k = 0; k < parcels.size(); ++k) {
            if (auto held = parcels[k].parcel.lock(); held && held.get() == parcel) {
                return static_cast<int>(k);
            }
        }
        for (size_t k = parcels.size(); k > 0; --k) {
            if (parcels[k - 1].making && parcels[k - 1].parcel.expired()) {
                return static_cast<int>(k - 1);
            }
        }
        return -1;
    }

    // The record of the cache: the ids it holds with their counts, the parcels it tracks.
    void listen_to_cache() {
        // Subscribes one handler to each ResourceEvent value from 2 to 12.
        for (int32_t id = 2; id <= 12; ++id) {
            const auto event = static_cast<kiln::ResourceEvent>(id);
            Kiln::resources->on(event, kiln::Resources::Handler([event](const std::any& payload) {
                                    if (!world) return;
                                    world->cache_event(event, payload);
                                }));
        }
    }

    // Keeps the harness's record of the cache from its events. A resource payload updates the ids
    // held and each id's reported ref. A parcel payload updates the tracked set, and tracking or
    // untracking twice fails. The event then acts as that parcel, or as no parcel for a resource
    // event.
    void cache_event(kiln::ResourceEvent event, const std::any& payload) {
        using E = kiln::ResourceEvent;
        int parcel = -1;
        if (const auto* resource = std::any_cast<kiln::resource::Resource*>(&payload)) {
            const std::string& id = (*resource)->id;
            if (event == E::added) cached.insert(id);
            if (event == E::removed) cached.erase(id);
            refs[id] = (*resource)->ref;
        } else if (const auto* given = std::any_cast<kiln::Parcel*>(&payload)) {
            parcel = parcel_serial(*given);
            check(parcel >= 0, "a tracked parcel is one that was made");
            if (event == E::tracked) check(tracked.insert(parcel).second, "tracked once");
            if (event == E::untracked) check(tracked.erase(parcel) == 1, "untracked once");
        }
        act(Context::of_parcel(parcel));
    }

    // Holds the live graph against the records. Destroyed entities must be childless, in no scene
    // and past their ondestroy. Parent and child links must agree. Each scene's map must hold live
    // roots under their own names, and its entity_count must equal the dropped entities plus the
    // live ones naming it. No entity may appear twice, as a child or as a scene entry. The cache's
    // contents, refs, statistics and tracked parcels must match what its events reported.
    void check_world() const {
        // Entities, as the record saw them.
        std::map<const Entity*, int> placed;
        for (const EntityRecord& r : entities) {
            auto e = r.entity.lock();
            if (!e) continue;
            if (e->destroyed) {
                check(r.gone, "a destroyed entity had its ondestroy");
                check(e->children.empty(), "a destroyed entity has no children");
                check(e->get_scene() == nullptr, "a destroyed entity is in no scene");
                continue;
            }
            check(!r.gone, "an entity whose ondestroy ran is destroyed");
            for (const auto& child : e->children) {
                check(child != nullptr, "no empty child");
                check(!child->destroyed, "a destroyed entity is no parent's child");
                check(child->get_parent() == e, "a child's parent has it among its children");
                // placed counts each appearance of an entity as a child or as a scene entry, and
                // any entity seen twice fails below.
                ++placed[child.get()];
            }
            if (auto parent = e->get_parent(); parent && !parent->destroyed) {
                const auto& siblings = parent->children;
                check(std::count(siblings.begin(), siblings.end(), e) == 1,
                      "an entity is once among its parent's children");
            }
        }
        // Scenes: their maps and counts.
        for (size_t k = 0; k < scenes.size(); ++k) {
            auto scene = scenes[k].lock();
            if (!scene) continue;
            for (const auto& [name, e] : scene->entities) {
                check(e != nullptr, "no empty scene entry");
                check(!e->destroyed, "a destroyed entity is in no scene's map");
                // The map of a destroyed scene is only checked for destroyed entities.
                if (scene->destroyed) continue;
                check(e->get_scene() == scene, "a scene's entity names its scene");
                check(e->get_name() == name, "a scene's entry is under its entity's name");
                check(e->get_parent() == nullptr, "a scene's entity is a root");
                ++placed[e.get()];
            }
            if (scene->destroyed) continue;
            // For example, two live entities naming scene k plus one dropped entity give an
            // expected entity_count of 3.
            int32_t count = dropped.count(k) ? dropped.at(k) : 0;
            for (const EntityRecord& r : entities) {
                auto e = r.entity.lock();
                if (e && !e->destroyed && e->get_scene() == scene) ++count;
            }
            check(scene->entity_count == count, "a scene counts the entities it holds");
        }
        for (const auto& [entity, times] : placed) {
            check(times == 1, "an entity is in one place of the graph: one parent or one scene");
        }
        // The cache.
        if (auto cache = Kiln::resources) {
            std::set<std::string> held;
            int32_t texts = 0;
            for (const auto& [id, resource] : cache->cache) {
                held.insert(id);
                auto found = refs.find(id);
                // Every cached id must have had an event that reported its current ref.
                check(found != refs.end() && found->second == resource->ref,
                      "the cache's counts of references are the ones it reported");
                if (std::dynamic_pointer_cast<kiln::resource::TextResource>(resource)) ++texts;
            }
            check(held == cached, "the cache holds the resources it reported added");
            check(cache->stats.total == static_cast<int32_t>(cache->cache.size()),
                  "the cache's statistics count what it holds");
            check(cache->stats.texts == texts, "the cache's statistics count its texts");
            std::set<int> listed;
            // Each tracked parcel is mapped back to its serial, so a parcel the harness never made
            // shows up as -1 and the sets differ.
            for (const auto& parcel : cache->parcels) listed.insert(parcel_serial(parcel.get()));
            check(listed == tracked, "the cache tracks the parcels it reported tracked");
        }
    }

    Input& in;
    loom::Loom* core = nullptr;
    test::ManualClock* clock = nullptr;
    // Every object made, by serial; weak, so that only the engine keeps them.
    std::deque<EntityRecord> entities;
    std::deque<ComponentRecord> components;
    std::deque<ParcelRecord> parcels;
    std::vector<std::weak_ptr<Scene>> scenes;
    // The scenes the game made and has not destroyed: a game holds its scenes.
    std::vector<std::shared_ptr<Scene>> held_scenes;
    // Entities freed while a scene still counted them, by the scene's index.
    std::map<size_t, int32_t> dropped;
    // What the cache's events reported: the ids added and not removed, the last ref for each id,
    // and the serials of tracked parcels.
    std::set<std::string> cached;
    std::map<std::string, int32_t> refs;
    std::set<int> tracked;
    // The count of frames stepped, compared with each record's updated value.
    int64_t frames = 0;
    // A frame's tick is being dispatched.
    bool stepping = false;
    // depth is the current nesting of act, and actions is the total taken. Both are bounded by the
    // constants above.
    int depth = 0;
    int actions = 0;
    // Set after the script's closing frames, so that the shutdown's hooks take no actions.
    bool quiet = false;
    // CELLARNIX_FUZZ_TRACE set: every action and hook is written to the error output, for
    // reading what an input does.
    const bool trace = std::getenv("CELLARNIX_FUZZ_TRACE") != nullptr;
};

bool ScriptRuntime::run() {
    // The engine's loop runs the whole script once, and true is returned after it.
    if (world) world->script(*app);
    return true;
}

FuzzEntity::~FuzzEntity() {
    // Only an entity freed before its destroy counts as dropped by its scene.
    if (world && !destroyed) world->entity_dropped(*this);
}

void FuzzEntity::hook(Hook which) {
    if (world) world->entity_hook(*this, which);
}

void FuzzComponent::hook(Hook which) {
    if (world) world->component_hook(*this, which);
}

}  // namespace

int fuzz_object_graph(const uint8_t* data, size_t size) {
    // Each input gets a World of its own, whose records start empty.
    Input in(data, size);
    World(in).run();
    return 0;
}

}  // namespace cellarnix::fuzz
