#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/io/IO.h"
#include "render/Renderer.h"
#include "render/RendererStats.h"
#include "tests/platform/LoomHarness.h"
#include "tests/support/ManualClock.h"

namespace {

using cellarnix::test::Calls;
using kiln::Kiln;

// A game that counts its frames and asks for shutdown from an engine timer. The clock moves a
// fiftieth of a second at the end of every pass of the loop, so the timer falls due after the
// same number of frames however long each one takes to draw.
class TimedGame : public kiln::Game {
public:
    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        Kiln::on(kiln::EngineEvent::tickend,
                 Kiln::Handler(this, "clock", [this](const std::any&) { clock.advance(1.0 / 50); }));
        return config;
    }
    void ready() override {
        Kiln::timer->schedule(0.25, [] { Kiln::shutdown(); });
    }
    void onrender() override { ++frames; }
    void ondestroy() override { drawn_frames = frames; }

    cellarnix::test::ManualClock clock;
    int frames = 0;
    int drawn_frames = 0;
};

// The engine on the SDL runtime under the test display: a real window, real frames, a shutdown
// from a timer, and the run returns.
TEST(EngineRun, OpensItsWindowDrawsFramesAndShutsDownFromATimer) {
    cellarnix::test::WorkingFolder folder;
    Calls calls;
    loom::systems::io::IO::set_module_factory([&](loom::Loom* app) {
        return std::make_shared<cellarnix::test::FolderIO>(app, folder.folder(), calls);
    });
    std::vector<std::string> lines;
    loom::api::Debug::set_trace([&](const std::string& line, const loom::api::TracePosition&) {
        if (line.find(" / kiln / ") != std::string::npos) lines.push_back(line);
    });

    auto game = std::make_shared<TimedGame>();
    kiln::Game::main(game);

    loom::api::Debug::reset_trace();
    loom::systems::io::IO::set_module_factory(nullptr);
    // The frame of the pass that made the game ready and twelve more: a quarter second is twelve
    // and a half fiftieths, so the thirteenth pass after it finds the timer due in its update
    // and draws nothing.
    EXPECT_EQ(game->drawn_frames, 13);
    EXPECT_TRUE(game->app->has_shutdown);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "   i / kiln / 1.0.0-alpha.3+3e1d9a2b7c / debug:false / os:linux / platform:linux");
    EXPECT_EQ(lines[1].rfind("   i / kiln / opengl  / ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[lines.size() - 2], "   i / kiln / shutting down...");
    EXPECT_EQ(lines.back(), "   i / kiln / goodbye.");
}

}  // namespace
