#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "render/RenderTexture.h"
#include "render/Shader.h"
#include "sandbox/Materials.h"
#include "sandbox/VirelmProcessor.h"
#include "tests/sandbox/WorldModel.h"
#include "tests/sandbox/WorldRun.h"
#include "tests/support/SdlEvents.h"

namespace {

using cellarnix::test::grey_byte;
using cellarnix::test::GLProfile;
using cellarnix::test::push_button;
using cellarnix::test::push_motion;
using cellarnix::test::read_greys;
using cellarnix::test::WorldModel;
using cellarnix::test::WorldRun;
using cellarnix::test::write_world;
using kiln::Kiln;

// The window is 320 x 240 pixels and the grid 32 x 24 cells, ten pixels a cell.
constexpr int cells_x = 32;
constexpr int cells_y = 24;
constexpr int background = Materials::WALL;

// Cells well inside the disc of radius r around (cx, cy) (in cells, row 0 at the top) must
// hold `grey`, cells outside it the background; the rim, where the 16-sided disc and the
// circle part, may hold either. Returns how many cells break that.
int disc_faults(const std::vector<int>& greys, double cx, double cy, double r, int grey) {
    int faults = 0;
    for (int y = 0; y < cells_y; ++y) {
        for (int x = 0; x < cells_x; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const int got = greys[static_cast<size_t>(y * cells_x + x)];
            if (d < r * std::cos(M_PI / 16) - 0.01) faults += got != grey;
            if (d > r + 0.01) faults += got != grey_byte(background);
        }
    }
    return faults;
}

class Brush : public testing::TestWithParam<GLProfile> {
protected:
    struct Stroke {
        const char* name;
        int mouse_x, mouse_y;
        std::vector<Uint8> buttons;
        int material;
        double cx, cy;  // the disc's centre in cells
        int grey;
    };

    // Each stroke: the buttons go down at the mouse position, one update later the brush
    // paints a fresh world, and the buttons go up again.
    void paint(const std::vector<Stroke>& strokes) {
        WorldRun run(GetParam());
        std::shared_ptr<VirelmProcessor> processor;
        run.ready = [&] { processor = VirelmProcessor::create(cells_x, cells_y); };
        for (const auto& stroke : strokes) {
            run.updates.push_back([&stroke] {
                push_motion(stroke.mouse_x, stroke.mouse_y);
                for (Uint8 button : stroke.buttons) {
                    push_button(SDL_MOUSEBUTTONDOWN, button, stroke.mouse_x, stroke.mouse_y);
                }
            });
            run.updates.push_back([&stroke, &processor] {
                SCOPED_TRACE(stroke.name);
                write_world(*processor->getCurrentTexture(),
                            WorldModel(cells_x, cells_y, background));
                processor->currentMaterial = stroke.material;
                processor->drawbrush();
                EXPECT_EQ(disc_faults(read_greys(*processor->getCurrentTexture()), stroke.cx,
                                      stroke.cy, processor->brushSize, stroke.grey),
                          0);
            });
            run.updates.push_back([&stroke] {
                for (Uint8 button : stroke.buttons) {
                    push_button(SDL_MOUSEBUTTONUP, button, stroke.mouse_x, stroke.mouse_y);
                }
            });
        }
        run.run();
    }
};

// Where the disc lands: the window's corners and middle map onto the grid's, row 0 at the top.
TEST_P(Brush, PaintsADiscUnderTheMouse) {
    paint({
        {"top left", 0, 0, {SDL_BUTTON_LEFT}, Materials::SAND, 0, 0, grey_byte(Materials::SAND)},
        {"bottom right", 320, 240, {SDL_BUTTON_LEFT}, Materials::SAND, 32, 24,
         grey_byte(Materials::SAND)},
        {"middle", 160, 120, {SDL_BUTTON_LEFT}, Materials::SAND, 16, 12,
         grey_byte(Materials::SAND)},
        {"off the middle", 75, 185, {SDL_BUTTON_LEFT}, Materials::SAND, 7.5, 18.5,
         grey_byte(Materials::SAND)},
    });
}

// What the disc holds: the left button paints the material (fire black, smouldering white,
// air 2/7), the right one erases to cleared air whatever the material, and with both held the
// left one wins.
TEST_P(Brush, PaintsTheMaterialOrErases) {
    paint({
        {"fire", 160, 120, {SDL_BUTTON_LEFT}, Materials::FIRE, 16, 12, 0},
        {"smouldering", 160, 120, {SDL_BUTTON_LEFT}, Materials::SMOLDER, 16, 12, 255},
        {"painted air", 160, 120, {SDL_BUTTON_LEFT}, Materials::AIR, 16, 12, 73},
        {"erased", 160, 120, {SDL_BUTTON_RIGHT}, Materials::SAND, 16, 12, 64},
        {"both buttons", 160, 120, {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}, Materials::WATER, 16, 12,
         grey_byte(Materials::WATER)},
    });
}

// The start size of 7 cells paints 14 cells across the middle row; the brush shader hears the
// processor's orientation and the parity of the last step.
TEST_P(Brush, StartSizeIsFourteenCellsAcrossAndTheShaderHearsTheStep) {
    WorldRun run(GetParam());
    std::shared_ptr<VirelmProcessor> processor;
    run.ready = [&] { processor = VirelmProcessor::create(cells_x, cells_y); };
    run.updates.push_back([] {
        push_motion(160, 120);
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 160, 120);
    });
    run.updates.push_back([&] {
        write_world(*processor->getCurrentTexture(), WorldModel(cells_x, cells_y, background));
        processor->currentMaterial = Materials::WATER;
        processor->orientation = 3;
        processor->evenFrame = false;
        processor->drawbrush();
        const auto greys = read_greys(*processor->getCurrentTexture());
        int across = 0;
        for (int x = 0; x < cells_x; ++x) across += greys[11 * cells_x + x] == grey_byte(Materials::WATER);
        EXPECT_EQ(across, 14);
        const auto& ints = processor->brushShader->uniforms.ints;
        EXPECT_EQ(ints.at("orientation")->value, 3);
        EXPECT_EQ(ints.at("evenframe")->value, 0);
    });
    run.run();
}

// Without a button held, and with a button held on a screen of no whole pixel in width or
// height, the brush leaves the world and its shader alone.
TEST_P(Brush, NoButtonOrNoScreenPaintsNothing) {
    WorldRun run(GetParam());
    std::shared_ptr<VirelmProcessor> processor;
    const WorldModel world(cells_x, cells_y, background);
    run.ready = [&] { processor = VirelmProcessor::create(cells_x, cells_y); };
    run.updates.push_back([] { push_motion(160, 120); });
    run.updates.push_back([&] {
        write_world(*processor->getCurrentTexture(), world);
        processor->drawbrush();
        EXPECT_EQ(cellarnix::test::read_world(*processor->getCurrentTexture()), world);
        EXPECT_TRUE(processor->brushShader->uniforms.ints.empty());
        push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 160, 120);
    });
    for (auto size : {std::pair{0.0, 240.0}, std::pair{320.0, 0.0}, std::pair{320.0, 0.5}}) {
        run.updates.push_back([&, size] {
            ASSERT_TRUE(Kiln::input->mousedown(1));
            auto& screen = *Kiln::screen;
            const double width = screen.width;
            const double height = screen.height;
            screen.width = size.first;
            screen.height = size.second;
            processor->currentMaterial = Materials::SAND;
            EXPECT_NO_THROW(processor->drawbrush());
            EXPECT_TRUE(processor->brushShader->uniforms.ints.empty()) << "the stroke was skipped";
            screen.width = width;
            screen.height = height;
            EXPECT_EQ(cellarnix::test::read_world(*processor->getCurrentTexture()), world);
        });
    }
    run.updates.push_back([] { push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 160, 120); });
    run.run();
}

CELLARNIX_GL_PROFILES(Brush);

}  // namespace
