/*
 * Exercises the kiln::Draw helpers against the renderer the VisualHarness installs. Each helper
 * takes an options record, writes defaults back into it (id, batcher, primitive type, quad size),
 * builds the geometry and adds it to a batcher. The tests then read both the record and the
 * geometry's vertices. They cover outlines against solids, empty or invalid input, the per-shape
 * vertex ceiling and texture mapping. Failures are checked through the exact DebugError text and
 * through the batcher staying unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>
#include <memory>
#include <string>

#include "engine/Draw.h"
#include "engine/Kiln.h"
#include "utilities/base/DebugError.h"
#include "render/Batcher.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/Texture.h"
#include "render/Vector.h"
#include "render/common/GeometryUtils.h"
#include "render/common/Utils.h"
#include "render/geometry/RoundShape.h"
#include "render/geometry/TextGeometry.h"
#include "render/Services.h"
#include "tests/engine/VisualHarness.h"
#include "tests/render/geometry/ShapeTables.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::positions;
using cellarnix::test::same_points;
using cellarnix::test::thrown_text;
using cellarnix::test::uvs;
using kiln::Kiln;
using pigment::Color;
using pigment::ColorPtr;
using pigment::Rectangle;
using pigment::Texture;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::GeometryPtr;

// The primitive-type values that the tests compare with both the options record and
// `get_primitive_type()`.
constexpr int32_t lines = 1;
constexpr int32_t triangle_fan = 6;

class DrawTest : public cellarnix::test::VisualHarness {
protected:
    // Built with a null argument; every result checked below is reached through the harness's
    // renderer and batchers.
    kiln::Draw draw{nullptr};
};

TEST_F(DrawTest, EachShapeWritesItsIdAndTheDefaultBatcherAndLandsThere) {
    struct Case {
        std::string id;
        // `make` runs one helper and reports, through its out-parameters, the id and batcher that
        // the helper left in the caller's record.
        std::function<GeometryPtr(std::optional<std::string>&, pigment::BatcherPtr&)> make;
    };
    // Reads `id` and `batcher` back from the record after the call, so the test sees what the
    // helper wrote into the caller's own options.
    auto with = [](auto& options, auto& id, auto& batcher, auto make) {
        GeometryPtr g = make(options);
        id = options.geometry.id;
        batcher = options.geometry.batcher;
        return g;
    };
    kiln::Draw& d = draw;
    // Most cases use default options; a line needs both ends, a poly needs points and a texture
    // draw needs a texture, because the line and texture helpers otherwise fail (see the tests
    // below).
    const Case cases[] = {
        {"line.geometry",
         [&](auto& id, auto& b) {
             pigment::geometry::LineGeometryOptions o{.p0 = Vector::create(), .p1 = Vector::create(1)};
             return with(o, id, b, [&](auto& r) { return d.line(r); });
         }},
        {"rectangle.geometry",
         [&](auto& id, auto& b) {
             pigment::geometry::RectangleGeometryOptions o;
             return with(o, id, b, [&](auto& r) { return d.rectangle(r); });
         }},
        {"quad.geometry",
         [&](auto& id, auto& b) {
             pigment::geometry::QuadGeometryOptions o;
             return with(o, id, b, [&](auto& r) { return d.box(r); });
         }},
        {"ring.geometry",
         [&](auto& id, auto& b) {
             pigment::geometry::CircleGeometryOptions o;
             return with(o, id, b, [&](auto& r) { return d.ring(r); });
         }},
        {"circle.geometry",
         [&](auto& id, auto& b) {
             pigment::geometry::CircleGeometryOptions o;
             return with(o, id, b, [&](auto& r) { return d.circle(r); });
         }},
        {"arc.geometry",
         [&](auto& id, auto& b) {
             pigment::geometry::CircleGeometryOptions o;
             return with(o, id, b, [&](auto& r) { return d.arc(r); });
         }},
        {"ngon.geometry",
         [&](auto& id, auto& b) {
             kiln::NgonOptions o;
             return with(o, id, b, [&](auto& r) { return d.ngon(r); });
         }},
        {"poly.geometry",
         [&](auto& id, auto& b) {
             kiln::PolyOptions o{.points = {Vector::create(), Vector::create(1)}};
             return with(o, id, b, [&](auto& r) { return d.poly(r); });
         }},
        {"texture.geometry",
         [&](auto& id, auto& b) {
             // The texture helper nests its geometry options inside `quad`, so the id and batcher
             // are read from `o.quad.geometry` rather than through `with`.
             kiln::TextureDrawOptions o{
                 .quad = {.geometry = {.texture = Texture::create({.id = "t", .width = 4, .height = 4})}}};
             GeometryPtr g = d.texture(o);
             id = o.quad.geometry.id;
             b = o.quad.geometry.batcher;
             return g;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Starts empty, so the equality below proves that the helper itself wrote the id.
        std::optional<std::string> id;
        pigment::BatcherPtr written;
        GeometryPtr g = c.make(id, written);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(g->id, c.id);
        EXPECT_EQ(written, renderer->batcher);
        // Writing the batcher is not enough; the geometry must also have joined the renderer's
        // default batcher.
        EXPECT_TRUE(holds(renderer->batcher, g));
    }
}

TEST_F(DrawTest, ARecordThatNamesItsOwnBatcherAndIdKeepsThem) {
    auto own = batcher("own");
    // A record that already names an id and a batcher, so the helper must not replace either with
    // its defaults.
    pigment::geometry::QuadGeometryOptions options{.geometry = {.id = "mine", .batcher = own}};
    auto quad = draw.box(options);
    EXPECT_EQ(options.geometry.batcher, own);
    EXPECT_EQ(quad->id, "mine");
    EXPECT_TRUE(holds(own, quad));
    // The geometry goes only to the named batcher, never to the default one as well.
    EXPECT_FALSE(holds(renderer->batcher, quad));

    // Reused, the record hands on the first call's id and batcher.
    auto again = draw.box(options);
    EXPECT_EQ(again->id, "mine");
    EXPECT_TRUE(holds(own, again));
}

TEST_F(DrawTest, ALineWithoutAnEndFailsAndWritesNothing) {
    struct Case {
        const char* what;
        VectorPtr p0, p1;
        const char* missing;
    };
    // With both ends missing the message names p0, so p0 is checked before p1.
    const Case cases[] = {{"no p0", nullptr, Vector::create(), "p0"},
                          {"no p1", Vector::create(), nullptr, "p1"},
                          {"neither", nullptr, nullptr, "p0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pigment::geometry::LineGeometryOptions options{.p0 = c.p0, .p1 = c.p1};
        EXPECT_EQ(thrown_text<kiln::DebugError>([&] { draw.line(options); }),
                  std::string("null_assertion(options.") + c.missing +
                      " was null ( draw.line requires p0:Vector, and p1:Vector ))");
        // The assertion comes before any write, so the record keeps no id or batcher from the
        // failed call.
        EXPECT_FALSE(options.geometry.id);
        EXPECT_FALSE(options.geometry.batcher);
    }
    // Nothing from the three failed calls reached the default batcher.
    EXPECT_EQ(renderer->batcher->geometry->size(), 0);
}

TEST_F(DrawTest, AnOutlinedNgonIsClosedSegmentsFromHalfAStepPastItsAngle) {
    // Default ngon: 3 sides of radius 64 at the origin. The step is 120 degrees and half a step is
    // 60, so the rim points sit at 60, 180 and 300 degrees.
    const double s60 = 64 * std::sin(M_PI / 3), c60 = 64 * std::cos(M_PI / 3);
    kiln::NgonOptions options;
    auto g = draw.ngon(options);
    EXPECT_EQ(options.geometry.primitive_type, lines);
    EXPECT_EQ(g->get_primitive_type(), lines);
    // Rim points at 60, 180 and 300 degrees from +y towards +x.
    const cellarnix::test::Point p0{s60, c60}, p1{0, -64}, p2{-s60, c60};
    // An outline stores each side as its own two-vertex segment: 3 sides give 6 vertices.
    EXPECT_TRUE(same_points(positions(*g), {p0, p1, p1, p2, p2, p0}));
    // The segments share their end points, and every vertex the geometry's colour.
    EXPECT_EQ(g->vertices[1]->pos, g->vertices[2]->pos);
    EXPECT_EQ(g->vertices[5]->pos, g->vertices[0]->pos);
    for (const auto& v : g->vertices) EXPECT_EQ(v->color, options.geometry.color);

    // An angle of 90 turns the first point to half a step past +x.
    auto turned = draw.ngon({.sides = 4, .r = 10, .x = 100, .y = 50, .angle = 90});
    // Four sides give a 90-degree step; half a step is 45, so an angle of 90 puts the first point
    // at 135 degrees. x uses sin and y uses cos, so angles are measured from +y towards +x.
    const double a = M_PI / 2 + M_PI / 4;
    EXPECT_NEAR(turned->vertices[0]->pos->x(), 100 + 10 * std::sin(a), 1e-9);
    EXPECT_NEAR(turned->vertices[0]->pos->y(), 50 + 10 * std::cos(a), 1e-9);
    // Outline count is 2 * sides = 8.
    EXPECT_EQ(turned->vertices.size(), 8u);
}

TEST_F(DrawTest, ASolidNgonIsAFanFromTheCentreThatComesBackToItsFirstRimPoint) {
    // The record asks for lines, but `solid` overrides it: the primitive type written back becomes
    // the fan.
    kiln::NgonOptions options{.geometry = {.primitive_type = lines}, .sides = 4, .solid = true};
    auto g = draw.ngon(options);
    EXPECT_EQ(options.geometry.primitive_type, triangle_fan);
    // Half a step of 45 degrees puts each rim point at 64 * sqrt(0.5), about 45.25, on both axes.
    const double d = 64 * std::sqrt(0.5);
    // Solid count is sides + 2: the centre, 4 rim points and the first rim point again to close
    // the fan.
    EXPECT_TRUE(same_points(positions(*g), {{0, 0}, {d, d}, {d, -d}, {-d, -d}, {-d, d}, {d, d}},
                            1e-9));
}

TEST_F(DrawTest, AnNgonWithoutSidesLaysOutNothing) {
    // Zero or negative sides give empty geometry whether outlined or solid.
    for (int32_t sides : {0, -3}) {
        for (bool solid : {false, true}) {
            auto g = draw.ngon({.sides = sides, .solid = solid});
            EXPECT_TRUE(g->vertices.empty()) << sides << (solid ? " solid" : "");
        }
    }
}

// Counts never wrap: a circle far too large for 32 bits of segments, or a side count at the
// 32-bit limit, asks for more vertices than one shape may have, and is refused, naming the
// shape and the count, before anything is built or joins the batcher.
TEST_F(DrawTest, CountsPastTheVertexCeilingAreRefusedNamingTheShape) {
    const auto& utils = *pigment::Services::utils->geometry;
    // The segment count saturates at the 32-bit limits: 1e20 gives INT32_MAX, the same with -1
    // gives INT32_MIN, and a negative radius gives 0.
    EXPECT_EQ(utils.segments_for_smooth_circle(1e20), 2147483647);
    EXPECT_EQ(utils.segments_for_smooth_circle(1e20, -1), -2147483647 - 1);
    EXPECT_EQ(utils.segments_for_smooth_circle(-4), 0);

    constexpr int32_t largest = 2147483647;
    struct Case {
        const char* shape;
        std::function<void()> make;
        int64_t vertices;
    };
    const Case cases[] = {
        // 5 000 000 segments from sqrt(1e12) * 5.
        {"circle", [&] { draw.circle({.r = 1e12}); }, 15000003},
        // sqrt(1e20) * 5 held to the largest count, not wrapped below 0.
        {"circle", [&] { draw.circle({.r = 1e20}); }, 3 * (int64_t{largest} + 1)},
        {"circle", [&] { draw.circle({.r = 10, .end_angle = 1e30, .steps = 10}); },
         3 * (int64_t{largest} + 1)},
        {"ring", [&] { draw.ring({.r = 10, .steps = largest}); }, 2 * int64_t{largest}},
        {"arc", [&] { draw.arc({.r = 10, .steps = 600000}); }, 1200000},
        {"ngon", [&] { draw.ngon({.sides = largest, .solid = true}); }, int64_t{largest} + 2},
        {"ngon", [&] { draw.ngon({.sides = largest}); }, 2 * int64_t{largest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape << " " << c.vertices);
        // The batcher's size before the call; an equal size after it shows the refused shape was
        // never added.
        const size_t held = order(*renderer->batcher).size();
        EXPECT_EQ(thrown_text<kiln::DebugError>(c.make),
                  "assertion(_vertices <= max_shape_vertices ( " + std::string(c.shape) + " `" +
                      c.shape + ".geometry` would have " + std::to_string(c.vertices) +
                      " vertices, more than the 1048576 one shape may have ))");
        EXPECT_EQ(order(*renderer->batcher).size(), held);
    }

    // The ceiling itself passes.
    using pigment::geometry::check_shape_vertices;
    // Exactly `max_shape_vertices` passes and one more throws, so the limit is inclusive.
    check_shape_vertices("ring", "r", pigment::geometry::max_shape_vertices);
    EXPECT_NE(thrown_text<kiln::DebugError>([] {
                  check_shape_vertices("ring", "r", pigment::geometry::max_shape_vertices + 1);
              }),
              "");
}

TEST_F(DrawTest, ASolidPolyIsAFanOfThePointsInOneSharedColour) {
    auto a = Vector::create(0, 0), b = Vector::create(10, 0), c = Vector::create(0, 10);
    // Only points are given: the record is written back as solid and not closed.
    kiln::PolyOptions options{.points = {a, b, c}};
    auto g = draw.poly(options);
    EXPECT_EQ(options.solid, true);
    EXPECT_EQ(options.close, false);
    EXPECT_EQ(g->get_primitive_type(), triangle_fan);
    ASSERT_EQ(g->vertices.size(), 3u);
    // The vertices hold the caller's own Vector objects, compared by pointer, not copies.
    EXPECT_EQ(g->vertices[0]->pos, a);
    EXPECT_EQ(g->vertices[2]->pos, c);
    ASSERT_TRUE(options.geometry.color);
    // Every vertex shares one colour object, the geometry's colour written into the record.
    for (const auto& v : g->vertices) EXPECT_EQ(v->color, options.geometry.color);
}

TEST_F(DrawTest, AnOutlinedPolyJoinsItsPointsAndClosesOnRequest) {
    std::vector<VectorPtr> p;
    std::vector<ColorPtr> colors;
    for (int i = 0; i < 4; ++i) {
        p.push_back(Vector::create(i, i * 10));
        colors.push_back(Color::create(i * 0.25, 0, 0, 1));
    }
    struct Case {
        const char* what;
        bool close;
        std::vector<int> points;
    };
    // Each segment i to i+1 is two vertices; `close` adds the segment from the last point to the
    // first: 4 points give 6 open or 8 closed.
    const Case cases[] = {{"open", false, {0, 1, 1, 2, 2, 3}},
                          {"closed", true, {0, 1, 1, 2, 2, 3, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kiln::PolyOptions options{.solid = false, .close = c.close, .colors = colors, .points = p};
        auto g = draw.poly(options);
        EXPECT_EQ(g->get_primitive_type(), lines);
        ASSERT_EQ(g->vertices.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(g->vertices[i]->pos, p[c.points[i]]) << i;
            // A vertex's colour follows its point's index in `colors`, so shared end points keep
            // one colour.
            EXPECT_EQ(g->vertices[i]->color, colors[c.points[i]]) << i;
        }
    }
}

TEST_F(DrawTest, PolyEdgesOfTooFewPointsOrColours) {
    // Outlines need two points; solids draw what they are given.
    for (size_t n : {0u, 1u}) {
        std::vector<VectorPtr> points(n, Vector::create());
        // An outline of fewer than two points is empty even when asked to close; a solid keeps all
        // n points.
        EXPECT_TRUE(draw.poly({.solid = false, .close = true, .points = points})->vertices.empty());
        EXPECT_EQ(draw.poly({.points = points})->vertices.size(), n);
    }
    // A point past the colour list takes the geometry's colour.
    auto red = Color::create(1, 0, 0, 1);
    // One colour for three points: only index 0 takes it, and the rest fall back to the geometry's
    // colour.
    kiln::PolyOptions options{.colors = std::vector<ColorPtr>{red},
                              .points = {Vector::create(), Vector::create(1), Vector::create(2)}};
    auto g = draw.poly(options);
    EXPECT_EQ(g->vertices[0]->color, red);
    EXPECT_EQ(g->vertices[1]->color, options.geometry.color);
    EXPECT_EQ(g->vertices[2]->color, options.geometry.color);
}

TEST_F(DrawTest, ATextureQuadTakesItsSizeAndMappingFromTheTexture) {
    auto tex = Texture::create({.id = "wide", .width = 100, .height = 50});
    kiln::TextureDrawOptions whole{.quad = {.geometry = {.texture = tex}}};
    auto quad = draw.texture(whole);
    EXPECT_EQ(whole.quad.x, 0);
    EXPECT_EQ(whole.quad.y, 0);
    // With no size given, the record's w and h are filled from the texture, 100 x 50.
    EXPECT_EQ(whole.quad.w, 100);
    EXPECT_EQ(whole.quad.h, 50);
    // Two triangles, (0,0)-(100,0)-(100,50) and (0,50)-(0,0)-(100,50), sharing the diagonal; the
    // whole texture maps to UVs 0..1.
    EXPECT_TRUE(same_points(positions(*quad),
                            {{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}, {100, 50}}));
    EXPECT_TRUE(same_points(uvs(*quad), {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}}));

    auto square = Texture::create({.id = "square", .width = 40, .height = 40});
    kiln::TextureDrawOptions part{
        .quad = {.geometry = {.texture = square, .pos = Vector::create(5, 6)},
                 .uv = Rectangle::create(10, 10, 20, 20)},
        .size = Vector::create(32, 32)};
    auto piece = draw.texture(part);
    // `pos` moves the transform, not the vertices, which stay based at (0,0).
    EXPECT_EQ(piece->transform->get_pos()->x(), 5);
    EXPECT_EQ(piece->transform->get_pos()->y(), 6);
    EXPECT_TRUE(same_points(positions(*piece),
                            {{0, 0}, {32, 0}, {32, 32}, {0, 32}, {0, 0}, {32, 32}}));
    EXPECT_TRUE(same_points(uvs(*piece), {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75},
                                          {0.25, 0.75}, {0.25, 0.25}, {0.75, 0.75}}));
}

TEST_F(DrawTest, ATextureQuadWithoutTextureFailsInItsMappingOnceInTheBatcher) {
    kiln::TextureDrawOptions options;
    // The failure is raised while computing UVs, after the quad has already been added to the
    // batcher (size 1). The size fill is skipped, so w stays 0.
    EXPECT_EQ(thrown_text<kiln::DebugError>([&] { draw.texture(options); }),
              "null_assertion(texture was null ( QuadGeometry; Calling UV on a geometry with null "
              "texture. ))");
    EXPECT_EQ(options.quad.w, 0);
    EXPECT_EQ(renderer->batcher->geometry->size(), 1);
}

TEST_F(DrawTest, TextOnlyGainsTheDefaultBatcher) {
    auto options = std::make_shared<pigment::geometry::TextGeometryOptions>(
        pigment::geometry::TextGeometryOptions{.text = "A"});
    auto text = draw.text(options);
    // Of the record, only the batcher is written; a single "A" lays out 6 vertices, one quad.
    EXPECT_EQ(options->geometry.batcher, renderer->batcher);
    EXPECT_TRUE(holds(renderer->batcher, text));
    EXPECT_EQ(text->vertices.size(), 6u);

    // A null options pointer fails before anything is drawn.
    EXPECT_EQ(thrown_text<kiln::DebugError>([&] { draw.text(nullptr); }),
              "null_assertion(options was null)");
}

}  // namespace
