#include "tests/sandbox/WorldModel.h"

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
    if (m == Materials::SAND) return 100;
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

// The new block in gravity-down form: a b over c d.
void rule(int& a, int& b, int& c, int& d, const std::array<int, 3>& bytes) {
    const int slide = bytes[0] / 2;
    auto has = [&](int m) { return a == m || b == m || c == m || d == m; };
    const Present near{has(Materials::FIRE), has(Materials::WATER), has(Materials::PLANT),
                       has(Materials::SMOLDER), has(Materials::AIR)};
    const int r = bytes[1] * 256 + bytes[2];
    const int na = react(a, r, Materials::AIR, near);
    const int nb = react(b, (r + 16411) % 65536, Materials::AIR, near);
    const int nc = react(c, (r + 32822) % 65536, a, near);
    const int nd = react(d, (r + 49233) % 65536, b, near);
    a = na;
    b = nb;
    c = nc;
    d = nd;

    if (sinks(a, c) && bytes[1] < fall_chance(a, c)) std::swap(a, c);
    if (sinks(b, d) && bytes[2] < fall_chance(b, d)) std::swap(b, d);
    if (sinks(a, d) && !sinks(a, c) && slide * 2 < slide_chance(a)) {
        std::swap(a, d);
    } else if (sinks(b, c) && !sinks(b, d) && slide * 2 < slide_chance(b)) {
        std::swap(b, c);
    }
    if (sinks(c, d) || sinks(d, c)) {
        const int heavy = density(c) > density(d) ? c : d;
        if ((bytes[1] + bytes[2]) % 256 < spread_chance(heavy)) std::swap(c, d);
    }
    if (sinks(a, b) || sinks(b, a)) {
        const int heavy = density(a) > density(b) ? a : b;
        const bool rests = heavy == a ? !sinks(a, c) : !sinks(b, d);
        if (rests && (bytes[1] + 3 * bytes[2] + bytes[0]) % 256 < spread_chance(heavy)) {
            std::swap(a, b);
        }
    }
}

}  // namespace

WorldModel::WorldModel(int width, int height, int fill)
    : width(width), height(height), cells(static_cast<size_t>(width * height), fill) {}

WorldModel WorldModel::parse(const std::vector<std::string>& rows) {
    WorldModel world(rows.empty() ? 0 : static_cast<int>(rows[0].size()),
                     static_cast<int>(rows.size()), Materials::AIR);
    for (int y = 0; y < world.height; ++y) {
        if (static_cast<int>(rows[y].size()) != world.width) throw std::invalid_argument("ragged rows");
        for (int x = 0; x < world.width; ++x) {
            const char* found = std::char_traits<char>::find(symbols, 8, rows[y][x]);
            if (!found) throw std::invalid_argument(std::string("unknown cell ") + rows[y][x]);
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
            row += id >= 0 && id < 8 ? symbols[id] : '?';
        }
        out.push_back(row);
    }
    return out;
}

int WorldModel::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Materials::WALL;
    return cells[static_cast<size_t>(y * width + x)];
}

void WorldModel::set(int x, int y, int id) {
    cells[static_cast<size_t>(y * width + x)] = id;
}

void WorldModel::step(int evenframe, int orientation, const BlockNoise& noise) {
    const int shift = evenframe == 1 ? 1 : 0;
    const int o = ((orientation % 4) + 4) % 4;
    WorldModel next = *this;
    for (int by = -shift; by < height; by += 2) {
        for (int bx = -shift; bx < width; bx += 2) {
            // The block as a ring clockwise from the top left, and where each place of the
            // gravity-down block lies in it.
            const std::array<std::pair<int, int>, 4> ring{
                {{bx, by}, {bx + 1, by}, {bx + 1, by + 1}, {bx, by + 1}}};
            const auto bytes = noise(bx, by);
            const bool mirror = bytes[0] % 2 == 1;
            // Canonical places a, b, d, c are ring places 0, 1, 2, 3 turned back by o, then
            // mirrored (a with b, c with d).
            auto place = [&](int canonical) {
                const int j = mirror ? canonical ^ 1 : canonical;
                return ring[static_cast<size_t>((j - o + 4) % 4)];
            };
            int a = at(place(0).first, place(0).second);
            int b = at(place(1).first, place(1).second);
            int d = at(place(2).first, place(2).second);
            int c = at(place(3).first, place(3).second);
            rule(a, b, c, d, bytes);
            const std::array<int, 4> result{a, b, d, c};
            for (int k = 0; k < 4; ++k) {
                const auto [x, y] = place(k);
                if (x >= 0 && y >= 0 && x < width && y < height) next.set(x, y, result[k]);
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
            for (int x = 0; x < out.width; ++x) next.set(y, out.width - 1 - x, out.at(x, y));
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
