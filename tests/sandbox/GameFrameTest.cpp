#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <any>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/GamepadEvent.h"
#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "engine/Parcel.h"
#include "utilities/base/DebugError.h"
#include "platform/Thrown.h"
#include "platform/api/Debug.h"
#include "platform/text/Number.h"
#include "render/Batcher.h"
#include "render/Renderer.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/Vertex.h"
#include "sandbox/Button.h"
#include "sandbox/Materials.h"
#include "sandbox/VirelmProcessor.h"
#include "sandbox/utils/Accelerometer.h"
#include "tests/sandbox/GameRun.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/Thrown.h"

// The game's frame: stepping at its fixed rate, gravity from keys and tilt, window changes and
// the layout `ready` builds, on the real SDL runtime under the test display.
namespace {

using cellarnix::test::push_window;
using cellarnix::test::ScriptedGame;

// One update's elapsed time (the engine's fixed delta, so it is exact) and what it runs.
struct StepCase {
    double elapsed;
    bool paused;
    int32_t steps;
    double credit;
};

// Time becomes steps at 90 a second, in pairs, with the credit capped at a thirtieth of a
// second; a pause holds the credit, and every update traces its elapsed time.
TEST(GameStepping, ElapsedTimeBecomesPairsOfStepsAtNinetyASecond) {
    const std::vector<StepCase> cases = {
        // A slow frame is capped: two pairs, and the debt carries over.
        {0.25, false, 4, 1.0 / 30 - 4.0 / 90},
        {1.0 / 60, false, 2, 1.0 / 30 - 4.0 / 90 + 1.0 / 60 - 2.0 / 90},
        {0.01, false, 0, 1.0 / 30 - 4.0 / 90 + 1.0 / 60 - 2.0 / 90 + 0.01},
        {0.25, true, 0, 1.0 / 30 - 4.0 / 90 + 1.0 / 60 - 2.0 / 90 + 0.01},
        {0.01, false, 2, 1.0 / 30 - 4.0 / 90 + 1.0 / 60 - 2.0 / 90 + 0.02 - 2.0 / 90},
    };
    auto game = std::make_shared<ScriptedGame>();
    auto traced = std::make_shared<std::vector<std::string>>();
    auto frame = std::make_shared<int32_t>();
    game->after_ready = [traced] {
        loom::api::Debug::set_trace(
            [traced](const std::string& message, const loom::api::TracePosition& where) {
                if (where.file == "Main" && where.line == 240) traced->push_back(message);
            });
    };
    // A start from a settled credit: whatever the first frames left is spent.
    game->then([game] {
        kiln::Kiln::set_fixed_delta(1.0 / 30);
        game->timeCredit = 0;
    });
    // Each step checks the update that ran since the previous one and sets up the next, so that
    // every update is one of the cases.
    for (size_t i = 0; i <= cases.size(); ++i) {
        game->then([=] {
            if (i > 0) {
                const StepCase& c = cases[i - 1];
                SCOPED_TRACE(testing::Message() << "case " << i - 1);
                EXPECT_EQ(game->processor->frame - *frame, c.steps);
                EXPECT_NEAR(game->timeCredit, c.credit, 1e-12);
                ASSERT_EQ(traced->size(), 1u);
                EXPECT_EQ(traced->front(), loom::text::number(c.elapsed));
            }
            if (i == cases.size()) {
                game->paused = false;
                kiln::Kiln::set_fixed_delta(0);
                return;
            }
            kiln::Kiln::set_fixed_delta(cases[i].elapsed);
            game->paused = cases[i].paused;
            *frame = game->processor->frame;
            traced->clear();
        });
    }
    ScriptedGame::run(game);
}

// Tilt turns gravity by the larger axis of the reading; no reading keeps the last turn, and the
// world gets the keys' turn plus the tilt's, modulo four.
TEST(GameTilt, TiltTurnsGravityOnTopOfTheKeys) {
    struct TiltCase {
        double x;
        double y;
        int32_t physical;
    };
    const std::vector<TiltCase> cases = {
        {0, 0.5, 0}, {0, -0.8, 2}, {0.8, 0.1, 1}, {-0.8, 0.1, 3},
        {0.5, 0.5, 1}, {-0.5, -0.5, 3}, {0, 0, 3},
    };
    auto game = std::make_shared<ScriptedGame>();
    game->then([] { cellarnix::test::push_tap(SDLK_RIGHT, SDL_SCANCODE_RIGHT); });
    for (const auto& c : cases) {
        game->then([c] {
            utils::Accelerometer::x = c.x;
            utils::Accelerometer::y = c.y;
        });
        game->then([game, c] {
            SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
            EXPECT_EQ(game->physicalOrientation, c.physical);
            EXPECT_EQ(game->processor->orientation, (3 + c.physical) % 4);
            EXPECT_DOUBLE_EQ(game->rotate_button_turn(), ((3 + c.physical) % 4) * -90.0);
        });
    }
    ScriptedGame::run(game);
}

// Nothing connects the tilt reader to a device: a gamepad's stick leaves the readings at 0.
TEST(GameTilt, AGamepadStickDoesNotTilt) {
    auto game = std::make_shared<ScriptedGame>();
    game->then([] { cellarnix::test::attach_virtual_pad(); });
    game->frames_pass(2);
    game->then([] {
        SDL_Joystick* pad = SDL_JoystickFromPlayerIndex(0);
        if (!pad) pad = SDL_JoystickOpen(0);
        ASSERT_NE(pad, nullptr) << SDL_GetError();
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -30000);
    });
    game->frames_pass(3);
    game->then([game] {
        EXPECT_EQ(utils::Accelerometer::x, 0);
        EXPECT_EQ(utils::Accelerometer::y, 0);
        EXPECT_EQ(game->physicalOrientation, 0);
        EXPECT_EQ(game->processor->orientation, 0);
    });
    ScriptedGame::run(game);
}

// A resize stretches the world sprite over the window; a size change moves the anchors and
// what hangs from them, and leaves the world sprite where it was.
TEST(GameWindow, ResizesStretchTheWorldAndSizeChangesMoveTheAnchors) {
    auto game = std::make_shared<ScriptedGame>();
    game->then([] { push_window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200); });
    game->then([game] {
        EXPECT_EQ(game->world_sprite_size(), std::make_pair(240.0, 180.0));
        EXPECT_EQ(game->anchor_position(1, 0), std::make_pair(300.0, 0.0));
        EXPECT_EQ(game->anchor_position(0, 1), std::make_pair(0.0, 200.0));
        EXPECT_EQ(game->anchor_position(1, 1), std::make_pair(300.0, 200.0));
        // The rotate button keeps 20 pixels from the new right edge.
        EXPECT_DOUBLE_EQ(game->world_position("rotateGravityButton").first, 280);
        // The material buttons stay where they were.
        EXPECT_DOUBLE_EQ(game->world_position("button1").first, 20);
        push_window(SDL_WINDOWEVENT_RESIZED, 320, 200);
    });
    game->then([game] {
        EXPECT_EQ(game->world_sprite_size(), std::make_pair(320.0, 200.0));
        EXPECT_EQ(game->world_position("frontQuad"), std::make_pair(160.0, 100.0));
        // The world keeps its grid.
        EXPECT_EQ(game->processor->width, 80);
        EXPECT_EQ(game->processor->height, 60);
    });
    // The rotate button is hit at its new place.
    game->then([] {
        cellarnix::test::push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 280, 65);
    });
    game->then([game] {
        EXPECT_EQ(game->virualOrientation, 1);
        cellarnix::test::push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 280, 65);
    });
    ScriptedGame::run(game);
}

// The layout `ready` builds from the window's size.
TEST(GameLayout, AFullHdWindowGetsTheGridAndTheButtonColumns) {
    auto game = std::make_shared<ScriptedGame>();
    game->width = 1920;
    game->height = 1080;
    game->then([game] {
        EXPECT_EQ(game->processor->width, 640);
        EXPECT_EQ(game->processor->height, 360);
        EXPECT_EQ(game->world_sprite_size(), std::make_pair(1920.0, 1080.0));
        EXPECT_EQ(game->world_position("frontQuad"), std::make_pair(960.0, 540.0));
        for (int i = 1; i <= 7; ++i) {
            EXPECT_EQ(game->world_position("button" + std::to_string(i)),
                      std::make_pair(70.5, 70.5 + (i - 1) * 135.0))
                << i;
            // Only air's button, the second, is opaque at the start.
            EXPECT_EQ(game->material_button(i)->color->a, i == Materials::AIR ? 1 : 0.5);
        }
        EXPECT_EQ(game->world_position("biggerBrushButton"), std::make_pair(1849.5, 70.5));
        EXPECT_EQ(game->world_position("smallerBrushButton"), std::make_pair(1849.5, 205.5));
        EXPECT_EQ(game->world_position("rotateGravityButton"), std::make_pair(1849.5, 340.5));
        // The swatch of a button sits at its centre.
        EXPECT_EQ(game->world_position("buttoncolor3"), std::make_pair(70.5, 340.5));
    });
    ScriptedGame::run(game);
}

// The cursor: a black ring as large as the brush, a small ring at the pointer, and four rings
// of the material's colour just inside the brush ring, all made afresh for every frame where the
// pointer is. With the brush of 7 cells and 3 pixels a cell, the brush ring is 21 pixels wide.
TEST(GameCursor, RingsFollowThePointerAndTheBrush) {
    // A ring: its depth, how far right of its centre it reaches, and its centre's offset from
    // the pointer.
    using Ring = std::array<double, 4>;
    auto game = std::make_shared<ScriptedGame>();
    game->width = 1920;
    game->height = 1080;
    auto rings = std::make_shared<std::vector<Ring>>();
    game->after_prerender = [rings] {
        // The display's own pointer may move the cursor too: the rings follow whatever it is.
        const auto& pointer = *kiln::Kiln::screen->cursor->get_pos();
        rings->clear();
        for (const auto& geometry : kiln::Kiln::renderer->batcher->geometry->toArray()) {
            const double depth = geometry->get_depth();
            if (depth < 10 || geometry->vertices.empty()) continue;
            // Vertices lie around the ring's centre, which its transform places.
            double right = -1e9;
            for (const auto& vertex : geometry->vertices) right = std::max(right, vertex->pos->x());
            const auto& centre = *geometry->transform->get_pos();
            rings->push_back(
                {depth, right, centre.x() - pointer.x(), centre.y() - pointer.y()});
        }
        std::sort(rings->begin(), rings->end());
    };
    game->then([] { cellarnix::test::push_motion(600, 400); });
    game->then([rings] {
        EXPECT_EQ(*rings, (std::vector<Ring>{{10, 2, 0, 0},
                                             {10.1, 17, 0, 0},
                                             {10.1, 18, 0, 0},
                                             {10.1, 19, 0, 0},
                                             {10.1, 20, 0, 0},
                                             {10.2, 21, 0, 0}}));
    });
    // A smaller brush: rings of no size draw nothing, the pointer's ring stays.
    game->then([game] { game->processor->brushSize = 1; });
    game->then([rings] {
        EXPECT_EQ(*rings,
                  (std::vector<Ring>{{10, 2, 0, 0}, {10.1, 1, 0, 0}, {10.1, 2, 0, 0}, {10.2, 3, 0, 0}}));
    });
    ScriptedGame::run(game);
}

TEST(GameLayout, AnOddGridLosesItsLastColumn) {
    auto game = std::make_shared<ScriptedGame>();
    game->width = 1366;
    game->height = 768;
    game->then([game] {
        EXPECT_EQ(game->processor->width, 454);
        EXPECT_EQ(game->processor->height, 256);
        EXPECT_EQ(game->world_sprite_size(), std::make_pair(1362.0, 768.0));
        EXPECT_EQ(game->world_position("frontQuad"), std::make_pair(683.0, 384.0));
    });
    ScriptedGame::run(game);
}

// A preloaded asset that is not in the cache stops the start-up with the null assertion naming
// its id, instead of handing on nothing. One run per case: the failed start-up leaves its run.
struct MissingCase {
    std::string id;
    std::string text;
};

void PrintTo(const MissingCase& c, std::ostream* out) {
    *out << c.id;
}

class GameMissingAsset : public testing::TestWithParam<MissingCase> {};

TEST_P(GameMissingAsset, FailsTheStartUpNamingItsId) {
    const MissingCase c = GetParam();
    auto game = std::make_shared<ScriptedGame>();
    game->on_config = [c](loom::types::StartupSettings& config) {
        auto& lists = std::any_cast<kiln::ParcelList&>(config.extra["preload"]);
        for (auto* list : {&lists.shaders, &lists.textures, &lists.fonts}) {
            std::erase_if(**list, [&](const kiln::ParcelItem& item) { return item.id == c.id; });
        }
    };
    const std::string raised =
        cellarnix::test::thrown_text<kiln::DebugError>([&] { ScriptedGame::run(game); });
    EXPECT_EQ(raised, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, GameMissingAsset,
    testing::Values(
        MissingCase{"virelm", "null_assertion(virelm was null ( shader not in the resource cache ))"},
        MissingCase{"virelmpalette", "null_assertion(virelmpalette was null ( shader not in the resource cache ))"},
        MissingCase{"assets/thiswayup.png",
                    "null_assertion(assets/thiswayup.png was null ( texture not in the resource cache ))"},
        MissingCase{"assets/defaultfont/default.fnt",
                    "null_assertion(assets/defaultfont/default.fnt was null ( font not in the resource cache ))"}),
    [](const testing::TestParamInfo<MissingCase>& info) {
        return std::to_string(info.index);
    });

// A default font descriptor cut to its first two lines lists no page: the start-up ends with the
// font's failure instead of waiting for pages that nobody loads.
TEST(GameStartUp, ADefaultFontThatListsNoPageEndsTheStartUpNamingIt) {
    namespace fs = std::filesystem;
    cellarnix::test::TemporaryFolder folder("cellarnix-game-XXXXXX");
    fs::copy(CELLARNIX_PROJECT_DIR "/assets", folder.path() / "assets",
             fs::copy_options::recursive);
    const fs::path descriptor = folder.path() / "assets" / "defaultfont" / "default.fnt";
    std::string text;
    {
        std::ifstream in(descriptor, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    text.resize(text.find('\n', text.find('\n') + 1) + 1);
    ASSERT_EQ(text.compare(text.find('\n') + 1, 7, "common "), 0);
    std::ofstream(descriptor, std::ios::binary | std::ios::trunc) << text;

    auto game = std::make_shared<ScriptedGame>();
    game->program_folder = folder.path().string() + "/";
    // The preload settles within a few frames; a start-up still waiting after these hangs.
    game->max_frames = 300;
    game->then([] { ADD_FAILURE() << "the game started with a font that has no page"; });
    std::vector<std::string> lines;
    loom::api::Debug::set_trace([&](const std::string& line, const loom::api::TracePosition&) {
        lines.push_back(line);
    });
    const std::string raised =
        cellarnix::test::thrown_text<loom::Thrown>([&] { ScriptedGame::run(game); });
    loom::api::Debug::reset_trace();
    EXPECT_EQ(raised,
              "error(BitmapFont: cannot read `assets/defaultfont/default.fnt`: it lists no page)");
    EXPECT_LT(game->frames, game->max_frames);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.ends_with("/ config / preload / failed to load");
                            }),
              1);
}

}  // namespace
