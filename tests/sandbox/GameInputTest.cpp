#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Kiln.h"
#include "render/Color.h"
#include "render/Vector.h"
#include "sandbox/Anchor.h"
#include "sandbox/Button.h"
#include "sandbox/Materials.h"
#include "sandbox/VirelmProcessor.h"
#include "tests/sandbox/GameRun.h"

// The game's input paths through real SDL events on the test display: keys, the wheel, the
// on-screen buttons and the brush. The window is 240 x 180, so the grid is 80 x 60 cells of 3
// pixels, and the button column's pitch is 22.5 pixels with 20-pixel buttons.
namespace {

using cellarnix::test::WorldModel;
using cellarnix::test::push_button;
using cellarnix::test::push_motion;
using cellarnix::test::push_tap;
using cellarnix::test::push_wheel;
using cellarnix::test::push_window;
using cellarnix::test::ScriptedGame;
using cellarnix::test::world_cells;

std::shared_ptr<ScriptedGame> make_game() {
    return std::make_shared<ScriptedGame>();
}

double alpha_of(const std::shared_ptr<ScriptedGame>& game, int32_t material) {
    auto button = game->material_button(material);
    return button ? button->color->a : -1;
}

// Every cell within `radius` cells of (cx, cy) holds `material`.
bool disc_holds(const WorldModel& world, int32_t cx, int32_t cy, int32_t radius,
                int32_t material) {
    for (int32_t y = cy - radius; y <= cy + radius; ++y) {
        for (int32_t x = cx - radius; x <= cx + radius; ++x) {
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            if (world.at(x, y) != material) return false;
        }
    }
    return true;
}

int32_t count_of(const WorldModel& world, int32_t material) {
    return static_cast<int32_t>(std::count(world.cells.begin(), world.cells.end(), material));
}

// What a key release changes, one key after another from the start state; the rows run in
// order in one game.
struct KeyCase {
    const char* key;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    int32_t material;
    double brush;
    bool paused;
    int32_t orientation;
};

TEST(GameKeys, KeyReleasesChooseMaterialBrushSizePauseAndGravity) {
    const std::vector<KeyCase> cases = {
        {"4", SDLK_4, SDL_SCANCODE_4, KMOD_NONE, Materials::SAND, 7, false, 0},
        {"0 selects fire, which has no button", SDLK_0, SDL_SCANCODE_0, KMOD_NONE,
         Materials::FIRE, 7, false, 0},
        {"7", SDLK_7, SDL_SCANCODE_7, KMOD_NONE, Materials::SMOLDER, 7, false, 0},
        {"8 is no material", SDLK_8, SDL_SCANCODE_8, KMOD_NONE, Materials::SMOLDER, 7, false, 0},
        {"keypad 3 is not the digit", SDLK_KP_3, SDL_SCANCODE_KP_3, KMOD_NONE, Materials::SMOLDER,
         7, false, 0},
        {"shift 5 acts as 5", SDLK_5, SDL_SCANCODE_5, KMOD_LSHIFT, Materials::WALL, 7, false, 0},
        {".", SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_NONE, Materials::WALL, 10.5, false, 0},
        {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_NONE, Materials::WALL, 15.75, false, 0},
        {",", SDLK_COMMA, SDL_SCANCODE_COMMA, KMOD_NONE, Materials::WALL, 10.5, false, 0},
        {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_NONE, Materials::WALL, 7, false, 0},
        {"p pauses", SDLK_p, SDL_SCANCODE_P, KMOD_NONE, Materials::WALL, 7, true, 0},
        {"p again resumes", SDLK_p, SDL_SCANCODE_P, KMOD_NONE, Materials::WALL, 7, false, 0},
        {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, Materials::WALL, 7, false, 3},
        {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, Materials::WALL, 7, false, 2},
        {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, Materials::WALL, 7, false, 1},
        {"up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, Materials::WALL, 7, false, 0},
        {"left again", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, Materials::WALL, 7, false, 1},
    };
    auto game = make_game();
    for (const auto& c : cases) {
        game->then([c] { push_tap(c.sym, c.scancode, c.mod); });
        game->then([game, c] {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(game->processor->currentMaterial, c.material);
            EXPECT_DOUBLE_EQ(game->processor->brushSize, c.brush);
            EXPECT_EQ(game->paused, c.paused);
            EXPECT_EQ(game->virualOrientation, c.orientation);
            // The update of this pass has handed the orientation to the world and the button.
            EXPECT_EQ(game->processor->orientation, c.orientation);
            EXPECT_DOUBLE_EQ(game->rotate_button_turn(), c.orientation * -90.0);
            // Keys never move the buttons' highlight: air's button stays the opaque one.
            EXPECT_EQ(alpha_of(game, Materials::AIR), 1);
            EXPECT_EQ(alpha_of(game, Materials::SAND), 0.5);
        });
    }
    // A press alone does nothing: keys act on release.
    game->then([] { cellarnix::test::push_key(SDL_KEYDOWN, SDLK_3, SDL_SCANCODE_3); });
    game->then([game] { EXPECT_EQ(game->processor->currentMaterial, Materials::WALL); });
    game->then([] { cellarnix::test::push_key(SDL_KEYUP, SDLK_3, SDL_SCANCODE_3); });
    game->then([game] { EXPECT_EQ(game->processor->currentMaterial, Materials::WATER); });
    // A held key grows the brush once, when it is released.
    game->then([] {
        for (int i = 0; i < 5; ++i) {
            cellarnix::test::push_key(SDL_KEYDOWN, SDLK_PERIOD, SDL_SCANCODE_PERIOD);
        }
    });
    game->then([game] { EXPECT_DOUBLE_EQ(game->processor->brushSize, 7); });
    game->then([] { cellarnix::test::push_key(SDL_KEYUP, SDLK_PERIOD, SDL_SCANCODE_PERIOD); });
    game->then([game] { EXPECT_DOUBLE_EQ(game->processor->brushSize, 10.5); });
    // Escape ends the program: the run ends without the script asking.
    game->then([] { push_tap(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE); });
    game->ends_itself = true;
    ScriptedGame::run(game);
}

// v switches vertical sync off when it is on and on when it is off; an adaptive setting (-1)
// counts as on. The display's driver may have no swap control, so the test keeps the interval.
TEST(GameKeys, VSwitchesVerticalSync) {
    auto interval = std::make_shared<int32_t>(0);
    auto set = std::make_shared<std::vector<int32_t>>();
    Main::swapInterval = {[interval] { return *interval; },
                          [interval, set](int32_t value) {
                              set->push_back(value);
                              *interval = value;
                              return 0;
                          }};
    auto game = make_game();
    game->then([=] {
        // The game turned it on when it was ready.
        EXPECT_EQ(*set, std::vector<int32_t>{1});
        push_tap(SDLK_v, SDL_SCANCODE_V);
    });
    game->then([=] {
        EXPECT_EQ(*interval, 0);
        push_tap(SDLK_v, SDL_SCANCODE_V);
    });
    game->then([=] {
        EXPECT_EQ(*interval, 1);
        *interval = -1;
        push_tap(SDLK_v, SDL_SCANCODE_V);
    });
    game->then([=] { EXPECT_EQ(*set, (std::vector<int32_t>{1, 0, 1, 0})); });
    ScriptedGame::run(game);
}

// While paused no step runs and nothing is painted, however long the pause and whatever the
// mouse does; the time credit waits and the world carries on from it.
TEST(GameKeys, NothingChangesWhilePaused) {
    auto game = make_game();
    auto before = std::make_shared<WorldModel>(0, 0, 0);
    auto frame = std::make_shared<int32_t>();
    auto credit = std::make_shared<double>();
    game->then([] { push_tap(SDLK_4, SDL_SCANCODE_4); });
    game->then([] { push_tap(SDLK_p, SDL_SCANCODE_P); });
    game->then([=] {
        *before = world_cells(*game->processor);
        *frame = game->processor->frame;
        *credit = game->timeCredit;
        push_motion(120, 90);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 120, 90);
    });
    game->frames_pass(20);
    game->then([=] {
        EXPECT_TRUE(world_cells(*game->processor) == *before);
        EXPECT_EQ(game->processor->frame, *frame);
        EXPECT_EQ(game->timeCredit, *credit);
        push_tap(SDLK_p, SDL_SCANCODE_P);
    });
    game->then([=] {
        EXPECT_GT(game->processor->frame, *frame);
        EXPECT_EQ(world_cells(*game->processor).at(40, 30), Materials::SAND);
    });
    ScriptedGame::run(game);
}

// One wheel event changes the brush by at most one step, whatever its notches; the brush
// stops shrinking once it is 0.5 cells or less, and stops growing once it reaches half the
// window's diagonal (150 pixels here).
TEST(GameWheel, TheWheelResizesTheBrushOneStepPerEvent) {
    struct WheelCase {
        int32_t notches;
        double brush;
    };
    std::vector<WheelCase> cases = {
        {1, 10.5}, {3, 15.75}, {0, 15.75}, {-1, 10.5}, {-5, 7},
        // Seven shrinks from 7, then nothing.
        {-1, 4.666666666666667}, {-1, 3.111111111111111}, {-1, 2.074074074074074},
        {-1, 1.382716049382716}, {-1, 0.9218106995884774}, {-1, 0.6145404663923183},
        {-1, 0.4096936442615455}, {-1, 0.4096936442615455},
    };
    // Back up from 0.41 and past the limit: the last growth starts below 150 and ends above.
    double size = 0.4096936442615455;
    while (size < 150) {
        size *= 1.5;
        cases.push_back({1, size});
    }
    cases.push_back({1, size});
    auto game = make_game();
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto c = cases[i];
        game->then([c] { push_wheel(c.notches); });
        game->then([game, c, i] {
            EXPECT_NEAR(game->processor->brushSize, c.brush, 1e-9) << "event " << i;
        });
    }
    ScriptedGame::run(game);
}

// A press over an on-screen button belongs to the buttons until the next release: the
// world is not painted under it, however long it is held. A press elsewhere paints the
// selected material under the cursor, and the right button erases.
TEST(GameButtons, ButtonsTakePressesAwayFromPaintingAndTheBrushPaintsUnderTheCursor) {
    auto game = make_game();
    // Sand's button (the fourth) spans x 10 to 30 and y 77.5 to 97.5.
    game->then([] {
        push_motion(20, 87);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 87);
    });
    game->then([game] {
        EXPECT_TRUE(Button::anyButtonPressed);
        EXPECT_EQ(game->processor->currentMaterial, Materials::SAND);
        EXPECT_EQ(alpha_of(game, Materials::SAND), 1);
        for (int32_t other : {1, 2, 3, 5, 6, 7}) EXPECT_EQ(alpha_of(game, other), 0.5) << other;
    });
    auto frame = std::make_shared<int32_t>();
    game->then([=] { *frame = game->processor->frame; });
    game->frames_pass(10);
    game->then([=] {
        // The world stepped while the press was held, and nothing was painted anywhere.
        EXPECT_GT(game->processor->frame, *frame + 4);
        auto cells = world_cells(*game->processor);
        EXPECT_EQ(count_of(cells, Materials::SAND), 0);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 87);
    });
    game->then([game] { EXPECT_FALSE(Button::anyButtonPressed); });

    // A press in the open paints a disc of sand, 7 cells in radius, under the cursor.
    game->then([] {
        push_motion(150, 60);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 60);
    });
    game->frames_pass(3);
    game->then([game] {
        EXPECT_FALSE(Button::anyButtonPressed);
        auto cells = world_cells(*game->processor);
        EXPECT_TRUE(disc_holds(cells, 50, 20, 6, Materials::SAND));
        EXPECT_EQ(cells.at(50, 10), Materials::AIR);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 150, 60);
    });
    // The right button erases to air under the cursor, whatever material is selected.
    game->then([] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 150, 60); });
    game->frames_pass(2);
    game->then([game] {
        auto cells = world_cells(*game->processor);
        EXPECT_TRUE(disc_holds(cells, 50, 20, 6, Materials::AIR));
        EXPECT_EQ(game->processor->currentMaterial, Materials::SAND);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 150, 60);
    });
    // A right press on a button runs no material action, yet still keeps the brush away.
    game->then([] {
        push_motion(20, 132);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 132);
    });
    game->frames_pass(2);
    game->then([game] {
        EXPECT_TRUE(Button::anyButtonPressed);
        EXPECT_EQ(game->processor->currentMaterial, Materials::SAND);
        EXPECT_EQ(alpha_of(game, Materials::PLANT), 0.5);
    });
    // A release far from every button still ends the press.
    game->then([] { push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 200, 170); });
    game->then([] { EXPECT_FALSE(Button::anyButtonPressed); });
    ScriptedGame::run(game);
}

// Painting while the window loses the focus: the release goes to the other window, yet the brush
// stops, and a pointer moved over the world afterwards paints nothing (sand is only moved by the
// world, never made, so its count holds).
TEST(GameButtons, LosingTheFocusWhilePaintingStopsTheBrush) {
    auto game = make_game();
    // Sand's button first, then a press in the open.
    game->then([] {
        push_motion(20, 87);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 87);
    });
    game->then([] { push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 87); });
    game->then([] {
        push_motion(150, 60);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 150, 60);
    });
    game->frames_pass(2);
    auto sand = std::make_shared<int32_t>();
    game->then([=] {
        EXPECT_TRUE(disc_holds(world_cells(*game->processor), 50, 20, 6, Materials::SAND));
        push_window(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0);
    });
    game->then([=] {
        *sand = count_of(world_cells(*game->processor), Materials::SAND);
        push_motion(60, 150);
    });
    game->frames_pass(4);
    game->then([=] {
        auto cells = world_cells(*game->processor);
        EXPECT_EQ(count_of(cells, Materials::SAND), *sand);
        EXPECT_EQ(cells.at(20, 50), Materials::AIR);
        EXPECT_FALSE(kiln::Kiln::input->mousedown(SDL_BUTTON_LEFT));
    });
    ScriptedGame::run(game);
}

// The hit test is strict at a button's edges: the first button spans x 10 to 30 and y 10 to 30.
TEST(GameButtons, APressOnAButtonsEdgeMissesIt) {
    struct EdgeCase {
        int32_t x;
        int32_t y;
        bool hit;
    };
    const std::vector<EdgeCase> cases = {
        {10, 20, false}, {11, 20, true}, {29, 20, true}, {30, 20, false},
        {20, 10, false}, {20, 11, true}, {20, 29, true}, {20, 30, false},
    };
    auto game = make_game();
    for (const auto& c : cases) {
        game->then([c] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.x, c.y); });
        game->then([game, c] {
            EXPECT_EQ(Button::anyButtonPressed, c.hit) << c.x << ", " << c.y;
            EXPECT_EQ(game->processor->currentMaterial, c.hit ? Materials::STEAM : Materials::AIR)
                << c.x << ", " << c.y;
            game->processor->currentMaterial = Materials::AIR;
            push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.x, c.y);
        });
    }
    ScriptedGame::run(game);
}

// The rotate button hangs from the top-right anchor and turns with gravity; it is hit where it
// is drawn, steps the orientation a quarter at a time, and lights up for a tenth of a second.
TEST(GameButtons, TheRotateButtonStepsGravityAndIsHitWhereverItTurned) {
    auto game = make_game();
    // Its centre: 20 pixels in from the right edge, two pitches below the first row.
    for (int32_t turn = 1; turn <= 4; ++turn) {
        game->then([] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 220, 65); });
        game->then([game, turn] {
            EXPECT_EQ(game->virualOrientation, turn % 4);
            EXPECT_EQ(game->processor->orientation, turn % 4);
            EXPECT_DOUBLE_EQ(game->rotate_button_turn(), (turn % 4) * -90.0);
            EXPECT_EQ(game->rotateGravityButton->color->a, 1);
            push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 220, 65);
        });
        // Three passes of a thirtieth of a second: the light is out again.
        game->frames_pass(4);
        game->then([game] { EXPECT_EQ(game->rotateGravityButton->color->a, 0.5); });
    }
    // The brush buttons grow and shrink the brush; the middle button does nothing.
    game->then([] { push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 220, 20); });
    game->then([game] {
        EXPECT_DOUBLE_EQ(game->processor->brushSize, 10.5);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 220, 20);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 220, 42);
    });
    game->then([game] {
        EXPECT_DOUBLE_EQ(game->processor->brushSize, 10.5);
        EXPECT_TRUE(Button::anyButtonPressed);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 220, 42);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 220, 42);
    });
    game->then([game] {
        EXPECT_DOUBLE_EQ(game->processor->brushSize, 7);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 220, 42);
    });
    ScriptedGame::run(game);
}

// A screen of no size has no cell under the mouse: a held button skips the stroke and the game
// carries on; once the window has a size again the brush paints.
TEST(GameButtons, AZeroSizeScreenSkipsTheBrushStroke) {
    auto game = make_game();
    auto frame = std::make_shared<int32_t>();
    game->then([] { push_tap(SDLK_4, SDL_SCANCODE_4); });
    game->then([] { cellarnix::test::push_window(SDL_WINDOWEVENT_RESIZED, 0, 0); });
    game->then([=] {
        *frame = game->processor->frame;
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 120, 90);
    });
    game->frames_pass(3);
    game->then([=] {
        EXPECT_GT(game->processor->frame, *frame);
        EXPECT_EQ(count_of(world_cells(*game->processor), Materials::SAND), 0);
        cellarnix::test::push_window(SDL_WINDOWEVENT_RESIZED, 240, 180);
    });
    game->frames_pass(2);
    game->then([game] {
        EXPECT_GT(count_of(world_cells(*game->processor), Materials::SAND), 0);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 90);
    });
    ScriptedGame::run(game);
}

// A destroyed button takes no more presses and a destroyed anchor stays where it was.
TEST(GameButtons, DestroyedButtonsAndAnchorsStopListening) {
    auto game = make_game();
    auto corner = std::make_shared<pigment::VectorPtr>();
    game->then([=] {
        game->material_button(Materials::SAND)->destroy();
        auto anchor = game->anchor(1, 1);
        *corner = anchor->get_pos();
        anchor->destroy();
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 87);
        cellarnix::test::push_window(SDL_WINDOWEVENT_SIZE_CHANGED, 300, 200);
    });
    game->then([=] {
        EXPECT_FALSE(Button::anyButtonPressed);
        EXPECT_EQ(game->processor->currentMaterial, Materials::AIR);
        EXPECT_EQ(std::make_pair((*corner)->x(), (*corner)->y()), std::make_pair(240.0, 180.0));
        EXPECT_EQ(game->anchor_position(1, 0), std::make_pair(300.0, 0.0));
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 87);
    });
    ScriptedGame::run(game);
}

// The buttons' actions, the list the material actions share and the flash timer hold the
// buttons and the world weakly: strong holds would make cycles that keep them after the game.
TEST(GameButtons, TheButtonsAndTheWorldGoWithTheGame) {
    auto game = make_game();
    auto held = std::make_shared<std::vector<std::weak_ptr<kiln::Entity>>>();
    auto world = std::make_shared<std::weak_ptr<VirelmProcessor>>();
    // The script must not hold the game itself.
    ScriptedGame* g = game.get();
    game->then([=] {
        for (int32_t i = 1; i < Materials::NUM_MATERIALS; ++i) {
            held->push_back(g->entity("button" + std::to_string(i)));
        }
        for (const char* name : {"biggerBrushButton", "smallerBrushButton", "rotateGravityButton"}) {
            held->push_back(g->entity(name));
        }
        *world = g->processor;
        // Water's button, then the bigger brush's, which starts a flash.
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 65);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 65);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 220, 20);
        push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 220, 20);
    });
    game->then([=] {
        EXPECT_EQ(g->processor->currentMaterial, Materials::WATER);
        EXPECT_EQ(g->material_button(Materials::WATER)->color->a, 1);
    });
    ScriptedGame::run(game);
    ASSERT_EQ(held->size(), 10u);
    game.reset();
    for (size_t i = 0; i < held->size(); ++i) EXPECT_TRUE((*held)[i].expired()) << i;
    EXPECT_TRUE(world->expired());
}

}  // namespace
