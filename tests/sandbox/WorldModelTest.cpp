#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sandbox/Materials.h"
#include "tests/sandbox/Behaviours.h"
#include "tests/sandbox/WorldModel.h"

namespace {

using cellarnix::test::BlockNoise;
using cellarnix::test::constant_noise;
using cellarnix::test::seeded_noise;
using cellarnix::test::WorldModel;

// What the model's rules mean on screen, written out by hand: a lone grain falls one cell a
// step in the direction of its orientation (0 down, 1 right, 2 up, 3 left) once the block
// grid puts it on the upper side of its block, and stops at the grid's edge.
TEST(WorldModel, AGrainFallsWithGravityAndStopsAtTheEdge) {
    const std::vector<std::string> start{
        "......",
        "..s...",
        "......",
        "......",
        "......",
        "......",
    };
    struct Case {
        int orientation;
        std::vector<std::string> after_six;
    };
    const std::vector<Case> cases{
        {0, {"......", "......", "......", "......", "......", "..s..."}},
        {1, {"......", ".....s", "......", "......", "......", "......"}},
        {2, {"..s...", "......", "......", "......", "......", "......"}},
        {3, {"......", "s.....", "......", "......", "......", "......"}},
    };
    for (const auto& c : cases) {
        WorldModel world = WorldModel::parse(start);
        for (int step = 0; step < 6; ++step) world.step(step % 2, c.orientation, constant_noise(0, 0, 0));
        EXPECT_EQ(world.rows(), c.after_six) << "orientation " << c.orientation;
    }
}

// Sand piles, water levels out, fire burns plant and goes out, steam comes back down as water.
TEST(WorldModel, MaterialsBehaveAsAPlayerExpects) {
    uint32_t seed = 1;
    for (const auto& behaviour : cellarnix::test::behaviours()) {
        WorldModel world = behaviour.start;
        for (int step = 0; step < behaviour.steps; ++step) world.step(step % 2, 0, seeded_noise(seed++));
        EXPECT_EQ(behaviour.faults(world), std::vector<std::string>{}) << behaviour.name;
    }
}

// Movement only swaps cells inside a block, so with no reaction possible every material keeps
// its count and walls keep their places, whatever the noise, orientation or parity.
TEST(WorldModel, MovingMaterialsKeepTheirCounts) {
    std::mt19937 random(5);
    WorldModel world(30, 22, Materials::AIR);
    const int materials[] = {Materials::AIR, Materials::AIR, Materials::SAND, Materials::WATER,
                             Materials::WALL};
    for (int& cell : world.cells) cell = materials[random() % 5];
    const auto counts = world.counts();
    for (int orientation = 0; orientation < 4; ++orientation) {
        for (int step = 0; step < 500; ++step) {
            world.step(step % 2, orientation, seeded_noise(random()));
        }
        EXPECT_EQ(world.counts(), counts) << "orientation " << orientation;
    }
}

// Turning the world and its gravity together turns the result, for any noise that does not
// depend on where a block lies.
TEST(WorldModel, TurningWorldAndGravityTurnsTheResult) {
    const WorldModel start = WorldModel::parse({
        "..ss......",
        "..ss....s.",
        "......###.",
        "..w.......",
        "....s.....",
        "#.....ss..",
    });
    for (int noise : {0, 1, 2, 3, 200, 255}) {
        for (int orientation = 0; orientation < 4; ++orientation) {
            WorldModel plain = start;
            WorldModel turned_world = start.turned();
            for (int step = 0; step < 12; ++step) {
                auto same = constant_noise(noise, noise * 7 % 256, noise * 13 % 256);
                plain.step(step % 2, orientation, same);
                turned_world.step(step % 2, orientation + 1, same);
            }
            EXPECT_EQ(plain.turned(), turned_world) << "noise " << noise << ", orientation "
                                                       << orientation;
        }
    }
}

}  // namespace
