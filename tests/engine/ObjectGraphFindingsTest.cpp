#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

#include "engine/Component.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "render/Quaternion.h"
#include "render/Vector.h"
#include "tests/engine/SceneFixture.h"
#include "tests/support/Thrown.h"
#include "utilities/base/DebugError.h"

// Faults that the object graph's fuzz target found beyond those it was built for, each row with
// the hook through which the target reached it.
namespace {

using kiln::Entity;
using kiln::EntityOptions;
using Step = std::function<void(Entity&)>;

// Every table's row starts with its name, which names its test and prints it.
template <class Row>
requires std::is_same_v<decltype(Row::name), const char*>
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

template <class Row>
std::string row_name(const testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

class DestroyStepEntity : public Entity {
public:
    static std::shared_ptr<DestroyStepEntity> make(const std::shared_ptr<kiln::Scene>& scene) {
        return make(EntityOptions{.name = "parent", .scene = scene});
    }
    static std::shared_ptr<DestroyStepEntity> make(EntityOptions options) {
        std::shared_ptr<DestroyStepEntity> entity(new DestroyStepEntity());
        entity->construct(options);
        return entity;
    }
    void ondestroy() override {
        if (Step step = on_destroy) step(*this);
    }
    Step on_destroy;

private:
    DestroyStepEntity() = default;
};

// A component that writes its hooks into a log under a label of its own (two may share a name)
// and runs a step of the test in some of them.
class StepComponent : public kiln::Component {
public:
    StepComponent(cellarnix::test::Log& log, std::string label, const std::string& name = "c")
        : kiln::Component(kiln::ComponentOptions{.name = name}),
          log(log),
          label(std::move(label)) {}
    void onadded() override { write("onadded", nullptr); }
    void init() override { write("init", on_init); }
    void onreset() override { write("onreset", on_reset); }
    void update(double) override { write("update", on_update); }
    void onremoved() override { write("onremoved", on_removed); }
    void ondestroy() override { write("ondestroy", on_destroy); }
    void entity_pos_change(const pigment::VectorPtr&) override { write("pos", nullptr); }
    void entity_rotation_change(const pigment::QuaternionPtr&) override {
        write("rotation", nullptr);
    }
    void entity_parent_change(const pigment::TransformPtr&) override {
        write("parent", on_parent);
    }

    cellarnix::test::Log& log;
    const std::string label;
    Step on_init, on_reset, on_update, on_removed, on_destroy, on_parent;

private:
    void write(const char* what, const Step& step) {
        log.push_back(label + " " + what);
        if (Step call = step) call(*get_entity());
    }
};

// A hook of an entity's destroy attaches a new child to the entity. A destroyed entity has no
// children: the late child is destroyed with it, as the children it had are.
struct LateChildRow {
    const char* name;
    // Installs `attach` where the row's hook runs it.
    void (*install)(DestroyStepEntity& entity, const Step& attach, cellarnix::test::Log& log);
};

class ObjectGraphLateChild : public cellarnix::test::SceneFixture,
                             public testing::WithParamInterface<LateChildRow> {};

TEST_P(ObjectGraphLateChild, IsDestroyedWithTheEntity) {
    auto scene = running_scene();
    auto parent = DestroyStepEntity::make(scene);
    auto first = Entity::create(EntityOptions{.name = "first", .parent = parent});
    std::shared_ptr<Entity> late;
    GetParam().install(
        *parent,
        [&late](Entity& entity) {
            if (!late)
                late = Entity::create(
                    EntityOptions{.name = "late", .parent = entity.shared_from_this()});
        },
        log);

    parent->destroy();

    ASSERT_TRUE(late);
    EXPECT_TRUE(first->destroyed);
    EXPECT_TRUE(late->destroyed);
    EXPECT_TRUE(parent->children.empty());
    EXPECT_EQ(scene->get("parent"), nullptr);
}

const LateChildRow late_child_rows[] = {
    {"EntityOndestroy", [](DestroyStepEntity& e, const Step& attach,
                           cellarnix::test::Log&) { e.on_destroy = attach; }},
    {"DestroyEventListener",
     [](DestroyStepEntity& e, const Step& attach, cellarnix::test::Log&) {
         e.on(kiln::EngineEvent::destroy,
              Entity::Handler([&e, attach](const std::any&) { attach(e); }));
     }},
    {"ComponentOnremoved",
     [](DestroyStepEntity& e, const Step& attach, cellarnix::test::Log& log) {
         auto component = std::make_shared<StepComponent>(log, "c");
         component->on_removed = attach;
         e.add(component);
     }},
    {"ComponentOndestroy",
     [](DestroyStepEntity& e, const Step& attach, cellarnix::test::Log& log) {
         auto component = std::make_shared<StepComponent>(log, "c");
         component->on_destroy = attach;
         e.add(component);
     }},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphLateChild,
                         testing::ValuesIn(late_child_rows), row_name<LateChildRow>);

// A component that joins an entity after the entity's own initialisation or reset walked its
// components, but before the step ends: it replaces one the walk had reached, or a child's hook
// adds it. It still gets `init`, then `onreset`, before its first update, and one update in the
// frame, also when the name was replaced twice behind the update walk.
struct LateComponentRow {
    const char* name;
    // Arranges for the step `join` to run where the row says, on the scene's root `e`.
    void (*arrange)(cellarnix::test::RecordingEntity& e, const Step& join,
                    cellarnix::test::Log& log);
};

class ObjectGraphLateComponent : public cellarnix::test::SceneFixture,
                                 public testing::WithParamInterface<LateComponentRow> {};

TEST_P(ObjectGraphLateComponent, IsInitialisedAndResetBeforeItsUpdate) {
    auto scene = running_scene();
    auto e = entity("e", {.scene = scene});
    std::shared_ptr<StepComponent> late;
    GetParam().arrange(
        *e,
        [this, &late](Entity& entity) {
            if (late) return;
            late = std::make_shared<StepComponent>(log, "late", "c");
            entity.add(late);
        },
        log);

    engine.emit(kiln::EngineEvent::update, 0.5);

    cellarnix::test::Log seen;
    for (const auto& line : take()) {
        if (line.rfind("late ", 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen,
              (cellarnix::test::Log{"late onadded", "late init", "late onreset", "late update"}));
}

const LateComponentRow late_component_rows[] = {
    {"ReplacesOneTheInitWalkReached",
     [](cellarnix::test::RecordingEntity& e, const Step& join, cellarnix::test::Log& log) {
         auto first = std::make_shared<StepComponent>(log, "first", "c");
         first->on_init = join;
         e.add(first);
     }},
    {"ReplacesOneTheResetWalkReached",
     [](cellarnix::test::RecordingEntity& e, const Step& join, cellarnix::test::Log& log) {
         auto first = std::make_shared<StepComponent>(log, "first", "c");
         first->on_reset = join;
         e.add(first);
     }},
    {"ReplacesOneWhileTheInitWalkCallsAReplacement",
     [](cellarnix::test::RecordingEntity& e, const Step& join, cellarnix::test::Log& log) {
         // "a" adds "c"; "c" replaces "a", whose replacement the walk calls after "c" and which
         // replaces "c" in its turn.
         auto first = std::make_shared<StepComponent>(log, "first", "a");
         first->on_init = [join, &log](Entity& entity) {
             auto second = std::make_shared<StepComponent>(log, "second", "c");
             second->on_init = [join, &log](Entity& entity) {
                 auto again = std::make_shared<StepComponent>(log, "again", "a");
                 again->on_init = join;
                 entity.add(again);
             };
             entity.add(second);
         };
         e.add(first);
     }},
    {"ReplacedTwiceBehindTheUpdateWalk",
     [](cellarnix::test::RecordingEntity& e, const Step& join, cellarnix::test::Log& log) {
         auto first = std::make_shared<StepComponent>(log, "first", "c");
         first->on_update = [join, &log](Entity& entity) {
             auto middle = std::make_shared<StepComponent>(log, "middle", "c");
             middle->on_reset = join;
             entity.add(middle);
         };
         e.add(first);
     }},
    {"TakesTheNameOfOneThatReplacedTheCalledOneAndLeft",
     [](cellarnix::test::RecordingEntity& e, const Step& join, cellarnix::test::Log& log) {
         // "first" is replaced while the update walk calls it; the replacement leaves in its
         // own `init`, and "late" takes the name again, where the walk has yet to go.
         auto first = std::make_shared<StepComponent>(log, "first", "c");
         first->on_update = [join, &log](Entity& entity) {
             auto middle = std::make_shared<StepComponent>(log, "middle", "c");
             middle->on_init = [](Entity& entity) { entity.remove("c"); };
             entity.add(middle);
             join(entity);
         };
         e.add(first);
     }},
    {"AddedByAChildsInit",
     [](cellarnix::test::RecordingEntity& e, const Step& join, cellarnix::test::Log& log) {
         auto child =
             cellarnix::test::RecordingEntity::make(log, "child", {.parent = e.shared_from_this()});
         child->on_init = [join, &e](cellarnix::test::RecordingEntity&) { join(e); };
     }},
    {"AddedByAChildsOnreset",
     [](cellarnix::test::RecordingEntity& e, const Step& join, cellarnix::test::Log& log) {
         auto child =
             cellarnix::test::RecordingEntity::make(log, "child", {.parent = e.shared_from_this()});
         child->on_reset = [join, &e](cellarnix::test::RecordingEntity&) { join(e); };
     }},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphLateComponent,
                         testing::ValuesIn(late_component_rows), row_name<LateComponentRow>);

// During its entity's destroy, a component that has had its `ondestroy` hears nothing more,
// though a later component's hook, or the entity's own, moves the entity or removes it.
struct EndedComponentRow {
    const char* name;
    // Arranges for `move` to run where the row says; `second` is the component added after
    // the one watched.
    void (*arrange)(DestroyStepEntity& e, StepComponent& second, const Step& move);
    Step move;
};

class ObjectGraphEndedComponent : public cellarnix::test::SceneFixture,
                                  public testing::WithParamInterface<EndedComponentRow> {};

TEST_P(ObjectGraphEndedComponent, HearsNothingAfterItsOndestroy) {
    auto scene = running_scene();
    auto e = DestroyStepEntity::make(scene);
    auto first = std::make_shared<StepComponent>(log, "first", "a");
    auto second = std::make_shared<StepComponent>(log, "second", "b");
    e->add(first);
    e->add(second);
    GetParam().arrange(*e, *second, GetParam().move);

    e->destroy();

    cellarnix::test::Log seen;
    for (const auto& line : take()) {
        if (line.rfind("first ", 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, (cellarnix::test::Log{"first onadded", "first onremoved", "first ondestroy"}));
}

const Step move_pos = [](Entity& e) { e.set_pos(pigment::Vector::create(3, 4)); };
const Step turn = [](Entity& e) { e.set_rotation(pigment::Quaternion::create(0, 0, 1, 1)); };
const Step reparent = [](Entity& e) {
    e.set_parent(Entity::create(EntityOptions{.name = "other", .no_scene = true}));
};

const Step remove_first = [](Entity& e) { e.remove("a"); };

const EndedComponentRow ended_component_rows[] = {
    {"LaterOnremovedMoves", [](DestroyStepEntity&, StepComponent& c, const Step& move) {
         c.on_removed = move;
     }, move_pos},
    {"LaterOndestroyTurns", [](DestroyStepEntity&, StepComponent& c, const Step& move) {
         c.on_destroy = move;
     }, turn},
    {"LaterOnremovedReparents", [](DestroyStepEntity&, StepComponent& c, const Step& move) {
         c.on_removed = move;
     }, reparent},
    {"LaterOndestroyRemovesIt", [](DestroyStepEntity&, StepComponent& c, const Step& move) {
         c.on_destroy = move;
     }, remove_first},
    {"EntityOndestroyMoves", [](DestroyStepEntity& e, StepComponent&, const Step& move) {
         e.on_destroy = move;
     }, move_pos},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphEndedComponent,
                         testing::ValuesIn(ended_component_rows), row_name<EndedComponentRow>);

// A child whose parent's destroy destroys it moves, from a hook of its own destroy, under an
// entity that stays: once destroyed it is none of that entity's children.
struct MovedChildRow {
    const char* name;
    // The entity the child moves under: a root of the scene, or a sibling the parent's walk
    // destroys after it.
    std::shared_ptr<Entity> (*target)(const std::shared_ptr<kiln::Scene>& scene,
                                      const std::shared_ptr<Entity>& parent);
    bool stays;
};

class ObjectGraphMovedChild : public cellarnix::test::SceneFixture,
                              public testing::WithParamInterface<MovedChildRow> {};

TEST_P(ObjectGraphMovedChild, LeavesTheParentItMovedUnder) {
    auto scene = running_scene();
    auto parent = DestroyStepEntity::make(scene);
    auto child = DestroyStepEntity::make(EntityOptions{.name = "child", .parent = parent});
    auto target = GetParam().target(scene, parent);
    child->on_destroy = [target](Entity& self) { self.set_parent(target); };

    parent->destroy();

    EXPECT_TRUE(child->destroyed);
    EXPECT_EQ(target->destroyed, !GetParam().stays);
    for (const auto& c : target->children) EXPECT_NE(c, child) << "still a child of its target";
    EXPECT_TRUE(parent->children.empty());
}

const MovedChildRow moved_child_rows[] = {
    {"UnderARoot",
     [](const std::shared_ptr<kiln::Scene>& scene, const std::shared_ptr<Entity>&) {
         return Entity::create(EntityOptions{.name = "root", .scene = scene});
     },
     true},
    {"UnderASiblingDestroyedLater",
     [](const std::shared_ptr<kiln::Scene>&, const std::shared_ptr<Entity>& parent) {
         return Entity::create(EntityOptions{.name = "sibling", .parent = parent});
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphMovedChild,
                         testing::ValuesIn(moved_child_rows), row_name<MovedChildRow>);

// A component's removal is asked for again from its own `onremoved`, through the component or
// by its name. It is removed once: one `onremoved`, and the entity's count of components falls
// by one, so the components that stay keep their walks.
struct RemovedAgainRow {
    const char* name;
    Step again;
};

class ObjectGraphRemovedAgain : public cellarnix::test::SceneFixture,
                                public testing::WithParamInterface<RemovedAgainRow> {};

TEST_P(ObjectGraphRemovedAgain, IsRemovedOnceAndTheOthersKeepTheirWalks) {
    auto scene = running_scene();
    auto e = entity("e", {.scene = scene});
    auto stays = std::make_shared<StepComponent>(log, "stays", "a");
    auto going = std::make_shared<StepComponent>(log, "going", "b");
    e->add(stays);
    e->add(going);
    // Once: a removal that went round again would call it forever.
    going->on_removed = [&going, again = GetParam().again](Entity& entity) {
        going->on_removed = nullptr;
        again(entity);
    };

    EXPECT_TRUE(e->remove("b"));
    engine.emit(kiln::EngineEvent::update, 0.5);

    EXPECT_FALSE(e->has("b"));
    EXPECT_EQ(e->component_count, 1);
    cellarnix::test::Log seen;
    for (const auto& line : take()) {
        if (line.rfind("e ", 0) != 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, (cellarnix::test::Log{"stays onadded", "going onadded", "going onremoved",
                                          "stays init", "stays onreset", "stays update"}));
}

const RemovedAgainRow removed_again_rows[] = {
    {"ByItsName", [](Entity& e) { e.remove("b"); }},
    {"ThroughTheComponent", [](Entity& e) { e.get("b")->remove("b"); }},
    {"TwiceOver",
     [](Entity& e) {
         e.remove("b");
         e.remove("b");
     }},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphRemovedAgain,
                         testing::ValuesIn(removed_again_rows), row_name<RemovedAgainRow>);

// So too while its entity's destroy ends it: a removal asked for from its `onremoved` or its
// `ondestroy` there does nothing more.
struct RemovedInDestroyRow {
    const char* name;
    Step StepComponent::*hook;
    Step again;
};

class ObjectGraphRemovedInDestroy : public cellarnix::test::SceneFixture,
                                    public testing::WithParamInterface<RemovedInDestroyRow> {};

TEST_P(ObjectGraphRemovedInDestroy, HearsOnremovedOnce) {
    auto scene = running_scene();
    auto e = entity("e", {.scene = scene});
    auto going = std::make_shared<StepComponent>(log, "going", "b");
    e->add(going);
    (*going).*GetParam().hook = GetParam().again;

    e->destroy();

    cellarnix::test::Log seen;
    for (const auto& line : take()) {
        if (line.rfind("going ", 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, (cellarnix::test::Log{"going onadded", "going onremoved", "going ondestroy"}));
    EXPECT_TRUE(e->destroyed);
}

const RemovedInDestroyRow removed_in_destroy_rows[] = {
    {"OnremovedByName", &StepComponent::on_removed, [](Entity& e) { e.remove("b"); }},
    {"OndestroyByName", &StepComponent::on_destroy, [](Entity& e) { e.remove("b"); }},
    {"OndestroyThroughTheComponent", &StepComponent::on_destroy,
     [](Entity& e) { e.get("b")->remove("b"); }},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphRemovedInDestroy,
                         testing::ValuesIn(removed_in_destroy_rows), row_name<RemovedInDestroyRow>);

// An entity given a parent (or none) whose components' parent hook moves it under another
// entity: it ends where the hook put it, a child of that entity only and in no scene's map.
struct MovedByItsHookRow {
    const char* name;
    // The parent the entity is given: none, or another root of the scene.
    bool to_another;
};

class ObjectGraphMovedByItsHook : public cellarnix::test::SceneFixture,
                                  public testing::WithParamInterface<MovedByItsHookRow> {};

TEST_P(ObjectGraphMovedByItsHook, EndsWhereTheHookPutIt) {
    auto scene = running_scene();
    auto first = Entity::create(EntityOptions{.name = "first", .scene = scene});
    auto other = Entity::create(EntityOptions{.name = "other", .scene = scene});
    auto target = Entity::create(EntityOptions{.name = "target", .scene = scene});
    auto e = Entity::create(EntityOptions{.name = "e", .parent = first});
    auto c = std::make_shared<StepComponent>(log, "c");
    e->add(c);
    c->on_parent = [&c, target](Entity& entity) {
        c->on_parent = nullptr;
        entity.set_parent(target);
    };

    e->set_parent(GetParam().to_another ? other : nullptr);

    EXPECT_EQ(e->get_parent(), target);
    EXPECT_EQ(e->get_transform()->get_parent(), target->get_transform());
    EXPECT_EQ(scene->get("e"), nullptr) << "a child is none of the scene's roots";
    int listed = 0;
    for (const auto& child : target->children) listed += child == e;
    EXPECT_EQ(listed, 1);
    for (const auto& child : first->children) EXPECT_NE(child, e);
    for (const auto& child : other->children) EXPECT_NE(child, e);
}

// A child made a root whose parent hook moves it under another entity and, heard again, makes it
// a root once more: the inner call puts it in its scene, and the scene holds it once, also when
// a newcomer takes its name in the scene's map before the outer call ends.
struct MadeARootAgainRow {
    const char* name;
    bool name_taken;
};

class ObjectGraphMadeARootAgain : public cellarnix::test::SceneFixture,
                                  public testing::WithParamInterface<MadeARootAgainRow> {};

TEST_P(ObjectGraphMadeARootAgain, ByItsHookIsInItsSceneOnce) {
    auto scene = running_scene();
    auto first = Entity::create(EntityOptions{.name = "first", .scene = scene});
    auto target = Entity::create(EntityOptions{.name = "target", .scene = scene});
    auto e = Entity::create(EntityOptions{.name = "e", .parent = first});
    auto c = std::make_shared<StepComponent>(log, "c");
    e->add(c);
    int heard = 0;
    kiln::EntityPtr newcomer;
    const bool name_taken = GetParam().name_taken;
    c->on_parent = [&heard, &newcomer, name_taken, target, scene](Entity& entity) {
        ++heard;
        if (heard == 1) entity.set_parent(target);
        if (heard != 2) return;
        entity.set_parent(nullptr);
        if (name_taken) {
            newcomer = Entity::create(EntityOptions{.name = "e", .scene = scene});
        }
    };

    e->set_parent(nullptr);

    EXPECT_EQ(e->get_parent(), nullptr);
    EXPECT_EQ(e->get_scene(), scene);
    EXPECT_EQ(scene->get("e"), name_taken ? newcomer : e)
        << "the map's entry is the newest of the name";
    EXPECT_EQ(scene->entity_count, name_taken ? 4 : 3)
        << "first, target, e and the newcomer if any";
    EXPECT_TRUE(target->children.empty());
    EXPECT_TRUE(first->children.empty());
}

const MadeARootAgainRow made_a_root_again_rows[] = {
    {"Alone", false},
    {"WhileANewcomerTakesItsName", true},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphMadeARootAgain,
                         testing::ValuesIn(made_a_root_again_rows), row_name<MadeARootAgainRow>);

const MovedByItsHookRow moved_by_its_hook_rows[] = {
    {"MadeARoot", false},
    {"GivenAnotherParent", true},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphMovedByItsHook,
                         testing::ValuesIn(moved_by_its_hook_rows), row_name<MovedByItsHookRow>);

// A child whose parent's destroy has emptied the parent's children still names that parent:
// the parent's own `ondestroy` asking to be the child's child is refused as a cycle, whether
// the child's destroy has ended or is the one under way. Accepted, each would name the other as
// its parent, and the walks up the tree (the rest of the destroy among them) would never end.
struct StaleParentRow {
    const char* name;
    bool child_destroys_its_parent;
};

class ObjectGraphStaleParent : public cellarnix::test::SceneFixture,
                               public testing::WithParamInterface<StaleParentRow> {};

TEST_P(ObjectGraphStaleParent, MakesNoCycle) {
    auto scene = running_scene();
    auto parent = DestroyStepEntity::make(scene);
    auto child = DestroyStepEntity::make(EntityOptions{.name = "child", .parent = parent});
    std::string refused;
    bool cycle = false;
    parent->on_destroy = [&refused, &cycle, child](Entity& entity) {
        refused = cellarnix::test::thrown_text<kiln::DebugError>([&] { entity.set_parent(child); });
        // Undone here, so that a cycle fails the test instead of hanging the rest of the destroy.
        cycle = entity.get_parent() != nullptr;
        if (cycle) entity.set_parent(nullptr);
    };
    if (GetParam().child_destroys_its_parent) {
        child->on_destroy = [](Entity& entity) { entity.get_parent()->destroy(); };
        child->destroy();
    } else {
        parent->destroy();
    }

    EXPECT_EQ(refused,
              "assertion(other is not a descendant of this ( Entity setting its own descendant "
              "as parent makes a cycle ))");
    EXPECT_FALSE(cycle);
    EXPECT_TRUE(parent->destroyed);
    EXPECT_TRUE(child->destroyed);
    EXPECT_TRUE(child->children.empty());
}

const StaleParentRow stale_parent_rows[] = {
    {"ChildEndedByTheParentsDestroy", false},
    {"ChildWhoseDestroyDestroysTheParent", true},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphStaleParent,
                         testing::ValuesIn(stale_parent_rows), row_name<StaleParentRow>);

// Once an entity's `ondestroy` has run, its event bus calls none of its listeners, though a hook
// of a child that the destroy ends after it fires the bus.
struct BusAfterOndestroyRow {
    const char* name;
    // Installs `fire` where the row's hook of the late child runs it.
    void (*install)(DestroyStepEntity& child, const Step& fire, cellarnix::test::Log& log);
};

class ObjectGraphBusAfterOndestroy : public cellarnix::test::SceneFixture,
                                     public testing::WithParamInterface<BusAfterOndestroyRow> {};

TEST_P(ObjectGraphBusAfterOndestroy, CallsNoListener) {
    auto scene = running_scene();
    auto parent = DestroyStepEntity::make(scene);
    std::shared_ptr<kiln::Events> bus = parent->events;
    int heard = 0;
    bool ended = false;
    int heard_after = 0;
    bus->listen("ping", [&](const kiln::EventProperties&) {
        ++heard;
        if (ended) ++heard_after;
    });
    const Step fire = [bus](Entity&) { bus->fire("ping"); };
    parent->on_destroy = [&, fire](Entity& entity) {
        fire(entity);
        ended = true;
        auto late = DestroyStepEntity::make(
            EntityOptions{.name = "late", .parent = entity.shared_from_this()});
        GetParam().install(*late, fire, log);
    };

    parent->destroy();

    EXPECT_EQ(heard, 1) << "its own ondestroy still fires it";
    EXPECT_EQ(heard_after, 0);
}

const BusAfterOndestroyRow bus_after_ondestroy_rows[] = {
    {"LateChildsOndestroy", [](DestroyStepEntity& child, const Step& fire,
                               cellarnix::test::Log&) { child.on_destroy = fire; }},
    {"LateChildsComponentOnremoved",
     [](DestroyStepEntity& child, const Step& fire, cellarnix::test::Log& log) {
         auto component = std::make_shared<StepComponent>(log, "c");
         component->on_removed = fire;
         child.add(component);
     }},
};

INSTANTIATE_TEST_SUITE_P(ObjectGraphFindings, ObjectGraphBusAfterOndestroy,
                         testing::ValuesIn(bus_after_ondestroy_rows),
                         row_name<BusAfterOndestroyRow>);

}  // namespace
