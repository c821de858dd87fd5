#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "utilities/base/DebugError.h"
#include "platform/api/Timer.h"
#include "tests/engine/SceneFixture.h"
#include "tests/support/ManualClock.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::Log;
using kiln::EngineEvent;
using kiln::EntityOptions;

class EntityLifecycle : public cellarnix::test::SceneFixture {
protected:
    // One tick of the platform: the clock moves a sixtieth of a second, the timers run.
    void tick() {
        clock.advance(1.0 / 60);
        loom::api::Timer::update();
    }

    cellarnix::test::ManualClock clock;
};

// A root with a component and a child with a component, in a scene that the engine's init
// starts: every step reaches the entity, its own emitter, its components and then its children.
TEST_F(EntityLifecycle, ATreeWithComponentsRunsEveryStepInOrder) {
    auto scene = kiln::Scene::create("main");
    auto root = entity("root", {.scene = scene});
    root->add(component("rc"));
    auto child = entity("child", {.parent = root});
    child->add(component("cc"));
    root->record_own_events();
    child->record_own_events();
    take();

    engine.emit(EngineEvent::init);
    EXPECT_EQ(take(), (Log{"root init", "root event 2", "rc init", "child init", "child event 2",
                           "cc init", "root onreset", "root event 3", "rc onreset", "child onreset",
                           "child event 3", "cc onreset"}));
    EXPECT_TRUE(scene->inited && scene->started);
    EXPECT_TRUE(child->inited && child->started);

    engine.emit(EngineEvent::update, 0.25);
    EXPECT_EQ(take(), (Log{"root update", "rc update", "child update", "cc update"}));

    root->set_fixed_rate(0.5);
    child->set_fixed_rate(0.25);
    for (int k = 0; k < 30; ++k) tick();
    EXPECT_EQ(take(), Log{}) << "not yet past the period";
    tick();
    EXPECT_EQ(take(),
              (Log{"root event 7", "root onfixedupdate 0.500000", "rc onfixedupdate 0.500000",
                   "child event 7", "child onfixedupdate 0.250000", "cc onfixedupdate 0.250000"}));
    EXPECT_EQ(child->fixed_rate_timer, nullptr) << "a child owns no timer";

    engine.emit(EngineEvent::destroy);
    EXPECT_EQ(take(), (Log{"cc onremoved", "cc ondestroy", "child event 8", "child ondestroy",
                           "rc onremoved", "rc ondestroy", "root event 8", "root ondestroy"}));
    EXPECT_TRUE(root->destroyed && child->destroyed);
    EXPECT_FALSE(root->inited || root->started);
    EXPECT_EQ(root->get_id(), "");
    EXPECT_EQ(root->get_transform(), nullptr);
    EXPECT_TRUE(scene->entities.empty());
    EXPECT_EQ(root->fixed_rate_timer, nullptr);
    for (int k = 0; k < 40; ++k) tick();
    EXPECT_EQ(take(), Log{}) << "the timer went with the entity";
}

// Entities that join, are renamed, move or go while the scene walks its entities: each one
// added is initialised, reset and updated in the scene's next update, before the scene's own
// update event; nothing is updated twice or after it was destroyed.
TEST_F(EntityLifecycle, EntitiesChangedDuringAnUpdateJoinTheNextOne) {
    auto scene = running_scene();
    auto a = entity("a", {.scene = scene});
    auto b = entity("b", {.scene = scene});
    auto c = entity("c", {.scene = scene});
    scene->on(EngineEvent::update,
              kiln::Emitter::Handler([this](const std::any&) { log.push_back("scene update"); }));
    engine.emit(EngineEvent::update, 0.0);
    EXPECT_EQ(take(), (Log{"a init", "b init", "c init", "a onreset", "b onreset", "c onreset",
                           "scene update", "a update", "b update", "c update"}));

    std::shared_ptr<cellarnix::test::RecordingEntity> late;
    std::shared_ptr<cellarnix::test::RecordingEntity> late_child;
    a->on_update = [&](cellarnix::test::RecordingEntity&) {
        a->on_update = nullptr;
        late = entity("late", {.scene = scene});
        late_child = entity("late child", {.parent = b});
        b->set_name("b2");
        c->destroy();
    };
    engine.emit(EngineEvent::update, 0.0);
    EXPECT_EQ(take(), (Log{"scene update", "a update", "c ondestroy", "b2 update"}));
    EXPECT_EQ(scene->get("b"), nullptr);
    EXPECT_EQ(scene->get("b2"), b);
    EXPECT_EQ(scene->get("c"), nullptr);

    engine.emit(EngineEvent::update, 0.0);
    EXPECT_EQ(take(),
              (Log{"late init", "late child init", "late onreset", "late child onreset",
                   "scene update", "a update", "b2 update", "late child update", "late update"}));

    // Re-parented during a pass: a root that becomes a child leaves the scene's map and is
    // updated through its new parent only, once.
    a->on_update = [&](cellarnix::test::RecordingEntity&) {
        a->on_update = nullptr;
        late->set_parent(a);
    };
    engine.emit(EngineEvent::update, 0.0);
    EXPECT_EQ(take(),
              (Log{"scene update", "a update", "late update", "b2 update", "late child update"}));
    EXPECT_EQ(scene->get("late"), nullptr);
    EXPECT_EQ(late->get_parent(), a);
    EXPECT_EQ(late->get_scene(), nullptr);
    EXPECT_EQ(late->get_scene_root(), scene);
}

// An entity whose init adds another root entity during the scene's init: a further pass
// initialises it before the scene emits its init, also when the pass removed as many roots as
// it added (the walk still visits the removed one).
TEST_F(EntityLifecycle, AnEntityAddedDuringTheScenesInitIsInitialisedToo) {
    auto scene = kiln::Scene::create("main");
    auto gone = entity("gone", {.scene = scene});
    auto first = entity("first", {.scene = scene});
    std::shared_ptr<cellarnix::test::RecordingEntity> added;
    first->on_init = [&](cellarnix::test::RecordingEntity&) {
        added = entity("added", {.scene = scene});
        scene->remove(gone);
    };
    scene->on(EngineEvent::init,
              kiln::Emitter::Handler([this](const std::any&) { log.push_back("scene init"); }));
    take();
    engine.emit(EngineEvent::init);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->inited);
    EXPECT_EQ(take(), (Log{"first init", "gone init", "added init", "scene init", "first onreset",
                           "added onreset"}));
}

// Destroying the scene destroys every root entity, also the ones bound after one that left
// the scene's emitter during the dispatch, and takes all its relays off the engine emitter.
TEST_F(EntityLifecycle, SceneDestroyDestroysEveryRootAndRemovesItsRelays) {
    auto scene = running_scene("main");
    std::vector<std::shared_ptr<cellarnix::test::RecordingEntity>> roots;
    for (const char* name : {"a", "b", "c", "d"}) roots.push_back(entity(name, {.scene = scene}));
    roots[1]->add(component("bc"));

    // Every relay of the scene, found by its identity: the scene and the relay's name.
    const std::vector<std::pair<int32_t, std::string>> relays = {
        {2, "init"},         {8, "_destroy"},         {6, "update"},         {9, "prerender"},
        {11, "postrender"},  {10, "render"},          {12, "keydown"},       {13, "keyup"},
        {14, "textinput"},   {16, "inputup"},         {15, "inputdown"},     {18, "mouseup"},
        {17, "mousedown"},   {19, "mousemove"},       {20, "mousewheel"},    {22, "touchup"},
        {21, "touchdown"},   {23, "touchmove"},       {26, "gamepadup"},     {25, "gamepaddown"},
        {24, "gamepadaxis"}, {27, "gamepaddevice"},   {29, "windowmoved"},   {30, "windowresized"},
        {31, "windowsized"}, {32, "windowminimized"}, {33, "windowrestored"}};
    auto bound = [&] {
        size_t count = 0;
        for (const auto& [event, op] : relays) {
            auto records = engine.emitter->connections(kiln::Emitter::Handler(scene, op, {}));
            for (const auto& record : *records) count += record->event == event ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(bound(), 27u);
    take();

    scene->destroy();
    for (const auto& root : roots) EXPECT_TRUE(root->destroyed) << root->get_name();
    EXPECT_EQ(bound(), 0u);
    EXPECT_TRUE(scene->entities.empty());
    EXPECT_EQ(scene->entity_count, 0);
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([&] { scene->destroy(); }),
              "assertion(destroyed == false ( scene / destroying repeatedly `main` ))");

    // Nothing of the engine reaches the scene or its former entities any more.
    take();
    engine.emit(EngineEvent::update, 0.0);
    engine.emit(EngineEvent::destroy);
    EXPECT_EQ(take(), Log{});
}

// A second destroy of an entity throws, naming it; a child destroyed on its own leaves its
// parent, and children destroyed with their parent stay listed until the parent drops them.
TEST_F(EntityLifecycle, DestroyingTwiceThrowsAndAChildLeavesItsParent) {
    auto scene = running_scene();
    auto parent = entity("parent", {.scene = scene});
    auto kept = entity("kept", {.parent = parent});
    auto gone = entity("gone", {.parent = parent});
    gone->destroy();
    EXPECT_EQ(parent->children, (std::vector<kiln::EntityPtr>{kept}));
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([&] { gone->destroy(); }),
              "assertion(destroyed == false ( entity / destroying repeatedly gone ))");
}

// An inactive entity skips its update, fixed update and whole subtree; the events queued on
// its bus wait until it is active again.
TEST_F(EntityLifecycle, AnInactiveEntitySkipsItsSubtreeAndKeepsItsQueuedEvents) {
    auto scene = running_scene();
    auto root = entity("root", {.scene = scene});
    auto child = entity("child", {.parent = root});
    engine.emit(EngineEvent::update, 0.0);
    root->set_fixed_rate(0.1);
    int fired = 0;
    root->events->listen("ping", [&fired](const kiln::EventProperties&) { ++fired; });
    root->events->queue("ping");
    root->set_active(false);
    take();
    engine.emit(EngineEvent::update, 0.0);
    for (int k = 0; k < 12; ++k) tick();
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(fired, 0);
    root->set_active(true);
    engine.emit(EngineEvent::update, 0.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(take(), (Log{"root update", "child update"}));
}

// Fixed updates: a rate set on a started root starts its timer at once, 0 stops it, and a
// root that becomes a child stops its own so that its tree's timer alone drives it, once per
// period; set back to a root, its next reset starts it again.
TEST_F(EntityLifecycle, OnlyARootsTimerDrivesFixedUpdates) {
    auto scene = running_scene();
    auto root = entity("root", {.scene = scene});
    auto other = entity("other", {.scene = scene});
    engine.emit(EngineEvent::update, 0.0);
    root->set_fixed_rate(0.1);
    other->set_fixed_rate(0.1);
    take();
    for (int k = 0; k < 7; ++k) tick();
    EXPECT_EQ(take(), (Log{"root onfixedupdate 0.100000", "other onfixedupdate 0.100000"}));

    other->set_parent(root);
    EXPECT_EQ(other->fixed_rate_timer, nullptr);
    for (int k = 0; k < 6; ++k) tick();
    EXPECT_EQ(take(), (Log{"root onfixedupdate 0.100000", "other onfixedupdate 0.100000"}));

    root->set_fixed_rate(0);
    for (int k = 0; k < 12; ++k) tick();
    EXPECT_EQ(take(), Log{});

    other->set_parent(nullptr);
    EXPECT_EQ(scene->get("other"), other);
    engine.emit(EngineEvent::update, 0.0);
    take();
    for (int k = 0; k < 7; ++k) tick();
    EXPECT_EQ(take(), (Log{"other onfixedupdate 0.100000"}));
}

// An entity that joins another parent from a hook of the walk is stepped at most once in it,
// whichever way it moves: one that joins a parent the walk reaches later is not stepped again
// there. Each row moves an entity during an update or a fixed update (root "p" has the children
// "c1" and "c2"; "q" is a later root) and gives the steps of that walk.
TEST_F(EntityLifecycle, EachEntityIsUpdatedAtMostOncePerWalk) {
    using cellarnix::test::RecordingEntity;
    struct Tree {
        std::shared_ptr<RecordingEntity> p, c1, c2, q;
    };
    struct Row {
        const char* move;
        bool fixed;
        void (*arrange)(Tree&);
        Log steps;
    };
    const std::string fixed = "onfixedupdate 0.000000";
    const Row rows[] = {
        {"a root joins a later root after its update", false,
         [](Tree& t) { t.p->on_update = [&t](RecordingEntity&) { t.p->set_parent(t.q); }; },
         {"p update", "c1 update", "c2 update", "q update"}},
        {"a later root takes an earlier one as its child", false,
         [](Tree& t) { t.q->on_update = [&t](RecordingEntity&) { t.p->set_parent(t.q); }; },
         {"p update", "c1 update", "c2 update", "q update"}},
        {"a child joins a later sibling after its update", false,
         [](Tree& t) { t.c1->on_update = [&t](RecordingEntity&) { t.c1->set_parent(t.c2); }; },
         {"p update", "c1 update", "c2 update", "q update"}},
        {"a child joins a later root after its update", false,
         [](Tree& t) { t.c1->on_update = [&t](RecordingEntity&) { t.c1->set_parent(t.q); }; },
         {"p update", "c1 update", "c2 update", "q update"}},
        {"a child joins a later root before its update", false,
         [](Tree& t) { t.p->on_update = [&t](RecordingEntity&) { t.c1->set_parent(t.q); }; },
         {"p update", "c2 update", "q update", "c1 update"}},
        {"a child joins a later sibling in a fixed update", true,
         [](Tree& t) {
             // Its own fixed-update event, which it raises before its hook: once.
             auto once = std::make_shared<bool>(false);
             t.c1->on(EngineEvent::fixedupdate,
                      kiln::Emitter::Handler([&t, once](const std::any&) {
                          if (std::exchange(*once, true)) return;
                          t.c1->set_parent(t.c2);
                      }));
         },
         {"p " + fixed, "c1 " + fixed, "c2 " + fixed}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.move);
        auto scene = running_scene();
        Tree t;
        t.p = entity("p", {.scene = scene});
        t.c1 = entity("c1", {.parent = t.p});
        t.c2 = entity("c2", {.parent = t.p});
        t.q = entity("q", {.scene = scene});
        engine.emit(EngineEvent::update, 0.0);
        take();
        row.arrange(t);
        if (row.fixed) {
            t.p->fixed_update_step();
        } else {
            engine.emit(EngineEvent::update, 0.0);
        }
        EXPECT_EQ(take(), row.steps);
        // The next walk steps each once, through its new parent.
        for (auto* e : {&t.p, &t.c1, &t.c2, &t.q}) (*e)->on_update = nullptr;
        engine.emit(EngineEvent::update, 0.0);
        Log next = take();
        for (const char* name : {"p", "c1", "c2", "q"}) {
            EXPECT_EQ(std::count(next.begin(), next.end(), std::string(name) + " update"), 1)
                << name;
        }
        scene->destroy();
        take();
    }
}

// An entity made by a hook of a walk that resets entities, and reached by that walk, is
// initialised (with its components) before it is reset, and updated only once both ran.
TEST_F(EntityLifecycle, AnEntityMadeDuringAResetWalkIsInitialisedFirst) {
    using cellarnix::test::RecordingEntity;
    std::shared_ptr<RecordingEntity> n;
    // What "m"'s onreset makes: "n" with its component "nc", joined as the options say.
    const auto make_n = [this, &n](EntityOptions options) {
        n = entity("n", std::move(options));
        n->add(component("nc"));
    };
    struct Row {
        const char* walk;
        // Makes the scene and "m" in it.
        std::function<std::shared_ptr<kiln::Scene>()> arrange;
        // Starts the walk: the engine's init, or an update of a running scene.
        int32_t event;
        Log steps;
    };
    const Log made = {"m init", "m onreset", "nc onadded", "n init", "nc init", "n onreset",
                      "nc onreset"};
    const Log updated = {"m update", "n update", "nc update"};
    Log made_and_updated = made;
    made_and_updated.insert(made_and_updated.end(), updated.begin(), updated.end());
    const Row rows[] = {
        {"the scene's delayed additions, making a root",
         [&] {
             auto scene = running_scene();
             auto m = entity("m", {.scene = scene});
             m->on_reset = [make_n, weak = std::weak_ptr<kiln::Scene>(scene)](RecordingEntity&) {
                 make_n({.scene = weak.lock()});
             };
             return scene;
         },
         EngineEvent::update, made_and_updated},
        {"the scene's reset, making a root",
         [&] {
             auto scene = kiln::Scene::create("s");
             auto m = entity("m", {.scene = scene});
             m->on_reset = [make_n, weak = std::weak_ptr<kiln::Scene>(scene)](RecordingEntity&) {
                 make_n({.scene = weak.lock()});
             };
             return scene;
         },
         EngineEvent::init, made},
        {"a parent's reset over its children, making a child",
         [&] {
             auto scene = running_scene();
             auto m = entity("m", {.scene = scene});
             m->on_reset = [make_n, weak = std::weak_ptr<RecordingEntity>(m)](RecordingEntity&) {
                 make_n({.parent = weak.lock()});
             };
             return scene;
         },
         EngineEvent::update, made_and_updated},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.walk);
        n = nullptr;
        auto scene = row.arrange();
        take();
        engine.emit(row.event, 0.0);
        EXPECT_EQ(take(), row.steps);
        ASSERT_TRUE(n);
        EXPECT_TRUE(n->inited && n->started);
        // Nothing runs twice at the next update: "n" is not initialised again.
        engine.emit(EngineEvent::update, 0.0);
        EXPECT_EQ(take(), updated);
        scene->destroy();
        take();
    }
}

}  // namespace
