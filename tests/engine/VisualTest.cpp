/*
 * Exercises kiln::Visual on the VisualHarness, without a GL context: the quad it makes by default,
 * where its size comes from, the no-geometry and no-batcher flags, a given or replaced geometry,
 * rotation in degrees, radians or a quaternion, colour, destroy and reparenting. CountingVisual
 * lets the tests see whether the visual built its own geometry. Results are read from the visual's
 * fields, its geometry's vertices and the harness's default batcher.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Visual.h"
#include "utilities/base/DebugError.h"
#include "render/Batcher.h"
#include "render/Color.h"
#include "render/Quaternion.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/QuadGeometry.h"
#include "tests/engine/VisualHarness.h"
#include "tests/render/geometry/ShapeTables.h"
#include "tests/render/geometry/StateResources.h"
#include "tests/support/Thrown.h"

namespace {

using cellarnix::test::positions;
using cellarnix::test::same_points;
using cellarnix::test::state_shader;
using kiln::Visual;
using kiln::VisualOptions;
using pigment::Color;
using pigment::Vector;
using pigment::geometry::Geometry;
using pigment::geometry::QuadGeometry;

// Counts the geometry the visual made itself.
class CountingVisual : public Visual {
public:
    // Construction runs in two steps, so `construct` runs once the object is already a
    // CountingVisual and the `on_geometry_created` override is the one called; called from
    // Visual's own constructor, it would not reach the override.
    static std::shared_ptr<CountingVisual> make(VisualOptions& options) {
        std::shared_ptr<CountingVisual> visual(new CountingVisual());
        visual->construct(options);
        return visual;
    }
    void on_geometry_created() override { ++created; }
    int created = 0;
};

class VisualTest : public cellarnix::test::VisualHarness {};

TEST_F(VisualTest, AnEmptyRecordMakesAWhite64SquareQuadInTheDefaultBatcher) {
    // `make` takes a non-const reference, so a fresh empty options record is made on the heap; it
    // lives until the end of the full expression.
    auto visual = CountingVisual::make(*std::make_unique<VisualOptions>());
    ASSERT_TRUE(visual->geometry);
    EXPECT_EQ(visual->created, 1);
    EXPECT_EQ(visual->size->x(), 64);
    EXPECT_EQ(visual->size->y(), 64);
    EXPECT_EQ(visual->depth, 0);
    EXPECT_TRUE(visual->visible);
    ASSERT_TRUE(visual->color);
    EXPECT_EQ(visual->color->toString(), Color::create()->toString());
    // Ids are chained: the entity's name, then ".visual" for the geometry and ".visual.transform"
    // for its transform.
    EXPECT_EQ(visual->get_name(), "entity." + visual->get_id());
    EXPECT_EQ(visual->geometry->id, visual->get_name() + ".visual");
    EXPECT_EQ(visual->geometry->transform->id, visual->get_name() + ".visual.transform");
    EXPECT_EQ(visual->geometry->transform->get_parent(), visual->get_transform());
    EXPECT_EQ(visual->geometry->color, visual->color);
    // Two triangles of three vertices each cover the 64 x 64 square from the origin.
    EXPECT_TRUE(same_points(positions(*visual->geometry),
                            {{0, 0}, {64, 0}, {64, 64}, {0, 64}, {0, 0}, {64, 64}}));
    EXPECT_TRUE(in_default_batcher(visual->geometry));
}

TEST_F(VisualTest, TheSizeComesFromTheOptionsThenTheTextureThenTheDefault) {
    auto tex = sized("wide", 256, 128);
    struct Case {
        const char* what;
        VisualOptions options;
        double w, h;
    };
    Case cases[] = {
        {"texture", {.texture = tex}, 256, 128},
        {"texture and size", {.texture = tex, .size = Vector::create(10, 20)}, 10, 20},
        {"neither", {}, 64, 64},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto visual = Visual::create(c.options);
        EXPECT_EQ(visual->size->x(), c.w);
        EXPECT_EQ(visual->size->y(), c.h);
        // Vertex 2 is the quad's far corner (w, h), as the point list of the previous test shows.
        EXPECT_EQ(visual->geometry->vertices[2]->pos->x(), c.w);
        EXPECT_EQ(visual->geometry->vertices[2]->pos->y(), c.h);
    }
    auto given = Vector::create(3, 4);
    // The given size vector is kept as the same object, so later writes to it reach the visual.
    EXPECT_EQ(Visual::create({.size = given})->size, given);
}

TEST_F(VisualTest, NoBatcherAddAndNoGeometryCountEveryValueButFalse) {
    auto own = batcher("own");
    struct Case {
        const char* what;
        loom::types::Json value;
        bool added;
    };
    // Any Json value but false counts as set, zero included; only false lets the geometry join the
    // batcher.
    const Case cases[] = {{"true", true, false}, {"zero", 0, false}, {"false", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto visual = Visual::create({.no_batcher_add = c.value, .batcher = own});
        ASSERT_TRUE(visual->geometry);
        EXPECT_EQ(visual->geometry->added, c.added);
        // With its own batcher given, the geometry never lands in the default batcher, whichever
        // value the flag has.
        EXPECT_FALSE(in_default_batcher(visual->geometry));
        // The same values on no_geometry: true and zero leave the visual without a quad, and false
        // gives it one.
        EXPECT_EQ(Visual::create({.no_geometry = c.value})->geometry == nullptr, !c.added);
    }
}

TEST_F(VisualTest, WithoutGeometryTheSettersStoreAndTheEntityStillTakesOriginAndRotation) {
    auto origin = Vector::create(5, 6);
    auto visual = Visual::create({.no_geometry = true, .origin = origin, .rotation_z = 90});
    EXPECT_FALSE(visual->geometry);
    EXPECT_EQ(visual->get_origin(), origin);
    EXPECT_TRUE(visual->has_custom_origin);
    // A turn of 90 degrees about z is a quaternion whose z is sin(45 degrees), which is sqrt(0.5),
    // about 0.7071.
    EXPECT_NEAR(visual->get_rotation()->z(), std::sqrt(0.5), 1e-12);

    auto red = Color::create(1, 0, 0, 1);
    EXPECT_EQ(visual->set_color(red), red);
    EXPECT_EQ(visual->set_depth(3), 3);
    // set_visible returns the value it was given, here false.
    EXPECT_FALSE(visual->set_visible(false));
    EXPECT_EQ(visual->color, red);
    EXPECT_EQ(visual->depth, 3);
}

TEST_F(VisualTest, AGivenGeometryTakesTheVisualsStateButKeepsItsTextureAndShader) {
    auto tex = sized("own texture", 8, 8);
    auto own_shader = state_shader("own shader");
    auto given = Geometry::create({.texture = tex, .shader = own_shader});
    auto red = Color::create(1, 0, 0, 1);
    VisualOptions options{.texture = sized("visual texture", 8, 8),
                          .shader = state_shader("visual shader"),
                          .color = red,
                          .depth = 2,
                          .visible = false,
                          .geometry = given};
    auto visual = CountingVisual::make(options);

    EXPECT_EQ(visual->geometry, given);
    // A given geometry is not counted as one the visual created.
    EXPECT_EQ(visual->created, 0);
    EXPECT_EQ(given->id, visual->get_name() + ".visual");
    EXPECT_EQ(given->transform->get_parent(), visual->get_transform());
    EXPECT_EQ(given->color, red);
    EXPECT_EQ(given->get_depth(), 2);
    EXPECT_FALSE(given->visible);
    // The given geometry keeps its own texture and shader, not the ones in the options.
    EXPECT_EQ(given->get_texture(), tex);
    EXPECT_EQ(given->get_shader(), own_shader);
}

TEST_F(VisualTest, SettingTheHeldGeometryKeepsItAndReplacingDropsIt) {
    auto visual = Visual::create({});
    auto first = visual->geometry;
    // Setting the geometry it already holds neither drops it nor takes it out of the batcher.
    visual->set_geometry(first);
    EXPECT_FALSE(first->dropped);
    EXPECT_TRUE(in_default_batcher(first));

    auto second = Geometry::create({});
    // Replacing the geometry drops the old one and puts the new one under the visual's transform.
    visual->set_geometry(second);
    EXPECT_TRUE(first->dropped);
    EXPECT_FALSE(in_default_batcher(first));
    EXPECT_EQ(second->transform->get_parent(), visual->get_transform());
}

TEST_F(VisualTest, RotationZUsesTheEnginesDegreeFactors) {
    auto visual = Visual::create({});
    EXPECT_EQ(visual->set_rotation_z(90), 90);
    // Compared exactly, so 90 times the degree factor must give this very double.
    EXPECT_EQ(visual->radians, 1.570796326794895);
    EXPECT_EQ(visual->get_rotation_z(), 90);
    // Read back from the rotation the entity was given.
    EXPECT_NEAR(visual->rotation_euler->z(), 1.570796326794895, 1e-15);

    // Turned by other means, the euler and quaternion copies follow; rotation_z does not.
    auto q = pigment::Quaternion::create();
    q->setFromEuler(*Vector::create(0, 0, 0.5));
    visual->set_rotation(q);
    // rotation_z is the last angle stored in degrees, and a quaternion set directly leaves it at
    // 90.
    EXPECT_EQ(visual->get_rotation_z(), 90);
    EXPECT_NEAR(visual->rotation_euler->z(), 0.5, 1e-12);
    EXPECT_NEAR(visual->rotation_quat->z(), q->z(), 1e-15);
    EXPECT_NEAR(visual->rotation_quat->w(), q->w(), 1e-15);
}

// After a rotation that is no number, set in degrees, in radians or as the entity's rotation,
// an ordinary angle turns the visual as it turns one that was never given the bad rotation.
TEST_F(VisualTest, AnOrdinaryAngleAfterOneThatIsNoNumberTurnsAsUsual) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto fresh = Visual::create({});
    fresh->set_rotation_z(30);
    // The reference is a visual that never saw a bad rotation, turned by 30 degrees.
    const auto expected = fresh->get_rotation();
    struct Case {
        const char* how;
        std::function<void(Visual&, double)> spoil;
    };
    const Case cases[] = {
        {"degrees", [](Visual& v, double bad) { v.set_rotation_z(bad); }},
        {"radians", [](Visual& v, double bad) { v.set_radians(bad); }},
        {"entity rotation",
         [](Visual& v, double bad) { v.set_rotation(pigment::Quaternion::create(bad, 0, 0, 1)); }},
    };
    for (const Case& c : cases) {
        for (double bad : {nan, inf, -inf}) {
            SCOPED_TRACE(testing::Message() << c.how << " " << bad);
            auto visual = Visual::create({});
            // NaN, +inf and -inf are each tried through degrees, radians and a quaternion before
            // the ordinary 30 degrees.
            c.spoil(*visual, bad);
            visual->set_rotation_z(30);
            const auto rotation = visual->get_rotation();
            EXPECT_NEAR(rotation->x(), expected->x(), 1e-15);
            EXPECT_NEAR(rotation->y(), expected->y(), 1e-15);
            EXPECT_NEAR(rotation->z(), expected->z(), 1e-15);
            EXPECT_NEAR(rotation->w(), expected->w(), 1e-15);
            EXPECT_EQ(visual->get_rotation_z(), fresh->get_rotation_z());
            const auto& world = visual->get_transform()->world_matrix()->elements;
            // Every one of the 16 world-matrix elements has to be finite, so no bad value is left
            // in the transform.
            for (size_t i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(world.get(i))) << i;
        }
    }
}

TEST_F(VisualTest, ColourReachesTheGeometryButNeverAsNothing) {
    auto visual = Visual::create({});
    auto red = Color::create(1, 0, 0, 1);
    visual->set_color(red);
    EXPECT_EQ(visual->geometry->color, red);
    // The colour object reaches the geometry and each of its vertices as the same pointer.
    for (const auto& v : visual->geometry->vertices) EXPECT_EQ(v->color, red);

    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([&] { visual->set_color(nullptr); }),
              "null_assertion(color was null ( a visual with geometry needs a colour ))");
    // A rejected null leaves the old colour on the visual and on its vertices.
    EXPECT_EQ(visual->color, red);
    for (const auto& v : visual->geometry->vertices) EXPECT_EQ(v->color, red);

    visual->destroy();
    EXPECT_FALSE(visual->color);
    auto blue = Color::create(0, 0, 1, 1);
    // After destroy there is no geometry to check, so the setter takes any colour and returns it.
    EXPECT_EQ(visual->set_color(blue), blue);
}

TEST_F(VisualTest, APlainVisualDoesNotResizeItsQuadWithItsSize) {
    auto visual = Visual::create({});
    visual->size->set_x(10);
    // Vertex 2 keeps x = 64: a plain Visual does not rebuild its quad when its size changes.
    EXPECT_EQ(visual->geometry->vertices[2]->pos->x(), 64);
}

TEST_F(VisualTest, DestroyDropsTheGeometryAndLetsGoOfEverything) {
    auto clip = pigment::Rectangle::create(0, 0, 5, 5);
    auto visual = Visual::create({.texture = sized("t", 4, 4), .shader = state_shader("s")});
    visual->set_clip_rect(clip);
    auto quad = visual->geometry;
    auto size = visual->size;
    visual->destroy();

    // The quad is dropped and leaves the default batcher, and every reference the visual held is
    // let go.
    EXPECT_TRUE(quad->dropped);
    EXPECT_FALSE(in_default_batcher(quad));
    EXPECT_FALSE(visual->geometry);
    EXPECT_FALSE(visual->texture);
    EXPECT_FALSE(visual->shader);
    EXPECT_FALSE(visual->size);
    EXPECT_FALSE(visual->clip_rect);
    EXPECT_FALSE(visual->get_transform());
    // The old size vector still calls back; the destroyed visual ignores it.
    size->set_x(10);
    EXPECT_FALSE(visual->size);
}

TEST_F(VisualTest, ReparentingTheEntityKeepsTheGeometryUnderIt) {
    auto parent = Visual::create({.entity = {.pos = Vector::create(100, 50)}, .no_geometry = true});
    auto child = Visual::create({});
    child->set_parent(parent);
    // The geometry stays under the child's own transform after the child gets a new parent.
    EXPECT_EQ(child->geometry->transform->get_parent(), child->get_transform());
    // The quad's first corner is drawn where the parent puts the child.
    std::vector<double> pos, tcoords, colors;
    // The child sits at the origin of its parent, so its first vertex at (0, 0) comes out at the
    // parent's position (100, 50).
    child->geometry->batch_into_arrays(pos, tcoords, colors);
    EXPECT_EQ(pos[0], 100);
    EXPECT_EQ(pos[1], 50);
}

}  // namespace
