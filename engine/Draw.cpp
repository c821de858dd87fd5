/*
 * Builds drawing geometries from option structs. Every operation but text first fills a missing id
 * and, when a renderer exists, a missing batcher, then hands the options to the geometry's create.
 * ngon and poly work out their vertices here, and texture derives the quad's rectangle and UV area
 * from the texture's size. The defaults are written back into the caller's options, which are
 * taken by non-const reference.
 */
#include "engine/Draw.h"

#include <cmath>
#include <string>

#include "engine/Kiln.h"
#include "utilities/base/DebugError.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/geometry/RoundShape.h"
#include "render/geometry/Vertex.h"

namespace kiln {

using pigment::Color;
using pigment::ColorPtr;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryOptions;
using pigment::geometry::GeometryPtr;
using pigment::geometry::Vertex;

namespace {

constexpr int32_t lines = 1;
constexpr int32_t triangle_fan = 6;
constexpr double pi = 3.141592653589793;

// The steps every operation but `text` starts with.
void common(GeometryOptions& options, const char* id) {
    // Only unset fields are filled; without a renderer the batcher stays null.
    if (!options.id) options.id = id;
    if (!options.batcher && Kiln::renderer) options.batcher = Kiln::renderer->batcher;
}

}  // namespace

pigment::geometry::LineGeometryPtr Draw::line(pigment::geometry::LineGeometryOptions& options) {
    constexpr const char* reason = "draw.line requires p0:Vector, and p1:Vector";
    DebugError::assert_not_null(options.p0, "options.p0", reason);
    DebugError::assert_not_null(options.p1, "options.p1", reason);
    common(options.geometry, "line.geometry");
    return pigment::geometry::LineGeometry::create(options);
}

pigment::geometry::RectangleGeometryPtr Draw::rectangle(
    pigment::geometry::RectangleGeometryOptions& options) {
    common(options.geometry, "rectangle.geometry");
    return pigment::geometry::RectangleGeometry::create(options);
}

pigment::geometry::QuadGeometryPtr Draw::box(pigment::geometry::QuadGeometryOptions& options) {
    common(options.geometry, "quad.geometry");
    return pigment::geometry::QuadGeometry::create(options);
}

pigment::geometry::RingGeometryPtr Draw::ring(pigment::geometry::CircleGeometryOptions& options) {
    common(options.geometry, "ring.geometry");
    return pigment::geometry::RingGeometry::create(options);
}

pigment::geometry::CircleGeometryPtr Draw::circle(
    pigment::geometry::CircleGeometryOptions& options) {
    common(options.geometry, "circle.geometry");
    return pigment::geometry::CircleGeometry::create(options);
}

pigment::geometry::ArcGeometryPtr Draw::arc(pigment::geometry::CircleGeometryOptions& options) {
    common(options.geometry, "arc.geometry");
    return pigment::geometry::ArcGeometry::create(options);
}

GeometryPtr Draw::ngon(NgonOptions& options) {
    common(options.geometry, "ngon.geometry");
    // Unset options give an outline triangle of radius 64 around the origin.
    const int32_t sides = options.sides.value_or(3);
    const double r = options.r.value_or(64.0);
    const double x = options.x.value_or(0.0);
    const double y = options.y.value_or(0.0);
    const double angle = options.angle.value_or(0.0);
    const bool solid = options.solid.value_or(false);
    options.geometry.primitive_type = solid ? triangle_fan : lines;
    // Counted in 64 bits and refused before the geometry joins its batcher: the largest side
    // count would overflow and exhaust memory.
    const int64_t rim = sides < 1 ? 0 : int64_t{sides} + (solid ? 1 : 0);
    pigment::geometry::check_shape_vertices("ngon", *options.geometry.id,
                                            solid ? rim + 1 : 2 * rim);

    GeometryPtr geometry = Geometry::create(options.geometry);
    const ColorPtr color = options.geometry.color;
    // The rim below needs at least one point to come back to.
    if (sides < 1) return geometry;

    const double step = 2 * pi / sides;
    const double half = pi / sides;
    // The angle option is in degrees, and the half step turns the shape by half a side: with angle
    // 0 and four sides the first point lies at 45 degrees and an edge lies flat. x takes the sine
    // and y the cosine.
    const double start = angle * pi / 180 + half;
    if (solid) geometry->add(Vertex::create(Vector::create(x, y), color));

    const auto count = static_cast<int32_t>(rim);
    VectorPtr first;
    for (int32_t i = 0; i < count; ++i) {
        const double a = start + i * step;
        VectorPtr point = Vector::create(x + r * std::sin(a), y + r * std::cos(a), 0);
        geometry->add(Vertex::create(point, color));
        // Each outline point after the first is added twice, closing one segment and opening the
        // next.
        if (!solid && i > 0) geometry->add(Vertex::create(point, color));
        if (!first) first = point;
    }
    // The last segment ends back at the first point.
    if (!solid) geometry->add(Vertex::create(first, color));
    return geometry;
}

GeometryPtr Draw::poly(PolyOptions& options) {
    common(options.geometry, "poly.geometry");
    // These test presence, not value, so a caller's false is kept.
    if (!options.solid) options.solid = true;
    if (!options.close) options.close = false;
    // A default color is set only when there is neither a per-point list nor a color.
    if (!options.colors && !options.geometry.color) options.geometry.color = Color::create();
    // A caller's primitive type wins over the one solid implies.
    if (!options.geometry.primitive_type) {
        options.geometry.primitive_type = *options.solid ? triangle_fan : lines;
    }

    GeometryPtr geometry = Geometry::create(options.geometry);
    const auto& points = options.points;
    auto color_of = [&options](size_t i) {
        // A point without a color of its own, because the list is shorter or its entry is null,
        // takes the geometry's color.
        if (options.colors && i < options.colors->size() && (*options.colors)[i])
            return (*options.colors)[i];
        return options.geometry.color;
    };
    auto add = [&](size_t i) { geometry->add(Vertex::create(points[i], color_of(i))); };

    // Solid: the points go in as given, with nothing added to close the shape.
    if (*options.solid) {
        for (size_t i = 0; i < points.size(); ++i) add(i);
        return geometry;
    }
    // A segment needs two ends.
    if (points.size() < 2) return geometry;
    const size_t n = points.size();
    // For points A, B, C this adds A, B, B, C: two segments. With close, C and A follow, a third
    // segment back to the start.
    for (size_t i = 0; i < n; ++i) {
        add(i);
        if (i + 2 < n) add(i + 1);
    }
    if (*options.close) {
        add(n - 1);
        add(0);
    }
    return geometry;
}

pigment::geometry::QuadGeometryPtr Draw::texture(TextureDrawOptions& options) {
    auto& quad = options.quad;
    common(quad.geometry, "texture.geometry");
    // With no texture the UV area defaults to 64 by 64, and the quad's size to 0 unless
    // options.size gives one.
    int32_t tw = 64;
    int32_t th = 64;
    double size_x = 0;
    double size_y = 0;
    double pos_x = 0;
    double pos_y = 0;
    if (const auto& tex = quad.geometry.texture) {
        tw = tex->width;
        th = tex->height;
        if (!options.size) {
            size_x = tw;
            size_y = th;
        }
    }
    if (quad.geometry.pos) {
        pos_x = quad.geometry.pos->x();
        pos_y = quad.geometry.pos->y();
    }
    // An explicit size wins over the texture's own.
    if (options.size) {
        size_x = options.size->x();
        size_y = options.size->y();
    }
    // Only unset fields are filled, from the geometry's position and the size worked out above.
    if (!quad.x) quad.x = pos_x;
    if (!quad.y) quad.y = pos_y;
    if (!quad.w) quad.w = size_x;
    if (!quad.h) quad.h = size_y;

    auto geometry = pigment::geometry::QuadGeometry::create(quad);
    // Without a uv option the UV area spans the texture's full width and height from the origin.
    geometry->uv(quad.uv ? *quad.uv : *pigment::Rectangle::create(0, 0, tw, th));
    return geometry;
}

pigment::geometry::TextGeometryPtr Draw::text(
    std::shared_ptr<pigment::geometry::TextGeometryOptions> options) {
    DebugError::assert_not_null(options, "options");
    // text takes no default id, only the renderer's batcher.
    if (!options->geometry.batcher && Kiln::renderer) {
        options->geometry.batcher = Kiln::renderer->batcher;
    }
    return pigment::geometry::TextGeometry::create(std::move(options));
}

}  // namespace kiln
