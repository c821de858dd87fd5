#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/sandbox/WorldModel.h"
#include "tests/support/GLContext.h"

namespace pigment {
class RenderTexture;
class Shader;
}  // namespace pigment

namespace cellarnix::test {

// A real engine run under the display with the world's three shaders in the resource cache:
// the compatibility profile preloads them from the game's assets as the game does; the core
// profile builds the same sources, turned into the core dialect, in `ready`. The test's steps
// run in `ready` and then one per engine update; only the test's pushed events move the mouse.
// The run ends after the last one.
class WorldRun {
public:
    explicit WorldRun(GLProfile profile) : profile(profile) {}

    GLProfile profile;
    int window_width = 320;
    int window_height = 240;
    // Which of the three shaders are made; a test of a missing one leaves it out.
    std::vector<std::string> shaders{"virelm", "brush", "virelmpalette"};
    std::function<void()> ready;
    std::vector<std::function<void()>> updates;

    void run();

    // The shader's source turned into the core dialect.
    static std::string core_dialect(std::string source);
    static std::string asset_text(const std::string& path);
};

// The grey byte the world stores for a material, as the shaders write it.
int grey_byte(int id);

// The grey byte the world shader stores for water flowing one way (+1 anticlockwise of gravity,
// -1 clockwise).
int flow_byte(int flow);

// The red byte of every texel of a world target, row 0 first.
std::vector<int> read_greys(pigment::RenderTexture& target);

// The cells of a world target, with the flows of water; a texel that is not one of the written
// greys (or the air that
// clearing writes, byte 64, when `cleared_air` allows it) reads as -1.
WorldModel read_world(pigment::RenderTexture& target, bool cleared_air = false);
void write_world(pigment::RenderTexture& target, const WorldModel& world);

}  // namespace cellarnix::test
