/*
 * Builds a textured quad of six vertices and keeps its texture mapping in step with its flags.
 * Construction makes the vertices at the local origin with the box's size, moves the transform to
 * the box's corner, then maps either the pixel rectangle or the whole texture. Every later change
 * of rectangle, flip or angle goes through apply_uv, which recomputes all texture coordinates from
 * the stored normalised rectangle, so those four fields are where each re-application starts.
 */
#include "render/geometry/QuadGeometry.h"

#include <array>
#include <cmath>
#include <utility>

#include "utilities/base/DebugError.h"
#include "render/Texture.h"
#include "render/geometry/Corners.h"

namespace pigment::geometry {

using kiln::DebugError;

namespace {

constexpr int32_t triangles = 4;

}  // namespace

QuadGeometryPtr QuadGeometry::create(QuadGeometryOptions& options) {
    QuadGeometryPtr quad(new QuadGeometry());
    quad->construct(options);
    return quad;
}

QuadGeometryPtr QuadGeometry::create(QuadGeometryOptions&& options) {
    return create(options);
}

void QuadGeometry::construct(QuadGeometryOptions& options) {
    options.geometry.primitive_type = triangles;
    Geometry::construct(options.geometry);

    // No vertices exist yet, so the setters only store the flags; the uv call at the end applies
    // them.
    if (options.flipx) set_flipx(*options.flipx);
    if (options.flipy) set_flipy(*options.flipy);

    const ShapeBox box = box_of(options.x, options.y, options.w, options.h, options.rect);
    for (const auto& [x, y] : quad_corners(0, 0, box.w, box.h))
        add(Vertex::create(Vector::create(x, y), color));
    place(*transform, box.x, box.y);

    // A pixel rectangle needs the texture; without one the whole texture, 0 to 1 on both axes, is
    // mapped.
    if (options.uv)
        uv(*options.uv);
    else
        uv_space(0, 0, 1, 1);
}

void QuadGeometry::apply_uv(double x, double y, double w, double h) {
    // TL, TR, BR, BL.
    const std::array<std::array<double, 2>, 4> rect = {
        {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}};
    // Floored, so that negative angles wrap: -90 is three turns.
    const double turns = std::trunc(uv_angle / 90.0);
    // Example: uv_angle 450 gives 5 turns and n = 1, so at[0] takes rect[3]: the top-left vertex
    // gets the bottom-left texture corner, the top-right gets the top-left, and so on.
    const auto n = static_cast<int32_t>(turns - 4 * std::floor(turns / 4));

    std::array<std::array<double, 2>, 4> at{};
    for (int32_t k = 0; k < 4; ++k) at[k] = rect[(k - n + 4) % 4];
    // Flips act on the turned corners: flipy swaps the top pair with the bottom pair, flipx swaps
    // left with right.
    if (flipy) {
        std::swap(at[0], at[3]);
        std::swap(at[1], at[2]);
    }
    if (flipx) {
        std::swap(at[0], at[1]);
        std::swap(at[2], at[3]);
    }

    // The six vertices take the corners TL, TR, BR, BL, TL, BR; bounding by both sizes leaves any
    // vertex past the sixth untouched.
    constexpr std::array<int32_t, 6> position_of = {0, 1, 2, 3, 0, 2};
    for (size_t i = 0; i < vertices.size() && i < position_of.size(); ++i) {
        const auto& [u, v] = at[position_of[i]];
        vertices[i]->uv->uv0->set_uv(u, v);
    }
    set_dirty(true);
}

void QuadGeometry::uv(const Rectangle& rect) {
    const TexturePtr& texture = get_texture();
    DebugError::assert_not_null(texture, "texture",
                                "QuadGeometry; Calling UV on a geometry with null texture.");
    if (vertices.empty()) return;
    // Pixels over the texture's actual size: x = 32 on a 128-pixel-wide texture stores 0.25.
    uv_x_ = rect.x() / texture->width_actual;
    uv_y_ = rect.y() / texture->height_actual;
    uv_w_ = rect.w() / texture->width_actual;
    uv_h_ = rect.h() / texture->height_actual;
    apply_uv(uv_x_, uv_y_, uv_w_, uv_h_);
}

void QuadGeometry::uv_space(double x, double y, double w, double h) {
    if (vertices.empty()) return;
    uv_x_ = x;
    uv_y_ = y;
    uv_w_ = w;
    uv_h_ = h;
    apply_uv(x, y, w, h);
}

void QuadGeometry::resize_xy(double w, double h) {
    if (vertices.empty()) return;
    move_corners(*this, quad_corners(0, 0, w, h));
}

void QuadGeometry::resize(const Vector& size) {
    resize_xy(size.x(), size.y());
}

void QuadGeometry::set(const Rectangle& rect) {
    set_xywh(rect.x(), rect.y(), rect.w(), rect.h());
}

void QuadGeometry::set_xywh(double x, double y, double w, double h) {
    if (vertices.empty()) return;
    // Held: the vertices' position listeners may drop this geometry, and its transform with it.
    const GeometryPtr self = shared_from_this();
    resize_xy(w, h);
    // If the listeners dropped it during the resize, the transform is left alone.
    if (dropped) return;
    place(*transform, x, y);
}

bool QuadGeometry::set_flipx(bool value) {
    flipx = value;
    // Re-applies the stored rectangle so the flip shows at once; before any vertex exists only the
    // flag is kept.
    if (!vertices.empty()) apply_uv(uv_x_, uv_y_, uv_w_, uv_h_);
    return flipx;
}

bool QuadGeometry::set_flipy(bool value) {
    flipy = value;
    if (!vertices.empty()) apply_uv(uv_x_, uv_y_, uv_w_, uv_h_);
    return flipy;
}

int32_t QuadGeometry::set_uv_angle(int32_t value) {
    DebugError::assert_that(value % 90 == 0, "_val % 90 == 0",
                            "uv_angle has to be a multiple of 90");
    uv_angle = value;
    if (!vertices.empty()) apply_uv(uv_x_, uv_y_, uv_w_, uv_h_);
    return uv_angle;
}

}  // namespace pigment::geometry
