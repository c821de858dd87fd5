/*
 * Runs a real game through Kiln::Game::main with SDL events pushed from its render hook, checking
 * that mouse, key and window-size events reach the input hooks of entities in the default scene.
 * IO is routed into a working folder through the IO module factory while main runs, and the
 * factory is cleared afterwards. ButtonGame builds its entities in ready, pushes one event kind on
 * each of frames 2 to 4 and asks for shutdown on frame 6; the test then filters its log.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/EngineEvent.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Scene.h"
#include "platform/systems/io/IO.h"
#include "tests/engine/SceneFixture.h"
#include "tests/platform/LoomHarness.h"
#include "tests/support/SdlEvents.h"

namespace {

using cellarnix::test::Log;
using cellarnix::test::RecordingEntity;
using kiln::EngineEvent;
using kiln::Kiln;

// A component that would write down any input hook called on it.
class InputComponent : public kiln::Component {
public:
    // Holds the log by reference, so the log has to outlive the component.
    explicit InputComponent(Log& log) : kiln::Component({.name = "input"}), log(log) {}
    void onmousedown(const kiln::MouseEvent&) override { log.push_back("component onmousedown"); }
    void onkeyup(const kiln::KeyEvent&) override { log.push_back("component onkeyup"); }
    Log& log;
};

// Makes a button in the default scene and a child of it; both listen in their init, as games
// do once their scene has added and initialised them. Real SDL events follow, one kind per
// rendered frame, then the game shuts down.
class ButtonGame : public kiln::Game {
public:
    void ready() override {
        // Records at ready whether the engine's camera is the default scene's "default camera".
        camera_in_scene = Kiln::camera && Kiln::scene->get("default camera") == Kiln::camera;
        button = RecordingEntity::make(log, "button");
        button->add(std::make_shared<InputComponent>(log));
        child = RecordingEntity::make(log, "child", {.parent = button});
        for (const auto& entity : {button, child}) {
            entity->on_init = [](RecordingEntity& self) {
                for (int32_t id : {EngineEvent::mousedown, EngineEvent::keyup,
                                   EngineEvent::window_sizechanged}) {
                    self.listen(id, {}, true);
                }
            };
        }
    }
    void onrender() override {
        ++frames;
        // One SDL event per frame keeps each kind handled in its own frame.
        if (frames == 2) cellarnix::test::push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
        if (frames == 3) cellarnix::test::push_key(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A);
        if (frames == 4) cellarnix::test::push_window(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600);
        if (frames == 6) Kiln::shutdown();
    }

    // Written by reference by both entities and the component.
    Log log;
    int frames = 0;
    bool camera_in_scene = false;
    std::shared_ptr<RecordingEntity> button;
    std::shared_ptr<RecordingEntity> child;
};

TEST(EntityForwardingRun, RealEventsReachTheEntitiesOfTheDefaultScene) {
    cellarnix::test::WorkingFolder folder;
    cellarnix::test::Calls routed;
    loom::systems::io::IO::set_module_factory([&](loom::Loom* app) {
        return std::make_shared<cellarnix::test::FolderIO>(app, folder.folder(), routed);
    });
    auto game = std::make_shared<ButtonGame>();
    kiln::Game::main(game);
    // Cleared so that later tests get the default IO module.
    loom::systems::io::IO::set_module_factory(nullptr);

    Log heard;
    // Keeps the hook lines, which contain " on", but drops the onreset and ondestroy lines.
    std::copy_if(game->log.begin(), game->log.end(), std::back_inserter(heard),
                 [](const std::string& line) {
                     return line.find(" on") != std::string::npos &&
                            line.find("onreset") == std::string::npos &&
                            line.find("ondestroy") == std::string::npos;
                 });
    // The component's own hooks are absent, so only the entities' hooks heard the events; the size
    // change arrives as onwindowsized.
    EXPECT_EQ(heard, (Log{"button onmousedown", "child onmousedown", "button onkeyup",
                          "child onkeyup", "button onwindowsized", "child onwindowsized"}));
    EXPECT_TRUE(game->button->destroyed && game->child->destroyed) << "with the default scene";
    EXPECT_TRUE(Kiln::scene->destroyed);
    EXPECT_TRUE(game->camera_in_scene);
    EXPECT_TRUE(Kiln::camera->destroyed);
}

}  // namespace
