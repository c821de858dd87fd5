/*
 * Defines the shared list of sandbox behaviours. Each behaviour is a start world, a number of
 * steps, and a check that lists what is wrong with the end world. The list is built once, on first
 * call, and is returned by reference every time. The helpers build a block of material, count one
 * material in a column, and check the bottom row.
 */
#include "tests/sandbox/Behaviours.h"

#include <algorithm>

#include "sandbox/Materials.h"

namespace cellarnix::test {

namespace {

// A 4 x 6 block of the material in the air above the middle of a 24 x 16 world.
WorldModel block_of(int material) {
    WorldModel world(24, 16, Materials::AIR);
    for (int y = 0; y < 6; ++y) {
        // Columns 10 to 13 and rows 0 to 5 are filled, 24 cells in all.
        for (int x = 10; x < 14; ++x) world.set(x, y, material);
    }
    return world;
}

int column_count(const WorldModel& world, int material, int x) {
    int count = 0;
    // Comparisons give true or false, and adding them counts the matching cells.
    for (int y = 0; y < world.height; ++y) count += world.at(x, y) == material;
    return count;
}

// The bottom row is all of the material.
std::vector<std::string> covers_floor(const WorldModel& end, int material) {
    std::vector<std::string> faults;
    for (int x = 0; x < end.width; ++x) {
        // The last row, height − 1, is the floor.
        if (end.at(x, end.height - 1) != material) {
            faults.push_back("nothing on the floor in column " + std::to_string(x));
        }
    }
    return faults;
}

}  // namespace

const std::vector<Behaviour>& behaviours() {
    static const std::vector<Behaviour> all{
        {"sand piles up", block_of(Materials::SAND), 2000,
         [](const WorldModel& end) {
             std::vector<std::string> faults;
             int tallest = 0;
             int columns = 0;
             for (int x = 0; x < end.width; ++x) {
                 tallest = std::max(tallest, column_count(end, Materials::SAND, x));
                 columns += column_count(end, Materials::SAND, x) > 0;
             }
             // A heap must stand at least 3 cells tall somewhere, and its 24 cells must stay
             // within fewer than 20 of the 24 columns.
             if (tallest < 3) faults.push_back("flat, not a heap");
             if (columns >= 20) faults.push_back("spread over " + std::to_string(columns) + " columns");
             return faults;
         }},
        {"water levels out", block_of(Materials::WATER), 2000,
         // 24 cells of water over 24 columns: one layer on the floor.
         [](const WorldModel& end) { return covers_floor(end, Materials::WATER); }},
        {"fire burns plant and goes out",
         WorldModel::parse({"..........", "..........", "**********", "pppppppppp",
                            "pppppppppp", "##########"}),
         4000,
         [](const WorldModel& end) {
             std::vector<std::string> faults;
             auto counts = end.counts();
             // Passing needs at most 10 plant cells left, no fire or smoulder cells, and exactly
             // 10 wall cells.
             if (counts[Materials::PLANT] > 10) faults.push_back("most of the plant is left");
             if (counts[Materials::FIRE] + counts[Materials::SMOLDER] > 0) faults.push_back("still burning");
             if (counts[Materials::WALL] != 10) faults.push_back("the wall burnt");
             return faults;
         }},
        {"steam rises and comes down as water",
         WorldModel::parse({"......", "......", "......", "~~~~~~"}), 4000,
         [](const WorldModel& end) { return covers_floor(end, Materials::WATER); }},
    };
    return all;
}

}  // namespace cellarnix::test
