#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cellarnix::test {

// The three noise bytes a block draws at a place of the grid; a block draws at its origin (which
// may lie one cell off the grid) and at the cell right of it.
using BlockNoise = std::function<std::array<int, 3>(int x, int y)>;

// The world's block rules on the CPU, written apart from the world shader so that the two can
// be held against each other. Cells are material ids, row 0 at the top; cells off the grid are
// walls.
class WorldModel {
public:
    WorldModel(int width, int height, int fill);
    // One character per cell: '.' air, 's' sand, 'w' water, '#' wall, '~' steam, '*' fire,
    // 'p' plant, 'o' smouldering; water that flows is '>' (to the right while gravity points
    // down, that is anticlockwise of gravity) or '<' (clockwise of gravity).
    static WorldModel parse(const std::vector<std::string>& rows);
    std::vector<std::string> rows() const;

    int width;
    int height;
    std::vector<int> cells;
    // Which way each water cell flows: +1 anticlockwise of gravity, -1 clockwise, 0 not yet.
    std::vector<int> flows;

    int at(int x, int y) const;
    void set(int x, int y, int id, int flow = 0);
    int flow_at(int x, int y) const;

    // One step with the shader's inputs: "evenframe" and "orientation".
    void step(int evenframe, int orientation, const BlockNoise& noise);

    // Turned by quarters so that what fell under orientation o falls the same way under
    // o + quarters: one quarter takes the cell (x, y) to (y, width - 1 - x) of a height x width
    // grid.
    WorldModel turned(int quarters = 1) const;

    std::map<int, int> counts() const;
    bool operator==(const WorldModel& other) const = default;
};

// Noise that is the same for every block.
BlockNoise constant_noise(int r, int g, int b);
// Reproducible noise from a seed.
BlockNoise seeded_noise(uint32_t seed);

}  // namespace cellarnix::test
