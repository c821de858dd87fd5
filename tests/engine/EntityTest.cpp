/*
 * Checks how an entity is created, named, placed in a scene or a tree, re-parented, given a
 * transform and printed, using the entity and component helpers of SceneFixture and its call log.
 * Each test gets a fresh default scene that the constructor installs as Kiln's global scene, so an
 * entity made without a scene or parent option joins it. Tests build entities, act on them, then
 * compare getters, the scene's name map or the log drained by take with the expected result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Kiln.h"
#include "engine/Scene.h"
#include "utilities/base/DebugError.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "tests/engine/SceneFixture.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::Log;
using kiln::Entity;
using kiln::EntityOptions;
using kiln::Scene;
using loom::types::Json;

class EntityTest : public cellarnix::test::SceneFixture {
protected:
    // Assigned in the constructor, before any test body runs, so Entity::create without options
    // and the fixture's entity helper both find this scene as the default; the first test depends
    // on it.
    EntityTest() { kiln::Kiln::scene = scene; }

    // Member initialisers run before the constructor body, so the body installs the scene already
    // made here.
    std::shared_ptr<Scene> scene = Scene::create("default scene");
};

// The default name is "entity." followed by the id, and the scene's map is keyed by that name, so
// looking the name up returns the same pointer.
TEST_F(EntityTest, WithoutOptionsAnEntityIsNamedByItsIdAndJoinsTheDefaultScene) {
    auto entity = Entity::create();
    EXPECT_EQ(entity->get_name(), "entity." + entity->get_id());
    EXPECT_FALSE(entity->get_id().empty());
    EXPECT_EQ(scene->get(entity->get_name()), entity);
    EXPECT_EQ(entity->get_scene(), scene);
    EXPECT_EQ(entity->get_scene_root(), scene);
}

// With name_unique true the id is appended after a dot, so name "a" becomes "a.<id>"; with no name
// the result is "entity.<id>". The test also expects create to write the effective name_unique
// back into the options it was given, false when none was set.
TEST_F(EntityTest, NameOptionsAndTheDefaultWrittenBack) {
    struct Case {
        std::optional<std::string> name;
        std::optional<bool> name_unique;
        std::string expected;  // "#" stands for the id
    };
    for (const Case& c : std::vector<Case>{{"a", std::nullopt, "a"},
                                           {"a", true, "a.#"},
                                           {"a", false, "a"},
                                           {std::nullopt, true, "entity.#"}}) {
        EntityOptions options{.name_unique = c.name_unique, .name = c.name};
        auto entity = Entity::create(options);
        std::string expected = c.expected;
        // Replaces only the first '#', and each expected text holds at most one.
        if (auto at = expected.find('#'); at != std::string::npos) {
            expected.replace(at, 1, entity->get_id());
        }
        EXPECT_EQ(entity->get_name(), expected);
        EXPECT_EQ(options.name_unique, c.name_unique.value_or(false));
    }
}

// Which tree or scene an entity joins: the parent wins over "scene" and "no_scene", and only
// the boolean true keeps an entity free.
TEST_F(EntityTest, ParentWinsAndOnlyBooleanTrueKeepsAnEntityOutOfScenes) {
    auto other = Scene::create("other");
    auto parent = entity("parent");
    // scene is what get_scene should return, root what get_scene_root should return, child whether
    // a parent is set.
    struct Case {
        const char* what;
        EntityOptions options;
        std::shared_ptr<Scene> scene;
        std::shared_ptr<Scene> root;
        bool child;
    };
    // Json(1) is an integer, not a boolean, so that entity still joins the default scene; with a
    // parent, get_scene is null while get_scene_root reaches the parent's scene.
    std::vector<Case> cases = {
        {"no_scene true", {.no_scene = Json(true)}, nullptr, nullptr, false},
        {"no_scene 1", {.no_scene = Json(1)}, scene, scene, false},
        {"no_scene false, scene", {.no_scene = Json(false), .scene = other}, other, other, false},
        {"parent over all",
         {.no_scene = Json(true), .parent = parent, .scene = other},
         nullptr,
         scene,
         true},
    };
    for (Case& c : cases) {
        auto e = Entity::create(c.options);
        EXPECT_EQ(e->get_scene(), c.scene) << c.what;
        EXPECT_EQ(e->get_scene_root(), c.root) << c.what;
        EXPECT_EQ(e->get_parent() != nullptr, c.child) << c.what;
        // Only entities that joined a scene directly are looked up in its map; a child is not one
        // of its roots.
        if (c.scene) {
            EXPECT_EQ(c.scene->get(e->get_name()), e) << c.what;
        }
    }
}

TEST_F(EntityTest, PosAndScaleOptionsAreCopiedWhileSetPosStoresTheVector) {
    auto given = pigment::Vector::create(1, 2, 3, 4);
    auto entity = Entity::create(EntityOptions{.pos = given, .scale = given});
    // Changing the caller's vector after create leaves pos at x 1 and scale at w 4, so create kept
    // copies.
    given->set_x(50);
    EXPECT_EQ(entity->get_pos()->x(), 1);
    EXPECT_EQ(entity->get_scale()->w, 4);
    EXPECT_NE(entity->get_pos(), given);
    // After set_pos the entity holds the caller's pointer itself, so a later set_y shows through
    // the transform as well.
    entity->set_pos(given);
    given->set_y(7);
    EXPECT_EQ(entity->get_pos(), given);
    EXPECT_EQ(entity->get_transform()->get_pos()->y(), 7);
}

// Making an entity its own ancestor is refused before anything changes.
TEST_F(EntityTest, ReParentingThatWouldMakeACycleIsRefused) {
    auto a = entity("a");
    auto b = entity("b", {.parent = a});
    auto c = entity("c", {.parent = b});
    struct Case {
        kiln::EntityPtr entity;
        kiln::EntityPtr parent;
        std::string text;
    };
    const std::string self =
        "assertion(other != this ( Entity setting itself as parent makes no sense ))";
    const std::string cycle =
        "assertion(other is not a descendant of this ( Entity setting its own descendant as "
        "parent makes a cycle ))";
    // The cases cover the entity itself, its child, its grandchild, and a middle node taking its
    // own child; the checks after the loop confirm that no link and no map entry changed.
    for (const Case& k :
         std::vector<Case>{{a, a, self}, {a, b, cycle}, {a, c, cycle}, {b, c, cycle}}) {
        EXPECT_EQ(
            cellarnix::test::thrown_text<kiln::DebugError>([&] { k.entity->set_parent(k.parent); }),
            k.text);
    }
    EXPECT_EQ(a->get_parent(), nullptr);
    EXPECT_EQ(b->get_parent(), a);
    EXPECT_EQ(a->children, (std::vector<kiln::EntityPtr>{b}));
    EXPECT_EQ(scene->get("a"), a);
}

// Moving between a scene's roots and a tree: a root given a parent leaves the map, and one
// given no parent goes back to its tree's scene under its name; its transform follows.
TEST_F(EntityTest, SetParentMovesAnEntityBetweenTheRootsAndATree) {
    // Placing parent at x 100 first makes the link visible in the child's world matrix: its M41
    // entry reads 100 once the transforms are joined.
    auto parent = entity("parent");
    auto moved = entity("moved");
    parent->set_pos(pigment::Vector::create(100, 0));
    moved->set_parent(parent);
    EXPECT_EQ(scene->get("moved"), nullptr);
    EXPECT_EQ(moved->get_scene(), nullptr);
    EXPECT_EQ(moved->get_transform()->get_parent(), parent->get_transform());
    EXPECT_EQ(moved->get_transform()->get_world()->get_matrix()->get_M41(), 100);

    moved->set_parent(nullptr);
    EXPECT_EQ(scene->get("moved"), moved);
    EXPECT_EQ(moved->get_transform()->get_parent(), nullptr);
    EXPECT_TRUE(parent->children.empty());

    // A no_scene entity has no scene, so its child, when unparented, stays free.
    auto free = entity("free", {.no_scene = Json(true)});
    auto child = entity("child", {.parent = free});
    child->set_parent(nullptr);
    EXPECT_EQ(child->get_parent(), nullptr);
    EXPECT_EQ(child->get_scene(), nullptr) << "no scene to go back to";
}

// A child already initialised that joins a parent not yet initialised is initialised again.
TEST_F(EntityTest, AChildIsInitialisedWithItsParent) {
    // early is initialised by a running scene's update; waiting's parent is not. The explicit init
    // of waiting then runs init over parent and early, then onreset over both, parent first each
    // time.
    auto running = running_scene("running");
    auto early = entity("early", {.scene = running});
    engine.emit(kiln::EngineEvent::update, 0.0);
    ASSERT_TRUE(early->inited);
    auto waiting = Scene::create("waiting");
    auto parent = entity("parent", {.scene = waiting});
    early->set_parent(parent);
    take();
    waiting->init();
    EXPECT_EQ(take(), (Log{"parent init", "early init", "parent onreset", "early onreset"}));
}

// The component logs "c pos" when the transform it watches moves; after set_transform, moves of
// the new transform log nothing while moves of the old one still do.
TEST_F(EntityTest, ANewTransformIsStoredButNotWatched) {
    auto entity = this->entity("e");
    entity->add(component("c"));
    auto old = entity->get_transform();
    entity->set_transform(pigment::Transform::create());
    take();
    entity->get_transform()->set_pos(pigment::Vector::create(1, 1));
    EXPECT_EQ(take(), Log{});
    old->set_pos(pigment::Vector::create(2, 2));
    EXPECT_EQ(take(), (Log{"c pos"}));
}

// Components are listed in the order they were added, followed by the id.
TEST_F(EntityTest, TextFormListsTheComponentsInOrder) {
    auto a = entity("a");
    a->add(component("x"));
    a->add(component("y"));
    EXPECT_EQ(a->toString(), "kiln Entity: a / 2 components:[x, y] / id: " + a->get_id());
}

}  // namespace
