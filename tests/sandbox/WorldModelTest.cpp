#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sandbox/Materials.h"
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

// Piles and pools: sand comes to rest in a heap on the floor, water ends level.
TEST(WorldModel, SandPilesAndWaterLevels) {
    WorldModel sand(24, 16, Materials::AIR);
    WorldModel water(24, 16, Materials::AIR);
    for (int y = 0; y < 6; ++y) {
        for (int x = 10; x < 14; ++x) {
            sand.set(x, y, Materials::SAND);
            water.set(x, y, Materials::WATER);
        }
    }
    for (int step = 0; step < 2000; ++step) {
        sand.step(step % 2, 0, seeded_noise(static_cast<uint32_t>(step)));
        water.step(step % 2, 0, seeded_noise(static_cast<uint32_t>(step) + 7777));
    }
    auto height_of = [](const WorldModel& world, int material, int x) {
        int h = 0;
        for (int y = 0; y < world.height; ++y) h += world.at(x, y) == material;
        return h;
    };
    int tallest = 0;
    int widest = 0;
    for (int x = 0; x < 24; ++x) {
        tallest = std::max(tallest, height_of(sand, Materials::SAND, x));
        widest += height_of(sand, Materials::SAND, x) > 0;
    }
    EXPECT_GE(tallest, 3) << "a heap, not a flat layer";
    EXPECT_LT(widest, 20);
    // 24 cells of water over 24 columns: one even layer on the floor.
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(water.at(x, 15), Materials::WATER) << "column " << x;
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

// Reactions: fire burns plant and dies out; steam under a ceiling turns back into water.
TEST(WorldModel, FireBurnsPlantAndDiesOutSteamCondenses) {
    WorldModel world = WorldModel::parse({
        "..........",
        "..........",
        "...****...",
        "pppppppppp",
        "pppppppppp",
        "##########",
    });
    for (int step = 0; step < 4000; ++step) {
        world.step(step % 2, 0, seeded_noise(static_cast<uint32_t>(step)));
    }
    auto counts = world.counts();
    EXPECT_LE(counts[Materials::PLANT], 2) << "the plant burnt";
    EXPECT_EQ(counts[Materials::FIRE] + counts[Materials::SMOLDER], 0) << "and the fire went out";
    EXPECT_EQ(counts[Materials::WALL], 10);

    WorldModel steam = WorldModel::parse({"~~~~~~", "......", "......", "......"});
    for (int step = 0; step < 4000; ++step) {
        steam.step(step % 2, 0, seeded_noise(static_cast<uint32_t>(step) * 3));
    }
    EXPECT_EQ(steam.counts()[Materials::STEAM], 0);
    EXPECT_EQ(steam.counts()[Materials::WATER], 6);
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
