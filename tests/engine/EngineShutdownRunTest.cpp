#include <SDL.h>
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Events.h"
#include "engine/Game.h"
#include "engine/IO.h"
#include "engine/Input.h"
#include "engine/InputEvent.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "platform/Thrown.h"
#include "platform/systems/io/IO.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "render/Vector.h"
#include "tests/platform/LoomHarness.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::Calls;
using cellarnix::test::thrown_text;
using kiln::Kiln;

// A game that binds a name, listens to every input event on the engine emitter and on the bus,
// and asks for shutdown in its first update; after that it records every hook that still runs.
class ShortGame : public kiln::Game {
public:
    void ready() override {
        Kiln::input->bind_key("jump", SDLK_SPACE);
        for (int32_t id = kiln::EngineEvent::keydown; id <= kiln::EngineEvent::gamepaddevice;
             ++id) {
            Kiln::on(id, Kiln::Handler([this, id](const std::any&) {
                         calls.push_back("event " + std::to_string(id));
                     }));
        }
        Kiln::events->listen("*", [this](const kiln::EventProperties&) { calls.push_back("bus"); });
    }
    void update(double /*dt*/) override {
        if (!asked) Kiln::shutdown();
        asked = true;
    }
    void ondestroy() override { calls.push_back("game ondestroy"); }
    void onkeydown(const kiln::KeyEvent& /*event*/) override { calls.push_back("onkeydown"); }
    void oninputdown(const kiln::InputEvent& event) override {
        calls.push_back("oninputdown " + event.name);
    }
    void oninputup(const kiln::InputEvent& event) override {
        calls.push_back("oninputup " + event.name);
    }

    Calls calls;
    bool asked = false;
};

// Every input handler of the engine input system, with plain arguments.
void every_input_handler(kiln::Input& input) {
    auto mod = std::make_shared<loom::types::ModState>();
    kiln::KeyEvent key;
    input.onkeydown(SDLK_SPACE, 44, false, mod, 1, 1);
    input.onkeyup(SDLK_SPACE, 44, false, mod, 1, 1);
    input.ontextinput("a", 0, 1, loom::types::TextEventType::te_input, 1, 1);
    input.onmousedown(1, 2, 1, 1, 1);
    input.onmouseup(1, 2, 1, 1, 1);
    input.onmousemove(1, 2, 3, 4, 1, 1);
    input.onmousewheel(1, 2, 1, 1);
    input.ontouchdown(1, 2, 3, 4, 5, 1);
    input.ontouchup(1, 2, 3, 4, 5, 1);
    input.ontouchmove(1, 2, 3, 4, 5, 1);
    input.ongamepadaxis(0, 1, 0.5, 1);
    input.ongamepaddown(0, 1, 1, 1);
    input.ongamepadup(0, 1, 1, 1);
    input.ongamepaddevice(0, "pad", loom::types::GamepadDeviceEventType::ge_device_added, 1);
    input.oninputdown("jump", &key, nullptr, nullptr, nullptr);
    input.oninputup("jump", nullptr, nullptr, nullptr, nullptr);
}

// What is left of the input system answers without the engine: handlers do nothing, the named
// state reads, a device query fails with a clear assertion.
void expect_inert_input(kiln::Input& input) {
    const double key_stamp = input.key_event.timestamp;
    every_input_handler(input);
    EXPECT_EQ(input.key_event.timestamp, key_stamp) << "no record changes";
    EXPECT_EQ(input.mouse_event.x, 0);
    EXPECT_FALSE(input.inputdown("jump"));
    EXPECT_FALSE(input.inputpressed("jump"));
    EXPECT_FALSE(input.inputreleased("jump"));
    input.bind_mouse("fire", 1);
    input.bind_gamepad("start", 6, 0);
    input.process();
    EXPECT_EQ(thrown_text<loom::Thrown>([&] { (void)input.keydown(SDLK_SPACE); }),
              "null_assertion(core.app.input was null)");
    for (auto query :
         {&kiln::Input::keypressed, &kiln::Input::keyreleased, &kiln::Input::scandown,
          &kiln::Input::scanpressed, &kiln::Input::scanreleased, &kiln::Input::mousepressed,
          &kiln::Input::mousereleased, &kiln::Input::mousedown}) {
        EXPECT_THROW((void)(input.*query)(1), loom::Thrown);
    }
    EXPECT_THROW((void)input.gamepaddown(0, 1), loom::Thrown);
    EXPECT_THROW((void)input.gamepadpressed(0, 1), loom::Thrown);
    EXPECT_THROW((void)input.gamepadreleased(0, 1), loom::Thrown);
    EXPECT_THROW((void)input.gamepadaxis(0, 1), loom::Thrown);
}

// The screen keeps its last size; the platform is asked nothing.
void expect_inert_screen(kiln::Screen& screen) {
    EXPECT_EQ(screen.get_device_pixel_ratio(), 1.0);
    EXPECT_TRUE(screen.cursor->set_grab(true));
    EXPECT_TRUE(screen.cursor->get_grab());
    screen.cursor->set_internal(3, 4);
    EXPECT_EQ(screen.cursor->get_pos()->x(), 3);
    screen.internal_resized(100, 50);
    EXPECT_EQ(screen.w(), 100);
    EXPECT_EQ(screen.h(), 50);
    EXPECT_EQ(screen.get_mid()->x(), 50);
    EXPECT_EQ(screen.get_size()->y(), 50);
    EXPECT_EQ(screen.get_bounds()->w(), 100);
    EXPECT_TRUE(screen.point_inside(*pigment::Vector::create(100, 50)));
    EXPECT_FALSE(screen.point_inside_xy(101, 0));
    EXPECT_EQ(screen.toString(), "kiln.Screen({ w:100, h:50 })");
}

// The bus was cleared; what needs a fresh id fails on the missing utility object.
void expect_inert_events(kiln::Events& events) {
    EXPECT_FALSE(events.fire("anything"));
    events.process();
    EXPECT_FALSE(events.unlisten("1"));
    EXPECT_FALSE(events.dequeue("1"));
    EXPECT_FALSE(events.unschedule("1"));
    EXPECT_TRUE(events.does_filter_event("a*", "abc"));
    EXPECT_EQ((*events.tag_properties(nullptr, "x", 2))["_event_connection_count_"], 2);
    const std::string no_utils = "null_assertion(Kiln.utils was null)";
    EXPECT_EQ(
        thrown_text<loom::Thrown>([&] { events.listen("x", [](const kiln::EventProperties&) {}); }),
        no_utils);
    EXPECT_EQ(thrown_text<loom::Thrown>([&] { events.queue("x"); }), no_utils);
    EXPECT_EQ(thrown_text<loom::Thrown>([&] { events.schedule(0.1, "x"); }), no_utils);
    events.clear();
    events.destroy();
}

// A real engine on the test display runs to its shutdown; then every input, screen and event
// operation that the facade still reaches is called, first while the game still holds the
// engine and again once the engine is freed. The sanitizers catch any use of what shutdown
// freed.
TEST(EngineShutdownRun, WhatTheFacadeKeepsIsInertAfterShutdownAndAfterTheEngineIsFreed) {
    cellarnix::test::WorkingFolder folder;
    Calls routed;
    loom::systems::io::IO::set_module_factory([&](loom::Loom* app) {
        return std::make_shared<cellarnix::test::FolderIO>(app, folder.folder(), routed);
    });
    auto game = std::make_shared<ShortGame>();
    kiln::Game::main(game);
    loom::systems::io::IO::set_module_factory(nullptr);
    ASSERT_TRUE(game->app->has_shutdown);
    ASSERT_EQ(game->calls, (Calls{"game ondestroy"}));
    game->calls.clear();

    auto input = Kiln::input;
    auto screen = Kiln::screen;
    auto events = Kiln::events;
    ASSERT_TRUE(input && screen && events);
    EXPECT_EQ(input->core, nullptr);
    EXPECT_EQ(screen->core, nullptr);
    EXPECT_EQ(Kiln::io->core, nullptr);
    EXPECT_EQ(Kiln::assets, nullptr) << "its records keep the platform core";
    ASSERT_TRUE(Kiln::renderer);
    EXPECT_TRUE(Kiln::renderer->stop) << "its GL context is gone";
    Kiln::renderer->process();

    // The engine's own input hooks, the platform's and the named ones, forward nothing.
    kiln::Engine& engine = *game->app;
    engine.onkeydown(SDLK_SPACE, 44, false, nullptr, 1, 1);
    engine.onmousedown(5, 6, 1, 1, 1);
    engine.oninputdown("jump", nullptr, nullptr, nullptr, nullptr);
    engine.oninputup("jump", nullptr, nullptr, nullptr, nullptr);
    Kiln::on(kiln::EngineEvent::keydown, Kiln::Handler([](const std::any&) {}));
    EXPECT_FALSE(Kiln::off(kiln::EngineEvent::keydown, Kiln::Handler([](const std::any&) {})));
    EXPECT_EQ(thrown_text<loom::Thrown>([] { Kiln::io->string_load("k"); }),
              "null_assertion(core was null)");

    expect_inert_input(*input);
    expect_inert_screen(*screen);
    expect_inert_events(*events);

    game->app.reset();
    EXPECT_EQ(Kiln::core, nullptr);
    expect_inert_input(*input);
    expect_inert_screen(*screen);
    expect_inert_events(*events);
    EXPECT_TRUE(game->calls.empty()) << game->calls.front();
}

}  // namespace
