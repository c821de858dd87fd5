#include <gtest/gtest.h>

#include <memory>

#include "engine/Draw.h"
#include "engine/Kiln.h"
#include "render/Color.h"
#include "render/Vector.h"
#include "tests/engine/DrawFixture.h"

namespace {

using cellarnix::test::clear_grey;
using cellarnix::test::red;
using pigment::Color;
using pigment::Vector;

using DrawPixels = cellarnix::test::EngineDrawTest;

// Two fans side by side, a square of half-side 12 / sqrt(2) and a rectangle: each is drawn on its own, so nothing joins them across the gap.
TEST_P(DrawPixels, SolidPolygonsAreFansOfTheirOwn) {
    kiln::Draw helpers(nullptr);
    helpers.ngon({.geometry = {.color = Color::create(1, 0, 0, 1)},
               .sides = 4, .r = 12, .x = 14, .y = 32, .solid = true});
    helpers.poly({.geometry = {.color = Color::create(1, 0, 0, 1)},
               .points = {Vector::create(40, 20), Vector::create(60, 20), Vector::create(60, 44),
                          Vector::create(40, 44)}});
    draw();

    expect_probes({
        {"square, middle", 14, 32, red},      {"square, near a corner", 7, 25, red},
        {"square, beyond", 14, 48, clear_grey}, {"between them", 32, 32, clear_grey},
        {"poly, middle", 50, 32, red},        {"poly, corner", 41, 43, red},
    });
}

CELLARNIX_GL_PROFILES(DrawPixels);

}  // namespace
