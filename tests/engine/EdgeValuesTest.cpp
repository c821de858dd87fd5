/*
 * Drives every public setter of the sprite, text, nine-slice, free shapes, camera and textures
 * through a fixed list of edge values and checks that the engine recovers. Each table row pairs a
 * setter that takes the edge value with a step that puts back the ordinary value or drops what the
 * edge made. The loop applies one, draws a frame, applies the other, and compares a fresh picture
 * byte for byte with the one taken before any row ran. It also requires finite world matrices on
 * six transforms, and no texture left cached under the id the texture rows use.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Draw.h"
#include "engine/Kiln.h"
#include "engine/NineSlice.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "platform/text/Number.h"
#include "render/Color.h"
#include "render/Quaternion.h"
#include "render/Rectangle.h"
#include "render/RenderTexture.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "tests/engine/DrawFixture.h"

namespace {

using pigment::Color;
using pigment::Quaternion;
using pigment::Rectangle;
using pigment::Vector;
using pigment::geometry::GeometryPtr;

using EdgeValues = cellarnix::test::EngineDrawTest;

// Quiet NaN and the infinities reach the setters unchanged; for counts they pass through `count`
// first.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
// The largest int32 value: the biggest count a row can hand over without leaving the type.
constexpr double largest32 = 2147483647;

// A rotation of `radians` about z.
pigment::QuaternionPtr about_z(double radians) {
    // Only the z component of the Euler vector is non-zero, so each edge angle reaches the
    // quaternion through a single axis.
    auto q = Quaternion::create();
    q->setFromEuler(*Vector::create(0, 0, radians));
    return q;
}

// Every public setter of the objects a game draws with, given each edge value in turn: the
// frame drawn with it raises no GL error (and no sanitizer report), and once the ordinary value
// is set again the frame is the ordinary picture and every world matrix is finite. One context
// per profile serves all rows.
TEST_P(EdgeValues, EverySetterTakesEdgeValuesAndRecoversTheOrdinaryPicture) {
    // This one Draw object builds the fixed circle and box and every shape a shape row makes.
    kiln::Draw drawing{nullptr};
    // These are 4 by 4 texels stretched to the 16 by 16 sprite size; the uv rows restore a 0, 0,
    // 4, 4 rectangle matching them.
    auto red = texels("red", {"rrrr", "rrrr", "rrrr", "rrrr"});
    auto sprite = kiln::Sprite::create({.visual = {.entity = {.pos = Vector::create(4, 4)},
                                                   .texture = red,
                                                   .size = Vector::create(16, 16)}});
    auto text = kiln::Text::create({.visual = {.entity = {.pos = Vector::create(24, 2)},
                                               .color = Color::create(0, 1, 0, 1)},
                                    .text = "Hi",
                                    .point_size = 14});
    // With wrapping on, the bounds set next are the ones the "text bounds width" row puts back.
    text->set_bounds_wrap(true);
    text->set_bounds(Rectangle::create(24, 2, 40, 30));
    // This builds a 12 by 12 image whose 4 by 4 cells match the 4-texel slice margins, so corner
    // cells differ from edge cells, which in turn differ from the centre.
    const std::string corner_row = "rrrrggggrrrr";
    std::vector<std::string> rows(4, corner_row);
    rows.insert(rows.end(), 4, "ggggbbbbgggg");
    rows.insert(rows.end(), 4, corner_row);
    auto nine = kiln::NineSlice::create(
        {.visual = {.texture = texels("frame", rows)}, .top = 4, .left = 4, .right = 4, .bottom = 4});
    // The nine-slice is placed at 4, 36 with size 24 by 20, the size the nine-slice width and
    // height rows restore.
    nine->create(Vector::create(4, 36), 24, 20);
    GeometryPtr circle = drawing.circle({.geometry = {.color = Color::create(0, 0, 1, 1)},
                                      .x = 48,
                                      .y = 46,
                                      .r = 10,
                                      .steps = 16});
    GeometryPtr box = drawing.box({.geometry = {.color = Color::create(1, 1, 0, 1)},
                                .x = 40,
                                .y = 24,
                                .w = 8,
                                .h = 8});
    // The origin is cloned before any row runs, because the origin row overwrites it. The restore
    // clones again, so the sprite never holds the kept copy itself.
    const auto origin = sprite->get_origin()->clone();
    // This wraps the renderer's own camera, so the camera rows move the view that every frame is
    // drawn with.
    auto camera = kiln::Camera::create(
        {.name = "default camera", .view = renderer().camera, .no_scene = true});
    // These values are read from the live camera, so the camera rows return to the renderer's
    // defaults rather than to fixed numbers.
    const double zoom = camera->get_zoom();
    const double minimum_zoom = camera->get_minimum_zoom();
    const double center_x = camera->get_center()->x();
    const double center_y = camera->get_center()->y();

    // The picture as bytes, rows from the bottom.
    auto picture = [this] {
        draw();
        // The bytes are four per pixel, the layout the failure message below relies on to turn an
        // offset into a pixel.
        const auto* at = reinterpret_cast<const uint8_t*>(pixels_->data());
        return std::vector<uint8_t>(at, at + pixels_->window().size());
    };
    // This picture is taken before any edge value is set; every row's recovered frame must equal
    // it byte for byte.
    const std::vector<uint8_t> ordinary = picture();

    // What a row may leave made: shapes and textures it made with the edge value.
    std::vector<GeometryPtr> shapes;
    std::vector<pigment::TexturePtr> textures;
    auto shape = [&](const std::function<GeometryPtr()>& make) {
        // A count past the ceiling is refused; whatever is made is dropped by the ordinary step.
        cellarnix::test::thrown_text([&] { shapes.push_back(make()); });
    };
    // Counts are int32 while edges are doubles. A plain cast of NaN, the infinities or 1e30 is
    // undefined in C++, so they go through the saturating conversion instead.
    auto count = [](double v) { return loom::text::to_int32_saturated(v); };
    auto make_texture = [&](double w, bool with_pixels, bool target) {
        const int32_t columns = count(w);
        cellarnix::test::thrown_text([&] {
            pigment::TextureOptions options{.id = "edge", .width = columns, .height = 2};
            // Widths 0 to 64 get one byte more than two rows of four-byte pixels; for example,
            // width 3 gives 3 * 2 * 4 + 1 = 25 bytes. Any other width, such as -1 or largest32,
            // gets a fixed 4 bytes, so no buffer is sized from a huge or negative count.
            if (with_pixels && columns >= 0 && columns <= 64) {
                options.pixels = cellarnix::test::zeros(columns * 2 * 4 + 1);
            } else if (with_pixels) {
                options.pixels = cellarnix::test::zeros(4);
            }
            // The render target is bound and the renderer processes a frame into it. target_ is
            // bound again afterwards, so the next draw goes to the picture the test reads.
            if (target) {
                auto rt = pigment::RenderTexture::create(options);
                textures.push_back(rt);
                renderer().set_target(rt);
                renderer().process();
                renderer().set_target(target_);
            } else {
                textures.push_back(pigment::Texture::create(options));
            }
        });
    };
    auto ordinary_textures = [&] {
        // target_ is bound again first, in case a texture row threw after binding its render
        // target but before restoring target_.
        renderer().set_target(target_);
        // Plain textures are not cached: their GL texture goes with `clear`.
        for (const auto& t : textures) {
            // Registered textures are destroyed with true, which must leave no "edge" entry for
            // the check after each row.
            if (kiln::Kiln::resources->has(t->id)) {
                t->destroy(true);
            } else {
                t->clear();
            }
        }
        textures.clear();
    };
    auto ordinary_shapes = [&] {
        // Each shape made is dropped, so the next frame again holds only the fixed circle and box.
        for (const auto& g : shapes) g->drop();
        shapes.clear();
    };

    // Each Row is one setter under test: `edge` takes the value, and `ordinary` undoes it the same
    // way whichever edge value ran.
    struct Row {
        const char* what;
        std::function<void(double)> edge;
        std::function<void()> ordinary;
    };
    // Each row's comparison runs right after its own ordinary step, so the scoped trace charges a
    // difference to that row and value.
    const std::vector<Row> table = {
        // Sprites, and through them every visual and entity.
        {"sprite x", [&](double v) { sprite->get_pos()->set_x(v); },
         [&] { sprite->get_pos()->set_x(4); }},
        {"sprite y", [&](double v) { sprite->get_pos()->set_y(v); },
         [&] { sprite->get_pos()->set_y(4); }},
        {"sprite width", [&](double v) { sprite->set_size(Vector::create(v, 16)); },
         [&] { sprite->set_size(Vector::create(16, 16)); }},
        {"sprite height", [&](double v) { sprite->set_size(Vector::create(16, v)); },
         [&] { sprite->set_size(Vector::create(16, 16)); }},
        {"sprite degrees", [&](double v) { sprite->set_rotation_z(v); },
         [&] { sprite->set_rotation_z(0); }},
        {"sprite radians", [&](double v) { sprite->set_radians(v); },
         [&] { sprite->set_radians(0); }},
        {"sprite rotation", [&](double v) { sprite->set_rotation(about_z(v)); },
         [&] { sprite->set_rotation_z(0); }},
        {"sprite scale", [&](double v) { sprite->set_scale(Vector::create(v, v, 1)); },
         [&] { sprite->set_scale(Vector::create(1, 1, 1)); }},
        {"sprite origin", [&](double v) { sprite->set_origin(Vector::create(v, v)); },
         [&] { sprite->set_origin(origin->clone()); }},
        {"sprite depth", [&](double v) { sprite->set_depth(v); }, [&] { sprite->set_depth(0); }},
        {"sprite alpha", [&](double v) { sprite->set_color(Color::create(1, 1, 1, v)); },
         [&] { sprite->set_color(Color::create(1, 1, 1, 1)); }},
        {"sprite uv x", [&](double v) { sprite->set_uv(Rectangle::create(v, 0, 4, 4)); },
         [&] { sprite->set_uv(Rectangle::create(0, 0, 4, 4)); }},
        {"sprite uv width", [&](double v) { sprite->set_uv(Rectangle::create(0, 0, v, 4)); },
         [&] { sprite->set_uv(Rectangle::create(0, 0, 4, 4)); }},
        {"sprite clip x", [&](double v) { sprite->set_clip_rect(Rectangle::create(v, 0, 64, 64)); },
         [&] { sprite->set_clip_rect(nullptr); }},
        {"sprite clip width",
         [&](double v) { sprite->set_clip_rect(Rectangle::create(0, 0, v, 64)); },
         [&] { sprite->set_clip_rect(nullptr); }},
        {"sprite clip height",
         [&](double v) { sprite->set_clip_rect(Rectangle::create(0, 0, 64, v)); },
         [&] { sprite->set_clip_rect(nullptr); }},
        // Texts.
        {"text x", [&](double v) { text->get_pos()->set_x(v); }, [&] { text->get_pos()->set_x(24); }},
        {"text point size", [&](double v) { text->set_point_size(v); },
         [&] { text->set_point_size(14); }},
        {"text letter spacing", [&](double v) { text->set_letter_spacing(v); },
         [&] { text->set_letter_spacing(0); }},
        {"text line spacing", [&](double v) { text->set_line_spacing(v); },
         [&] { text->set_line_spacing(0); }},
        {"text bounds width",
         [&](double v) { text->set_bounds(Rectangle::create(24, 2, v, 30)); },
         [&] { text->set_bounds(Rectangle::create(24, 2, 40, 30)); }},
        {"text degrees", [&](double v) { text->set_rotation_z(v); },
         [&] { text->set_rotation_z(0); }},
        // Nine-slices.
        {"nine-slice width", [&](double v) { nine->set_size(Vector::create(v, 20)); },
         [&] { nine->set_size(Vector::create(24, 20)); }},
        {"nine-slice height", [&](double v) { nine->set_size(Vector::create(24, v)); },
         [&] { nine->set_size(Vector::create(24, 20)); }},
        {"nine-slice degrees", [&](double v) { nine->set_rotation_z(v); },
         [&] { nine->set_rotation_z(0); }},
        // Shapes: their counts and radii, and the transforms of free geometry.
        {"circle radius",
         [&](double v) { shape([&] { return drawing.circle({.r = v, .steps = 8}); }); },
         ordinary_shapes},
        {"circle steps",
         [&](double v) { shape([&] { return drawing.circle({.r = 8, .steps = count(v)}); }); },
         ordinary_shapes},
        {"circle smoothness",
         [&](double v) { shape([&] { return drawing.circle({.r = 8, .smooth = v}); }); },
         ordinary_shapes},
        {"circle end angle",
         [&](double v) { shape([&] { return drawing.circle({.r = 8, .end_angle = v, .steps = 8}); }); },
         ordinary_shapes},
        {"ring steps",
         [&](double v) { shape([&] { return drawing.ring({.r = 8, .steps = count(v)}); }); },
         ordinary_shapes},
        {"arc steps", [&](double v) { shape([&] { return drawing.arc({.r = 8, .steps = count(v)}); }); },
         ordinary_shapes},
        {"ngon sides",
         [&](double v) { shape([&] { return drawing.ngon({.sides = count(v), .solid = true}); }); },
         ordinary_shapes},
        {"ngon radius", [&](double v) { shape([&] { return drawing.ngon({.r = v}); }); },
         ordinary_shapes},
        {"transform x", [&](double v) { circle->transform->get_pos()->set_x(v); },
         [&] { circle->transform->get_pos()->set_x(48); }},
        {"transform scale", [&](double v) { box->transform->set_scale(Vector::create(v, v, v)); },
         [&] { box->transform->set_scale(Vector::create(1, 1, 1)); }},
        {"transform rotation", [&](double v) { box->transform->set_rotation(about_z(v)); },
         [&] { box->transform->set_rotation(Quaternion::create()); }},
        {"transform origin", [&](double v) { box->transform->set_origin(Vector::create(v, v)); },
         [&] { box->transform->set_origin(Vector::create(0, 0)); }},
        // Cameras.
        {"camera zoom", [&](double v) { camera->set_zoom(v); }, [&] { camera->set_zoom(zoom); }},
        {"camera minimum zoom", [&](double v) { camera->set_minimum_zoom(v); },
         [&] {
             // The minimum is restored before the zoom is set again, because set_zoom answers with
             // the minimum when asked for less. In the other order, an edge minimum such as 1e30
             // would leave the zoom at 1e30.
             camera->set_minimum_zoom(minimum_zoom);
             camera->set_zoom(zoom);
         }},
        {"camera center", [&](double v) { camera->set_center(Vector::create(v, v)); },
         [&] { camera->set_center(Vector::create(center_x, center_y)); }},
        {"camera x", [&](double v) { camera->get_pos()->set_x(v); },
         [&] { camera->get_pos()->set_x(0); }},
        {"camera rotation", [&](double v) { camera->set_rotation(about_z(v)); },
         [&] { camera->set_rotation(Quaternion::create()); }},
        {"camera scale", [&](double v) { camera->set_scale(Vector::create(v, v, 1)); },
         [&] { camera->set_scale(Vector::create(1, 1, 1)); }},
        {"camera viewport width",
         [&](double v) { camera->set_viewport(Rectangle::create(0, 0, v, size)); },
         [&] { camera->set_viewport(Rectangle::create(0, 0, size, size)); }},
        {"camera viewport x",
         [&](double v) { camera->set_viewport(Rectangle::create(v, v, size, size)); },
         [&] { camera->set_viewport(Rectangle::create(0, 0, size, size)); }},
        // Textures and render targets.
        {"texture width", [&](double v) { make_texture(v, false, false); }, ordinary_textures},
        {"texture width with pixels", [&](double v) { make_texture(v, true, false); },
         ordinary_textures},
        {"render target width", [&](double v) { make_texture(v, false, true); },
         ordinary_textures},
    };

    // All sixteen world-matrix elements must be finite. A NaN or infinity left in a transform
    // fails the row even when the picture matches.
    auto finite = [](const pigment::TransformPtr& transform) {
        const auto& m = transform->world_matrix()->elements;
        for (size_t i = 0; i < 16; ++i) {
            if (!std::isfinite(m.get(i))) return false;
        }
        return true;
    };
    // The edges are 0 and -1 for the degenerate and negative cases, NaN and the infinities for the
    // non-finite ones, and 1e30 and largest32 for the huge ones.
    const double edges[] = {0, -1, nan, inf, -inf, 1e30, largest32};
    for (const Row& row : table) {
        for (double v : edges) {
            SCOPED_TRACE(testing::Message() << row.what << " = " << v);
            row.edge(v);
            // This frame is drawn with the edge value in place; its pixels are not compared, only
            // the frame after the ordinary step.
            draw();
            row.ordinary();
            const std::vector<uint8_t> after = picture();
            EXPECT_TRUE(finite(sprite->get_transform()));
            EXPECT_TRUE(finite(text->get_transform()));
            EXPECT_TRUE(finite(nine->get_transform()));
            EXPECT_TRUE(finite(circle->transform));
            EXPECT_TRUE(finite(box->transform));
            // This is the renderer's camera transform, which the camera rows move through the
            // wrapping kiln camera.
            EXPECT_TRUE(finite(renderer().camera->transform));
            // No texture row may leave its "edge" texture registered once ordinary_textures has
            // run.
            EXPECT_FALSE(kiln::Kiln::resources->has("edge"));
            // The first pixel that differs from the ordinary picture, if any.
            size_t differs = 0;
            while (differs < ordinary.size() && ordinary[differs] == after[differs]) ++differs;
            // On failure, the byte offset becomes a pixel with y counted from the top. For a size
            // of 64, offset 260 is pixel 65, printed as x = 65 % 64 = 1 and y = 64 - 1 - 65 / 64 =
            // 62.
            EXPECT_EQ(differs, ordinary.size())
                << "pixel " << differs / 4 % size << ", " << size - 1 - differs / 4 / size;
        }
    }
}

// This instantiates the test once for each GL profile the fixture supports.
CELLARNIX_GL_PROFILES(EdgeValues);

}  // namespace
