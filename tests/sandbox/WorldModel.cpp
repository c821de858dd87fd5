#include "tests/sandbox/WorldModel.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include "sandbox/Materials.h"

namespace cellarnix::test {

namespace {

constexpr const char* symbols = "*~.ws#po";

bool movable(int m) {
    return m <= Materials::SAND;
}

int density(int m) {
    if (m == Materials::FIRE) return 1;
    if (m == Materials::STEAM) return 0;
    return m;
}

bool sinks(int heavy, int light) {
    return movable(heavy) && movable(light) && density(heavy) > density(light);
}

int fall_chance(int heavy, int light) {
    if (heavy == Materials::SAND || heavy == Materials::WATER) return 256;
    if (light == Materials::FIRE) return 64;
    if (heavy == Materials::AIR) return 160;
    return 128;
}

int slide_chance(int m) {
    if (m == Materials::SAND) return 256;
    if (m == Materials::WATER) return 224;
    return 128;
}

int spread_chance(int m) {
    if (m == Materials::WATER) return 204;
    if (m == Materials::SAND) return 0;
    return 128;
}

struct Present {
    bool fire, water, plant, smolder, air;
};

int react(int m, int r, int above, const Present& near) {
    switch (m) {
        case Materials::FIRE:
            if (near.water && r < 32768) return Materials::AIR;
            if (r < 2300) return Materials::AIR;
            break;
        case Materials::WATER:
            if (near.fire && r < 32768) return Materials::STEAM;
            if (near.smolder && r < 19661) return Materials::STEAM;
            if (near.plant && r < 1311) return Materials::PLANT;
            break;
        case Materials::PLANT:
            if (near.fire && r < 13107) return Materials::SMOLDER;
            if (near.fire && r < 32768) return Materials::FIRE;
            if (near.smolder && r < 6554) return Materials::SMOLDER;
            break;
        case Materials::SMOLDER:
            if (near.water && r < 19661) return Materials::AIR;
            if (near.air && r < 3277) return Materials::FIRE;
            if (r < 200) return Materials::AIR;
            break;
        case Materials::STEAM:
            if (r < (above == Materials::WALL ? 1311 : 131)) return Materials::WATER;
            break;
        default:
            break;
    }
    return m;
}

// Chance out of 256 per block that one of its surface cells stops flowing, so a pool does not
// slosh for ever.
constexpr int CALM = 1;
// Chance out of 256 that a surface cell turned back by other water stops instead.
constexpr int STOP = 32;

struct Cell {
    int m;
    int f;
    bool moved;
};

// The block and the ring of cells around it, turned so that gravity points down: (u, v) with
// u to the right and v down, the block at 0..1, the ring at -1 and 2.
struct Window {
    std::array<Cell, 16> cells;
    // The material of any cell in the block's turned frame, as the step found it.
    std::function<int(int, int)> far;
    Cell& at(int u, int v) { return cells[static_cast<size_t>((v + 1) * 4 + u + 1)]; }
};

void exchange(Cell& x, Cell& y) {
    std::swap(x, y);
    x.moved = y.moved = true;
}

// Water in one of two cells side by side moving into the other, lighter one: at once where
// water lies on it (the weight above pushes it into any gap), else only the way it flows, and
// still water only where the surface is not level.
void flow(Cell& left, Cell& right, bool pressed_left, bool pressed_right, bool slope_left,
          bool slope_right) {
    int s;
    Cell* mover;
    bool deep;
    bool slope;
    if (left.m == Materials::WATER && sinks(Materials::WATER, right.m)) {
        s = 1;
        mover = &left;
        deep = pressed_left;
        slope = slope_left;
    } else if (right.m == Materials::WATER && sinks(Materials::WATER, left.m)) {
        s = -1;
        mover = &right;
        deep = pressed_right;
        slope = slope_right;
    } else {
        return;
    }
    if (!deep && (mover->f == -s || (mover->f == 0 && !slope))) return;
    mover->f = s;
    exchange(left, right);
}

bool pressed(Window& w, int u, int v) {
    return w.at(u, v - 1).m == Materials::WATER;
}

// Whether the surface falls away from water at (u, v) in direction s: water stands higher right
// behind it, the cell ahead has room below, or, `reach` cells along the row, water stands
// higher behind or the surface lies two lower ahead. A level pool's partial top row has none of
// these, so it lies still; a gentle slope is seen from afar.
bool slopes(Window& w, int u, int v, int s, int reach) {
    const int water = Materials::WATER;
    return (w.at(u - s, v).m == water && w.far(u - s, v - 1) == water) ||
           sinks(water, w.at(u + s, v + 1).m) || w.far(u - reach * s, v - 1) == water ||
           sinks(water, w.far(u + reach * s, v + 1));
}

// The new block in gravity-down form, from the window around it and two draws of noise. Cells
// a falling run has claimed (a, b, c, d) neither react nor move here: the rest of the block
// sees them as walls.
void rule(Window& w, const std::array<int, 3>& bytes, const std::array<int, 3>& more,
          const std::array<bool, 4>& claimed) {
    Cell& a = w.at(0, 0);
    Cell& b = w.at(1, 0);
    Cell& c = w.at(0, 1);
    Cell& d = w.at(1, 1);
    const int slide = bytes[0] / 2;
    auto has = [&](int m) { return a.m == m || b.m == m || c.m == m || d.m == m; };
    const Present near{has(Materials::FIRE), has(Materials::WATER), has(Materials::PLANT),
                       has(Materials::SMOLDER), has(Materials::AIR)};
    const int r = bytes[1] * 256 + bytes[2];
    const int na = react(a.m, r, Materials::AIR, near);
    const int nb = react(b.m, (r + 16411) % 65536, Materials::AIR, near);
    const int nc = react(c.m, (r + 32822) % 65536, a.m, near);
    const int nd = react(d.m, (r + 49233) % 65536, b.m, near);
    const std::array<std::pair<Cell*, int>, 4> news{{{&a, na}, {&b, nb}, {&c, nc}, {&d, nd}}};
    for (size_t k = 0; k < 4; ++k) {
        auto [cell, m] = news[k];
        if (claimed[k]) {
            *cell = Cell{Materials::WALL, 0, false};
            continue;
        }
        if (cell->m != m) *cell = Cell{m, 0, false};
        if (cell->m != Materials::WATER) cell->f = 0;
    }

    // The lower row flows first where the mover rests, and the gap it leaves is not filled from
    // above in the same step, so gaps cross the body of water sideways and deep water flows too.
    if (c.m == Materials::WATER ? !sinks(c.m, w.at(0, 2).m) : !sinks(d.m, w.at(1, 2).m)) {
        // How far along the row still water looks: any distance from 2 to 257, near ones more
        // often, so that no slope stays out of sight.
        const int reach = 2 + more[0] % (2 << ((more[1] >> 2) & 7));
        flow(c, d, pressed(w, 0, 1), pressed(w, 1, 1), slopes(w, 0, 1, 1, reach),
             slopes(w, 1, 1, -1, reach));
    }
    const bool flowed = c.moved;
    if (!flowed && sinks(a.m, c.m) && bytes[1] < fall_chance(a.m, c.m)) exchange(a, c);
    if (!flowed && sinks(b.m, d.m) && bytes[2] < fall_chance(b.m, d.m)) exchange(b, d);
    // Sliding down a diagonal where the cell straight below holds; water only the way it flows.
    if (sinks(a.m, d.m) && !sinks(a.m, c.m) && slide * 2 < slide_chance(a.m) && a.f != -1) {
        if (a.m == Materials::WATER) a.f = 1;
        exchange(a, d);
    } else if (sinks(b.m, c.m) && !sinks(b.m, d.m) && slide * 2 < slide_chance(b.m) && b.f != 1) {
        if (b.m == Materials::WATER) b.f = -1;
        exchange(b, c);
    }
    // Other movers than water spread sideways without memory.
    if ((sinks(c.m, d.m) || sinks(d.m, c.m)) && c.m != Materials::WATER && d.m != Materials::WATER) {
        const int heavy = density(c.m) > density(d.m) ? c.m : d.m;
        if ((bytes[1] + bytes[2]) % 256 < spread_chance(heavy)) exchange(c, d);
    }
    if (a.m == Materials::WATER || b.m == Materials::WATER) {
        if (a.m == Materials::WATER ? !sinks(a.m, c.m) : !sinks(b.m, d.m)) {
            const int reach = 2 + more[0] % (2 << ((more[1] >> 5) & 7));
            flow(a, b, pressed(w, 0, 0), pressed(w, 1, 0), slopes(w, 0, 0, 1, reach),
                 slopes(w, 1, 0, -1, reach));
        }
    } else if (sinks(a.m, b.m) || sinks(b.m, a.m)) {
        const int heavy = density(a.m) > density(b.m) ? a.m : b.m;
        const bool rests = heavy == a.m ? !sinks(a.m, c.m) : !sinks(b.m, d.m);
        if (rests && (bytes[1] + 3 * bytes[2] + bytes[0]) % 256 < spread_chance(heavy)) {
            exchange(a, b);
        }
    }

    // Water that could not go on turns: back from what does not move, or towards a lighter cell
    // behind it from water not flowing its way (on the surface it may stop there instead); a
    // surface cell also stops, seldom, anyway.
    const std::array<std::pair<int, int>, 4> places{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    for (size_t k = 0; k < 4; ++k) {
        auto [u, v] = places[k];
        Cell& cell = w.at(u, v);
        if (cell.m != Materials::WATER || cell.f == 0) continue;
        const bool surface = w.at(u, v - 1).m != Materials::WATER;
        if (!cell.moved) {
            const Cell& ahead = w.at(u + cell.f, v);
            const Cell& behind = w.at(u - cell.f, v);
            if (!sinks(Materials::WATER, ahead.m) &&
                (!movable(ahead.m) || (ahead.f != cell.f && sinks(Materials::WATER, behind.m)))) {
                const bool stops = surface && movable(ahead.m) &&
                                   (more[2] + 64 * static_cast<int>(k)) % 256 < STOP;
                cell.f = stops ? 0 : -cell.f;
            }
        }
        if (surface && more[0] < CALM && static_cast<size_t>(more[1] % 4) == k) cell.f = 0;
    }
}

// A run of sand or water over air falls whole, a cell a step: the run's lowest RUN cells
// move down one and the air under them takes the place of the highest. Runs are found by
// reading along the column, so they cross block seams; every cell of a column sees the same
// run, and the run moves as one cyclic shift, so nothing is made or lost. Longer runs fall as
// pieces of RUN cells with one cell of air between them; water in pieces of WATER_RUN, as every
// cell of a body of water reads down its column and the reads cost.
constexpr int RUN = 8;
constexpr int WATER_RUN = 5;

int run_length(int m) {
    return m == Materials::WATER ? WATER_RUN : RUN;
}

bool runs(int m) {
    return m == Materials::SAND || m == Materials::WATER;
}

// Water falls whole only into open air: air with water beside it is a gap in a body of water,
// which the block rules fill from the side (so gaps keep crossing a pool and it keeps levelling).
bool falls_into(int m, bool water_beside) {
    return m != Materials::WATER || !water_beside;
}

// A column of cells at v = -1 .. RUN + 1 (v = 0 at index 1), each with whether water lies
// beside it.
struct Column {
    std::array<Cell, RUN + 3> cells;
    std::array<bool, RUN + 3> water_beside;
};

// For the cell at v of a column whether a falling run claims it, and what it holds after the
// step if so.
std::optional<Cell> fallen(const Column& column, int v) {
    auto at = [&](int k) -> const Cell& { return column.cells[static_cast<size_t>(k + 1)]; };
    auto into = [&](int m, int k) { return falls_into(m, column.water_beside[static_cast<size_t>(k + 1)]); };
    const Cell& cell = at(v);
    if (cell.m == Materials::AIR) {
        if (runs(at(v - 1).m) && into(at(v - 1).m, v)) return at(v - 1);
        return std::nullopt;
    }
    if (!runs(cell.m)) return std::nullopt;
    for (int t = 1; t <= run_length(cell.m); ++t) {
        const Cell& below = at(v + t);
        if (below.m == cell.m) continue;
        if (below.m != Materials::AIR || !into(cell.m, v + t)) return std::nullopt;
        // The cell above follows if it is of the run and near enough to the air to move too.
        if (t < run_length(cell.m) && at(v - 1).m == cell.m) return at(v - 1);
        return below;
    }
    return std::nullopt;
}

// Resting sand with sand on it moves into the cell beside it that a falling run has just left
// (the run's highest cell, now air), so the face of a steep pile peels off into the fall instead
// of shedding one grain at a time; a slope's surface, with nothing on it, stays. The block's
// cells after its rule, the falls of its cells, and what lay on each before the step.
void entrain(Window& w, std::array<std::optional<Cell>, 4>& falls, const std::array<int, 4>& above) {
    for (int v = 0; v <= 1; ++v) {
        for (int u = 0; u <= 1; ++u) {
            auto& still = falls[static_cast<size_t>(v * 2 + u)];
            auto& left = falls[static_cast<size_t>(v * 2 + 1 - u)];
            Cell& cell = w.at(u, v);
            if (still || !left || left->m != Materials::AIR) continue;
            if (cell.m != Materials::SAND || cell.moved || above[static_cast<size_t>(v * 2 + u)] != Materials::SAND) {
                continue;
            }
            std::swap(cell, *left);
            cell.moved = true;
            left->moved = true;
        }
    }
}

}  // namespace

WorldModel::WorldModel(int width, int height, int fill)
    : width(width),
      height(height),
      cells(static_cast<size_t>(width * height), fill),
      flows(static_cast<size_t>(width * height), 0) {}

WorldModel WorldModel::parse(const std::vector<std::string>& rows) {
    WorldModel world(rows.empty() ? 0 : static_cast<int>(rows[0].size()),
                     static_cast<int>(rows.size()), Materials::AIR);
    for (int y = 0; y < world.height; ++y) {
        if (static_cast<int>(rows[y].size()) != world.width) throw std::invalid_argument("ragged rows");
        for (int x = 0; x < world.width; ++x) {
            const char symbol = rows[y][x];
            if (symbol == '>' || symbol == '<') {
                world.set(x, y, Materials::WATER, symbol == '>' ? 1 : -1);
                continue;
            }
            const char* found = std::char_traits<char>::find(symbols, 8, symbol);
            if (!found) throw std::invalid_argument(std::string("unknown cell ") + symbol);
            world.set(x, y, static_cast<int>(found - symbols));
        }
    }
    return world;
}

std::vector<std::string> WorldModel::rows() const {
    std::vector<std::string> out;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const int id = at(x, y);
            const int flow = flow_at(x, y);
            if (id == Materials::WATER && flow != 0) {
                row += flow > 0 ? '>' : '<';
            } else {
                row += id >= 0 && id < 8 ? symbols[id] : '?';
            }
        }
        out.push_back(row);
    }
    return out;
}

int WorldModel::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Materials::WALL;
    return cells[static_cast<size_t>(y * width + x)];
}

void WorldModel::set(int x, int y, int id, int flow) {
    cells[static_cast<size_t>(y * width + x)] = id;
    flows[static_cast<size_t>(y * width + x)] = id == Materials::WATER ? flow : 0;
}

int WorldModel::flow_at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return flows[static_cast<size_t>(y * width + x)];
}

void WorldModel::step(int evenframe, int orientation, const BlockNoise& noise) {
    const int shift = evenframe == 1 ? 1 : 0;
    const int o = ((orientation % 4) + 4) % 4;
    WorldModel next = *this;
    for (int by = -shift; by < height; by += 2) {
        for (int bx = -shift; bx < width; bx += 2) {
            const auto bytes = noise(bx, by);
            const auto more = noise(bx + 1, by);
            const bool mirror = bytes[0] % 2 == 1;
            const int sense = mirror ? -1 : 1;
            // The grid cell of the window's (u, v): in doubled units from the block's centre,
            // mirrored, then turned by the orientation.
            auto place = [&](int u, int v) {
                const int U = (2 * u - 1) * sense;
                const int V = 2 * v - 1;
                const int X = o == 0 ? U : o == 1 ? V : o == 2 ? -U : -V;
                const int Y = o == 0 ? V : o == 1 ? -U : o == 2 ? -V : U;
                return std::pair{bx + (X + 1) / 2, by + (Y + 1) / 2};
            };
            Window window;
            for (int v = -1; v <= 2; ++v) {
                for (int u = -1; u <= 2; ++u) {
                    const auto [x, y] = place(u, v);
                    window.at(u, v) = Cell{at(x, y), flow_at(x, y) * sense, false};
                }
            }
            window.far = [&](int u, int v) {
                const auto [x, y] = place(u, v);
                return at(x, y);
            };
            std::array<std::optional<Cell>, 4> falls;
            for (int u = 0; u <= 1; ++u) {
                Column column;
                for (int v = -1; v <= RUN + 1; ++v) {
                    const auto [x, y] = place(u, v);
                    const auto [lx, ly] = place(u - 1, v);
                    const auto [rx, ry] = place(u + 1, v);
                    const auto k = static_cast<size_t>(v + 1);
                    column.cells[k] = Cell{at(x, y), flow_at(x, y) * sense, false};
                    column.water_beside[k] = at(lx, ly) == Materials::WATER || at(rx, ry) == Materials::WATER;
                }
                for (int v = 0; v <= 1; ++v) falls[static_cast<size_t>(v * 2 + u)] = fallen(column, v);
            }
            const std::array<int, 4> above{window.at(0, -1).m, window.at(1, -1).m, window.at(0, 0).m,
                                           window.at(1, 0).m};
            // A block of four water cells can move none of them, so it sees cells a run claims
            // as they are.
            const bool water_only = window.at(0, 0).m == Materials::WATER && window.at(1, 0).m == Materials::WATER &&
                                    window.at(0, 1).m == Materials::WATER && window.at(1, 1).m == Materials::WATER;
            std::array<bool, 4> claimed{};
            for (size_t k = 0; k < 4; ++k) claimed[k] = !water_only && falls[k].has_value();
            rule(window, bytes, more, claimed);
            entrain(window, falls, above);
            for (int v = 0; v <= 1; ++v) {
                for (int u = 0; u <= 1; ++u) {
                    const auto [x, y] = place(u, v);
                    const auto& fall = falls[static_cast<size_t>(v * 2 + u)];
                    const Cell& cell = fall ? *fall : window.at(u, v);
                    if (x >= 0 && y >= 0 && x < width && y < height) next.set(x, y, cell.m, cell.f * sense);
                }
            }
        }
    }
    *this = std::move(next);
}

WorldModel WorldModel::turned(int quarters) const {
    WorldModel out = *this;
    for (int q = 0; q < ((quarters % 4) + 4) % 4; ++q) {
        WorldModel next(out.height, out.width, Materials::AIR);
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                next.set(y, out.width - 1 - x, out.at(x, y), out.flow_at(x, y));
            }
        }
        out = std::move(next);
    }
    return out;
}

std::map<int, int> WorldModel::counts() const {
    std::map<int, int> out;
    for (int id : cells) ++out[id];
    return out;
}

BlockNoise constant_noise(int r, int g, int b) {
    return [=](int, int) { return std::array<int, 3>{r, g, b}; };
}

BlockNoise seeded_noise(uint32_t seed) {
    return [seed](int x, int y) {
        uint32_t h = seed * 0x9E3779B9u ^ static_cast<uint32_t>(x + 7) * 0x85EBCA6Bu ^
                     static_cast<uint32_t>(y + 13) * 0xC2B2AE35u;
        h ^= h >> 15;
        h *= 0x2C1B3C6Du;
        h ^= h >> 12;
        h *= 0x297A4D2Bu;
        h ^= h >> 15;
        return std::array<int, 3>{static_cast<int>(h & 255), static_cast<int>((h >> 8) & 255),
                                  static_cast<int>((h >> 16) & 255)};
    };
}

}  // namespace cellarnix::test
