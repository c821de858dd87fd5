#include <gtest/gtest.h>

#include <array>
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

// A rule worked out by hand: the world, the noise every block draws, and the world after one
// step of blocks on the unshifted grid with gravity down.
struct WorkedCase {
    const char* rule;
    std::vector<std::string> start;
    std::array<int, 3> noise;
    std::vector<std::string> after;
};

void expect_worked(const std::vector<WorkedCase>& cases) {
    for (const auto& c : cases) {
        WorldModel world = WorldModel::parse(c.start);
        world.step(0, 0, constant_noise(c.noise[0], c.noise[1], c.noise[2]));
        EXPECT_EQ(world.rows(), c.after) << c.rule;
    }
}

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

// The water rules worked out by hand, one step of blocks on the unshifted grid with gravity
// down: the world, the noise every block draws and the world after. The first byte's low bit
// mirrors the block; a first byte of 0 stops the surface cell the second byte picks, modulo 4
// (0 and 1 the upper row, 2 and 3 the lower); still water looks for a slope 2 + (first byte
// modulo 2 << bits) cells along the row, the bits being the second byte's bits 2-4 for the
// lower row and 5-7 for the upper; the third byte plus 64 per cell (a, b, c, d) below 32 makes
// a surface cell that water turns back stop instead. '>' and '<' are water flowing right and
// left.
TEST(WorldModel, WaterRulesWorkedByHand) {
    const std::vector<WorkedCase> cases{
        {"pressed water fills the gap beside it, and nothing falls into its place that step",
         {"w#", "w."}, {200, 0, 0}, {"w#", ".>"}},
        {"the same in a mirrored block: the flow is still to the right on screen",
         {"w#", "w."}, {201, 0, 0}, {"w#", ".>"}},
        {"pressed water goes against its flow", {"w#", "<."}, {200, 0, 0}, {"w#", ".>"}},
        {"a gap beside pressed water is filled first, so water above it stays",
         {">.", "w."}, {200, 0, 0}, {">.", ".>"}},
        {"water over air does not flow first: it falls, across the seam", {"..", "w.", "..", ".."},
         {200, 0, 0}, {"..", "..", "w.", ".."}},
        {"surface water flowing on moves one cell", {"..", ">."}, {200, 0, 0}, {"..", ".>"}},
        {"surface water does not move against its flow; blocked by the wall, it turns",
         {"..", "<."}, {200, 0, 0}, {"..", ">."}},
        {"still surface water on a level floor stays", {"..", "w."}, {200, 0, 0}, {"..", "w."}},
        {"still surface water moves off water standing higher right behind it",
         {"....", "....", "#w..", "#ww."}, {200, 0, 0}, {"....", "....", "#w..", "#w.>"}},
        {"but not off a partial top row on a level pool", {"....", "....", "#...", "#ww."},
         {200, 0, 0}, {"....", "....", "#...", "#ww."}},
        {"water higher four cells behind is a slope, seen when the noise looks four cells back",
         {"........", "........", "w.......", "wwwww..."}, {202, 8, 0},
         {"........", "........", "w.......", "wwww.>.."}},
        {"looking two cells back it sees a level surface and stays",
         {"........", "........", "w.......", "wwwww..."}, {202, 0, 0},
         {"........", "........", "w.......", "wwwww..."}},
        {"the surface two lower two cells ahead is a slope too",
         {"......", "......", "......", "##w...", "####.#", "######"}, {200, 0, 0},
         {"......", "......", "......", "##.>..", "####.#", "######"}},
        {"and level ground ahead is not",
         {"......", "......", "......", "##w...", "######", "######"}, {200, 0, 0},
         {"......", "......", "......", "##w...", "######", "######"}},
        {"water slides down the diagonal its way", {">.", "s."}, {200, 0, 0}, {"..", "s>"}},
        {"but not against its flow, and the wall turns it", {"<.", "s."}, {200, 0, 0},
         {">.", "s."}},
        {"blocked by water flowing otherwise with a gap behind, it turns to the gap",
         {"....", "><.."}, {200, 0, 0}, {"....", ">>.."}},
        {"on the surface it may stop there instead", {"....", "><.."}, {200, 0, 64},
         {"....", ">w.."}},
        {"blocked by water flowing its way, it keeps its flow", {"....", "w<<."}, {200, 0, 0},
         {"....", "w<<."}},
        {"chosen by the noise, a surface cell stops", {"....", "....", ".>..", "####"},
         {0, 1, 0}, {"....", "....", ".w..", "####"}},
        {"not chosen, it keeps its flow", {"....", "....", ".>..", "####"}, {2, 0, 0},
         {"....", "....", ".>..", "####"}},
    };
    expect_worked(cases);
}

// Sand falling in air, worked out by hand: one step on the unshifted grid with gravity down,
// the world before, the noise every block draws, and the world after. A run of sand over air
// falls whole, across block seams; its lowest eight cells at most. Sand beside it that bears
// sand is pulled into the fall.
TEST(WorldModel, FallingSandWorkedByHand) {
    const std::vector<WorkedCase> cases{
        {"a grain in the lower row of its block falls across the seam", {"..", "s.", "..", ".."},
         {200, 0, 0}, {"..", "..", "s.", ".."}},
        {"a run falls whole, a cell a step", {"s.", "s.", "s.", "..", "..", ".."}, {200, 0, 0},
         {"..", "s.", "s.", "s.", "..", ".."}},
        {"a run longer than eight falls as a piece of eight, the air rising above the piece",
         {"s#", "s#", "s#", "s#", "s#", "s#", "s#", "s#", "s#", "s#", ".#", ".#"}, {200, 0, 0},
         {"s#", "s#", ".#", "s#", "s#", "s#", "s#", "s#", "s#", "s#", "s#", ".#"}},
        {"a falling run falls straight: its block does not slide it down the free diagonal",
         {"s.", "s.", "..", ".."}, {200, 0, 0}, {"..", "s.", "s.", ".."}},
        {"a run on the floor stays", {"s#", "s#", "s#", "s#"}, {200, 0, 0},
         {"s#", "s#", "s#", "s#"}},
        {"sand over water is no falling run: it sinks within its block only",
         {"..", "s.", "w.", ".."}, {200, 0, 0}, {"..", "s.", "..", "w."}},
        {"resting sand slides down a free diagonal whatever the noise", {"s.", "s."}, {254, 255, 255},
         {"..", "ss"}},
        {"the same in a mirrored block", {".s", ".s"}, {255, 255, 255}, {"..", "ss"}},
        {"a slope of one cell a row holds", {".s", "ss"}, {254, 0, 0}, {".s", "ss"}},
        {"resting sand with sand on it moves into the cell a falling grain leaves beside it",
         {"s#", "ss", "#.", "#."}, {200, 0, 0}, {"s#", ".s", "#s", "#."}},
        {"the same on the other side, in a mirrored block", {"#s", "ss", ".#", ".#"},
         {201, 0, 0}, {"#s", "s.", "s#", ".#"}},
        {"with nothing on it, it stays", {".#", "ss", "#.", "#."}, {200, 0, 0},
         {".#", "s.", "#s", "#."}},
    };
    expect_worked(cases);
}

// Water falling through open air, worked out by hand as for sand: a run of water over air falls
// whole, so a falling body stays whole; air with water beside it is a gap in a pool, filled
// from the side by the block rules and not from above.
TEST(WorldModel, FallingWaterWorkedByHand) {
    const std::vector<WorkedCase> cases{
        {"a run of water falls whole, a cell a step, keeping its flow",
         {"w.", ">.", "w.", "..", "..", ".."}, {200, 0, 0}, {"..", "w.", ">.", "w.", "..", ".."}},
        {"a block two wide falls whole across the seam", {"..", "ww", "ww", "..", "..", ".."},
         {200, 0, 0}, {"..", "..", "ww", "ww", "..", ".."}},
        {"air with water beside it is a gap: pressed water fills it from the side",
         {"ww", "ww", ".w", "ww"}, {200, 0, 0}, {"ww", "ww", "<.", "ww"}},
        {"air with walls beside it is open: the run falls into it, onto the water below",
         {"w#", "w#", ".#", "w#"}, {200, 0, 0}, {".#", "w#", "w#", "w#"}},
        {"a run longer than five falls as a piece of five",
         {"w#", "w#", "w#", "w#", "w#", "w#", "w#", "w#", ".#", ".#"}, {200, 0, 0},
         {"w#", "w#", "w#", ".#", "w#", "w#", "w#", "w#", "w#", ".#"}},
    };
    expect_worked(cases);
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

// Movement only rearranges cells (inside a block, or a falling run along its column), so with
// no reaction possible every material keeps its count and walls keep their places, whatever the
// noise, orientation or parity: in a world of random cells, and in one of tall columns of sand
// (runs longer than a falling piece) over water, walls and each other.
TEST(WorldModel, MovingMaterialsKeepTheirCounts) {
    std::mt19937 random(5);
    WorldModel cells(30, 22, Materials::AIR);
    const int materials[] = {Materials::AIR, Materials::AIR, Materials::SAND, Materials::WATER,
                             Materials::WALL};
    for (int& cell : cells.cells) cell = materials[random() % 5];
    WorldModel columns(30, 60, Materials::AIR);
    for (int x = 0; x < columns.width; ++x) {
        const int top = static_cast<int>(random() % 20);
        const int length = 1 + static_cast<int>(random() % 30);
        for (int y = top; y < top + length; ++y) columns.set(x, y, Materials::SAND);
        columns.set(x, 50 + static_cast<int>(random() % 10), materials[2 + random() % 3]);
    }
    for (WorldModel world : {cells, columns}) {
        const auto counts = world.counts();
        for (int orientation = 0; orientation < 4; ++orientation) {
            for (int step = 0; step < 500; ++step) {
                world.step(step % 2, orientation, seeded_noise(random()));
            }
            EXPECT_EQ(world.counts(), counts) << "orientation " << orientation;
        }
    }
}

// The world mirrored across its gravity (left and right under gravity down or up, top and
// bottom under gravity sideways), with each block drawing the noise of its mirror image and the
// opposite mirror bit, steps to the mirrored world exactly: no side is preferred. Over 10,000
// steps in each orientation, with moving materials only, every count also stays as it was.
TEST(WorldModel, MirroredWorldsStepToMirroredWorldsAndKeepTheirCounts) {
    std::mt19937 random(7);
    WorldModel start(10, 6, Materials::AIR);
    const int materials[] = {Materials::AIR, Materials::AIR, Materials::SAND, Materials::WATER,
                             Materials::WATER, Materials::WALL};
    for (int& cell : start.cells) cell = materials[random() % 6];
    for (int orientation = 0; orientation < 4; ++orientation) {
        const bool sideways = orientation % 2 == 1;
        auto mirrored = [&](const WorldModel& world) {
            WorldModel out = world;
            for (int y = 0; y < world.height; ++y) {
                for (int x = 0; x < world.width; ++x) {
                    const int mx = sideways ? x : world.width - 1 - x;
                    const int my = sideways ? world.height - 1 - y : y;
                    out.set(mx, my, world.at(x, y), -world.flow_at(x, y));
                }
            }
            return out;
        };
        WorldModel plain = start;
        WorldModel mirror = mirrored(start);
        const auto counts = start.counts();
        for (int step = 0; step < 10000; ++step) {
            const BlockNoise noise = seeded_noise(static_cast<uint32_t>(step));
            // A block's origin has the parity of the step's shift; its second draw, the other.
            const int shift = step % 2;
            const BlockNoise image = [&](int x, int y) {
                const bool origin = ((x % 2) + 2) % 2 == shift;
                auto bytes = sideways ? noise(x, start.height - 2 - y)
                                      : noise(origin ? start.width - 2 - x : start.width - x, y);
                if (origin) bytes[0] ^= 1;
                return bytes;
            };
            plain.step(shift, orientation, noise);
            mirror.step(shift, orientation, image);
            if (step % 100 == 99) {
                ASSERT_EQ(mirrored(plain).rows(), mirror.rows())
                    << "orientation " << orientation << ", step " << step + 1;
            }
        }
        EXPECT_EQ(plain.counts(), counts) << "orientation " << orientation;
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
