/*
 * Tests scenes: the index from names to root entities and how duplicates, renames and removals
 * move its entries; the refusal of null and foreign entities; the search by name pattern; emptying
 * a scene while the default camera stays; the relaying of engine events to scene listeners; and
 * the console view that lists scenes. Each test uses the fixture's engine and its captured traces,
 * and expected texts are compared character for character.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/Scene.h"
#include "engine/debug/SceneDebugView.h"
#include "utilities/base/DebugError.h"
#include "tests/engine/SceneFixture.h"
#include "tests/render/CameraFixture.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::Log;
using kiln::EngineEvent;
using kiln::EntityPtr;
using kiln::Scene;

class SceneTest : public cellarnix::test::SceneFixture {};

// The expected warning text, with its leading indent, its CRLF and its indented second line.
const std::string duplicate_line(const std::string& scene, const std::string& name) {
    return "    i / scene / " + scene + " / adding a second entity named " + name +
           "!\r\n                This will replace the existing one, possibly leaving the "
           "previous one in limbo.";
}

// Two roots under one name: a warning, the second takes the entry, both name the scene.
// Removing or renaming the first never takes the second's entry.
TEST_F(SceneTest, ADuplicateNameWarnsAndTheOtherEntityKeepsItsEntry) {
    auto scene = Scene::create("main");
    auto first = entity("twin", {.scene = scene});
    auto second = entity("twin", {.scene = scene});
    // Exactly one trace: only the second join under "twin" warns.
    ASSERT_EQ(traces, (std::vector<std::string>{duplicate_line("main", "twin")}));
    EXPECT_EQ(positions[0].class_name, "kiln.Scene");
    EXPECT_EQ(positions[0].method, "handle_duplicate_warning");
    EXPECT_EQ(scene->get("twin"), second);
    // get_length counts name entries and entity_count counts roots, so two roots sharing one name
    // give 1 and 2.
    EXPECT_EQ(scene->get_length(), 1);
    EXPECT_EQ(scene->entity_count, 2);
    // Losing its entry does not take the first entity out of the scene.
    EXPECT_EQ(first->get_scene(), scene);

    first->set_name("first");
    EXPECT_EQ(scene->get("twin"), second) << "a rename moves only the entity's own entry";
    EXPECT_EQ(scene->get("first"), first);
    // This removal succeeds because the first owns the "first" entry by now.
    EXPECT_TRUE(scene->remove(first));
    EXPECT_EQ(scene->get("twin"), second);

    auto third = entity("twin", {.scene = scene});
    EXPECT_EQ(scene->get("twin"), third);
    // remove reports false because the entry is the third's, yet the second is still detached: its
    // scene is cleared and entity_count drops from 2 to 1.
    EXPECT_FALSE(scene->remove(second)) << "its entry belongs to another entity now";
    EXPECT_EQ(scene->get("twin"), third);
    EXPECT_EQ(second->get_scene(), nullptr);
    EXPECT_EQ(scene->entity_count, 1);
}

TEST_F(SceneTest, RemovingAnEntityOfAnotherSceneChangesNothingButTheFlag) {
    auto mine = Scene::create("mine");
    auto other = Scene::create("other");
    auto stranger = entity("stranger", {.scene = other});
    // Traces from the setup are cleared, so only the trace from remove is checked.
    traces.clear();
    EXPECT_FALSE(mine->remove(stranger));
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "    i / scene / can't remove the entity(`stranger`) from this "
                          "scene(`mine`), it is not mine (entity.scene != this)"}));
    EXPECT_EQ(positions.back().method, "remove");
    // The flag is set even though nothing was removed; the other scene keeps its entry.
    EXPECT_TRUE(mine->has_changed);
    EXPECT_EQ(other->get("stranger"), stranger);
}

TEST_F(SceneTest, NullEntitiesAreRefused) {
    auto scene = Scene::create();
    EXPECT_EQ(scene->get_name(), "untitled scene");
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([&] { scene->add(nullptr); }),
              "null_assertion(entity was null ( can't put entity in a scene if the entity is "
              "null. ))");
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([&] { scene->remove(nullptr); }),
              "null_assertion(entity was null ( can't remove entity from a scene if the entity "
              "is null. ))");
}

// The name is a pattern followed by one full stop at the start of a root's name.
TEST_F(SceneTest, NamedLikeFindsTheNamesThatStartWithThePatternAndAFullStop) {
    auto scene = Scene::create();
    std::vector<EntityPtr> found;
    // An empty scene gives an empty result.
    EXPECT_TRUE(scene->get_named_like("entity", found).empty());
    // Only "entity.x1" and "entity." match: "entity1" has no full stop, "entityA.1" has a letter
    // before it, and "my.entity.x" does not start with the pattern.
    for (const char* name : {"entity.x1", "entity1", "entityA.1", "entity.", "my.entity.x"}) {
        entity(name, {.scene = scene});
    }
    scene->get_named_like("entity", found);
    std::vector<std::string> names;
    for (const auto& e : found) names.push_back(e->get_name());
    // The expected order is not the order of creation.
    EXPECT_EQ(names, (std::vector<std::string>{"entity.", "entity.x1"}));
    found.clear();
    // "(" is not a valid pattern, and the search returns nothing instead of throwing.
    EXPECT_TRUE(scene->get_named_like("(", found).empty()) << "not a pattern: nothing matches";
}

// `empty` destroys every root but the default camera, which the engine adds to its scene; the
// text form counts the roots.
TEST_F(SceneTest, EmptyKeepsTheDefaultCamera) {
    // The camera services are installed at 960 x 640 before any camera is made.
    cellarnix::test::install_camera_services(960, 640);
    kiln::Kiln::camera = kiln::Camera::create(kiln::CameraOptions{.name = "default camera"});
    auto scene = Scene::create("default scene");
    kiln::Kiln::scene = scene;
    scene->add(kiln::Kiln::camera);
    auto a = entity("a");
    // b is a child of a, not a root, so only a is a root of the scene.
    auto b = entity("b", {.parent = a});
    EXPECT_EQ(scene->get("a"), a) << "an entity made without a scene joins the default scene";
    scene->empty();
    // Destroying the root a also destroys its child b.
    EXPECT_TRUE(a->destroyed && b->destroyed);
    EXPECT_FALSE(kiln::Kiln::camera->destroyed);
    // "1 entities": only the camera root is left.
    EXPECT_EQ(scene->toString(), "kiln Scene: default scene / 1 entities / id: " + scene->get_id());
}

// The render relays emit without data; the input and window relays pass on the very record.
TEST_F(SceneTest, RelaysPassOnTheRecordTheyReceived) {
    auto scene = Scene::create();
    std::vector<std::any> seen;
    for (int32_t id : {EngineEvent::prerender, EngineEvent::render, EngineEvent::postrender,
                       EngineEvent::keyup, EngineEvent::window_restored}) {
        scene->on(id,
                  kiln::Emitter::Handler([&seen](const std::any& data) { seen.push_back(data); }));
    }
    kiln::KeyEvent key;
    loom::types::WindowEvent window;
    // The engine's events carry a time of 1.0, but the scene re-emits the render events without
    // data.
    engine.emit(EngineEvent::prerender, 1.0);
    engine.emit(EngineEvent::render, 1.0);
    engine.emit(EngineEvent::postrender, 1.0);
    engine.emit(EngineEvent::keyup, static_cast<const kiln::KeyEvent*>(&key));
    engine.emit(EngineEvent::window_restored,
                static_cast<const loom::types::WindowEvent*>(&window));
    // No handler listens for EngineEvent::window, so five records prove that this emit reached
    // none of the five listened ids.
    engine.emit(EngineEvent::window, static_cast<const loom::types::WindowEvent*>(&window));
    ASSERT_EQ(seen.size(), 5u);
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(seen[k].has_value());
    EXPECT_EQ(std::any_cast<const kiln::KeyEvent*>(seen[3]), &key);
    EXPECT_EQ(std::any_cast<const loom::types::WindowEvent*>(seen[4]), &window);
}

// The console's "Scenes" view lists the scenes: a scene joins it when made and leaves when
// destroyed.
TEST_F(SceneTest, ScenesAnnounceThemselvesToTheConsolesSceneView) {
    // The console is installed as Kiln::debug before init, so scenes made afterwards can find its
    // view.
    auto console = std::make_shared<kiln::Debug>(&engine);
    kiln::Kiln::debug = console;
    console->init();
    auto view = std::dynamic_pointer_cast<kiln::debug::SceneDebugView>(console->get_view("Scenes"));
    ASSERT_TRUE(view);
    auto a = Scene::create("a");
    auto b = Scene::create("b");
    // Scenes are listed in the order they were made.
    EXPECT_EQ(view->listed(), (std::vector<std::shared_ptr<Scene>>{a, b}));
    a->destroy();
    EXPECT_EQ(view->listed(), (std::vector<std::shared_ptr<Scene>>{b}));
    // Adding a scene that is already listed throws, and so does removing one that is not listed.
    EXPECT_THROW(view->add_scene(b), kiln::DebugError);
    EXPECT_THROW(view->remove_scene(*a), kiln::DebugError);
}

// The list indents roots by one tab, their components by two and children by depth + 2 with
// "> " before them; with ids shown every line carries them; an inactive entity says so.
TEST_F(SceneTest, TheSceneViewListsEntitiesComponentsAndChildren) {
    auto console = std::make_shared<kiln::Debug>(&engine);
    kiln::Kiln::debug = console;
    console->init();
    auto view = std::dynamic_pointer_cast<kiln::debug::SceneDebugView>(console->get_view("Scenes"));
    ASSERT_TRUE(view);
    auto level = Scene::create("level");
    auto player = entity("player", {.scene = level});
    auto move = player->add(component("move"));
    auto hat = entity("hat", {.parent = player});
    auto empty = Scene::create("empty");
    // With ids hidden the empty id still keeps its space: one tab plus a space before "player",
    // and "> " plus a space before "hat", which sits at depth 1 and so gets 1 + 2 = 3 tabs, twelve
    // spaces. "( 1 )" counts the scene's roots, so hat is not counted.
    EXPECT_EQ(view->get_list(),
              "level ( 1 )\n"
              "     player > 1 • 1 \n"
              "        • move\n"
              "            >  hat > 0 • 0 \n"
              "empty ( 0 )\n");
    // An inactive entity gets " / inactive" after its counts.
    hat->active = false;
    view->toggle_ids();
    EXPECT_EQ(view->get_list(),
              level->get_id() + " level ( 1 )\n" +
              "    " + player->get_id() + " player > 1 • 1 \n" +
              "        • " + move->id + " move\n" +
              "            > " + hat->get_id() + " hat > 0 • 0 / inactive\n" +
              empty->get_id() + " empty ( 0 )\n");
    // Each level of tabs is four spaces.
    EXPECT_EQ(kiln::debug::SceneDebugView::tabs(0), "");
    EXPECT_EQ(kiln::debug::SceneDebugView::tabs(2), "        ");
}

}  // namespace
