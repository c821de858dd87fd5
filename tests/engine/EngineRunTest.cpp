#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/io/IO.h"
#include "render/Renderer.h"
#include "render/RendererStats.h"
#include "tests/platform/LoomHarness.h"

namespace {

using cellarnix::test::Calls;
using kiln::Kiln;

// A game that counts its frames and asks for shutdown from an engine timer.
class TimedGame : public kiln::Game {
public:
    void ready() override {
        Kiln::timer->schedule(0.25, [] { Kiln::shutdown(); });
    }
    void onrender() override { ++frames; }
    void ondestroy() override { drawn_frames = frames; }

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
    EXPECT_GT(game->drawn_frames, 2);
    EXPECT_TRUE(game->app->has_shutdown);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "   i / kiln / 1.0.0-alpha.3+3e1d9a2b7c / debug:false / os:linux / platform:linux");
    EXPECT_EQ(lines[1].rfind("   i / kiln / opengl  / ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[lines.size() - 2], "   i / kiln / shutting down...");
    EXPECT_EQ(lines.back(), "   i / kiln / goodbye.");
}

}  // namespace
