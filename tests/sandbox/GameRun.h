#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Kiln.h"
#include "platform/systems/io/IO.h"
#include "platform/types/StartupSettings.h"
#include "sandbox/Main.h"
#include "sandbox/VirelmProcessor.h"
#include "tests/platform/LoomHarness.h"
#include "tests/sandbox/WorldModel.h"
#include "tests/sandbox/WorldRun.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/WindowedMain.h"

// The whole game on the real SDL runtime under the test display: a small window instead of the
// full screen, the project's folder as the program folder, a clock that moves a fixed amount
// per pass of the loop, and a script of steps run at the end of each pass, after the frame's
// render. Events a step pushes reach the game in the next pass of the loop, before that pass's
// update.
class Anchor;
class Button;

namespace cellarnix::test {

// The cells of the world's current generation.
inline WorldModel world_cells(VirelmProcessor& world) {
    return read_world(*world.getCurrentTexture(), true);
}

class ScriptedGame : public WindowedMain {
public:
    // A step runs once per frame until it answers true; the next step starts in the next frame.
    using Step = std::function<bool()>;

    ScriptedGame() {
        width = 240;
        height = 180;
    }

    // Clock time per rendered frame: more than the game's update interval, so every pass of
    // the loop updates the game.
    double frame_time = 1.0 / 30;
    // A script that has not ended by then fails the test and ends the run.
    int max_frames = 2000;
    // The game ends the run itself after the last step; otherwise the script ends it.
    bool ends_itself = false;
    // Where the game's assets are read from, with its trailing separator.
    std::string program_folder = CELLARNIX_PROJECT_DIR "/";

    // Changes the configuration after the game's own hook.
    std::function<void(loom::types::StartupSettings&)> on_config;
    std::function<void()> after_ready;
    std::function<void()> after_prerender;
    std::vector<Step> steps;
    int frames = 0;
    size_t step = 0;

    // Adds a step that acts once.
    ScriptedGame& then(std::function<void()> act) {
        steps.push_back([act] {
            act();
            return true;
        });
        return *this;
    }
    // Adds a step that waits, a frame at a time, until `done` holds.
    ScriptedGame& wait(std::function<bool()> done) {
        steps.push_back(std::move(done));
        return *this;
    }
    // Adds a step that lets `count` frames pass.
    ScriptedGame& frames_pass(int count) {
        auto left = std::make_shared<int>(count);
        steps.push_back([left] { return --*left <= 0; });
        return *this;
    }

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        config = WindowedMain::config(config);
        if (on_config) on_config(*config);
        keep_only_pushed_devices();
        // The end of every pass of the loop, from the first one on: the preload waits on the
        // engine's timers, so the clock has to move before the game is ready too.
        kiln::Kiln::on(kiln::EngineEvent::tickend,
                       kiln::Kiln::Handler(this, "script", [this](const std::any&) { pass(); }));
        return config;
    }

    void ready() override {
        Main::ready();
        if (after_ready) after_ready();
    }

    void onprerender() override {
        Main::onprerender();
        if (after_prerender) after_prerender();
    }

    // Runs the game's whole life; returns once the program is over.
    static void run(const std::shared_ptr<ScriptedGame>& game) {
        // SDL holds back device input while no window has the keyboard focus, which nothing
        // guarantees under the test display.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        Calls routed;
        loom::systems::io::IO::set_module_factory([&](loom::Loom* app) {
            return std::make_shared<FolderIO>(app, game->program_folder, routed);
        });
        kiln::Game::main(game);
        loom::systems::io::IO::set_module_factory(nullptr);
        EXPECT_EQ(game->step, game->steps.size()) << "the run ended before its script";
        EXPECT_LE(game->frames, game->max_frames) << "the run did not end";
    }

    // What the tests read of the objects `ready` made.
    std::shared_ptr<Button> material_button(int32_t material) const;
    // The entity of that name anywhere in the default scene (a failure when there is none).
    kiln::EntityPtr entity(const std::string& name) const;
    // The rotate button's turn, in degrees.
    double rotate_button_turn() const;
    std::pair<double, double> world_sprite_size() const;
    // Where the named entity's pivot (a centred sprite's centre) is on screen.
    std::pair<double, double> world_position(const std::string& name) const;
    std::shared_ptr<Anchor> anchor(double fx, double fy) const;
    std::pair<double, double> anchor_position(double fx, double fy) const;


    ManualClock clock;

private:
    void pass() {
        clock.advance(frame_time);
        ++frames;
        if (frames > max_frames) {
            if (!ending) {
                ADD_FAILURE() << "the script stopped at step " << step << " of " << steps.size();
                end();
            }
            return;
        }
        if (!app || !app->inited) return;
        if (step < steps.size() && steps[step]()) ++step;
        if (step >= steps.size() && !ends_itself && !ending) end();
    }

    void end() {
        ending = true;
        if (!app->shutting_down) kiln::Kiln::shutdown();
    }

    bool ending = false;
};

}  // namespace cellarnix::test
