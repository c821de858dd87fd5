/*
 * Keeps many quads in one triangle geometry, each a PackedQuad in the quads map under a random id
 * with its own six vertices. quad_add makes the vertices, adds them to the vertex list when the
 * quad is visible, and stores the quad. Every other call looks the quad up by id, returns when it
 * is missing, and changes the vertices' position, colour or texture objects. Texture changes keep
 * a normalised rectangle in uv_cache so that flipping can re-apply it.
 */
#include "render/geometry/QuadPackGeometry.h"

#include <source_location>
#include <utility>
#include <vector>

#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "platform/api/Debug.h"
#include "render/Services.h"
#include "render/Texture.h"
#include "render/geometry/ShapeBox.h"

namespace pigment::geometry {

namespace {

constexpr int32_t triangles = 4;

}  // namespace

QuadPackGeometryPtr QuadPackGeometry::create(GeometryOptions& options) {
    options.primitive_type = triangles;
    QuadPackGeometryPtr pack(new QuadPackGeometry());
    pack->construct(options);
    return pack;
}

QuadPackGeometryPtr QuadPackGeometry::create(GeometryOptions&& options) {
    return create(options);
}

// A pointer into the map's node: it stays valid while other quads are added or removed, but not
// once this quad is erased, which is why callers look again after listeners run.
PackedQuad* QuadPackGeometry::find(int32_t uid) {
    auto found = quads.find(uid);
    return found == quads.end() ? nullptr : &found->second;
}

void QuadPackGeometry::clear() {
    if (quads.empty()) return;
    // Gathers every quad's six vertices so one remove_each call takes them all out before the map
    // is emptied.
    std::vector<VertexPtr> gone;
    gone.reserve(quads.size() * 6);
    for (const auto& entry : quads) {
        const auto& verts = entry.second.verts;
        gone.insert(gone.end(), verts.begin(), verts.end());
    }
    remove_each(gone);
    quads.clear();
    set_dirty(true);
}

int32_t QuadPackGeometry::quad_add(PackedQuadOptions& options) {
    // Defaults are written back into the caller's record: visible true, both flips false.
    if (!options.visible) options.visible = true;
    if (!options.flipx) options.flipx = false;
    if (!options.flipy) options.flipy = false;

    kiln::DebugError::assert_not_null(Services::utils, "Kiln.utils");
    // The ids are hashes of random ids: a pack that took one it already holds would lose the
    // first quad's vertices out of reach of every id.
    int32_t uid = 0;
    do {
        uid = Services::utils->uniquehash();
    } while (quads.contains(uid));

    // Missing keys are 0. Example: x 10, y 20, w 30, h 40 gives corners from (10, 20) to (40, 60);
    // without w and h all corners sit at (x, y).
    const double x = options.x.value_or(0), y = options.y.value_or(0);
    PackedQuad quad{.uid = uid,
                    .verts = {},
                    .flipx = *options.flipx,
                    .flipy = *options.flipy,
                    .visible = *options.visible,
                    .uv_cache = Rectangle::create(0, 0, 1, 1)};
    for (const auto& [px, py] :
         quad_corners(x, y, x + options.w.value_or(0), y + options.h.value_or(0)))
        quad.verts.push_back(Vertex::create(Vector::create(px, py), options.color));
    // A hidden quad's vertices join the list when it is shown.
    if (quad.visible)
        for (const VertexPtr& vertex : quad.verts) add(vertex);
    // Stored before the texture rectangle is applied, since quad_uv finds the quad by its id.
    quads[uid] = std::move(quad);

    if (options.uv) quad_uv(uid, *options.uv);
    set_dirty(true);
    return uid;
}

int32_t QuadPackGeometry::quad_add(PackedQuadOptions&& options) {
    return quad_add(options);
}

void QuadPackGeometry::quad_remove(int32_t uid) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    // The vertices leave the list while the map entry, which owns the vector being read, still
    // exists.
    remove_each(quad->verts);
    quads.erase(uid);
    set_dirty(true);
}

void QuadPackGeometry::quad_visible(int32_t uid, bool visible) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    if (visible && !quad->visible) {
        quad->visible = true;
        for (const VertexPtr& vertex : quad->verts) add(vertex);
    } else if (!visible && quad->visible) {
        quad->visible = false;
        remove_each(quad->verts);
    }
    set_dirty(true);
}

void QuadPackGeometry::quad_resize(int32_t uid, const Rectangle& rect) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    const QuadCorners at =
        quad_corners(rect.x(), rect.y(), rect.x() + rect.w(), rect.y() + rect.h());
    // Replaces each vertex's position object rather than writing into it, so anything else holding
    // the old object keeps the old place.
    for (size_t i = 0; i < quad->verts.size(); ++i)
        quad->verts[i]->pos = Vector::create(at[i][0], at[i][1]);
    set_dirty(true);
}

void QuadPackGeometry::quad_pos(int32_t uid, const Vector& pos) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    // The offset comes from vertex 0: with it at (10, 20) and pos (15, 25), every vertex moves by
    // (5, 5).
    const double dx = pos.x() - quad->verts[0]->pos->x();
    const double dy = pos.y() - quad->verts[0]->pos->y();
    // The positions' listeners may remove the quad, empty or drop the pack: the walk holds
    // the pack and the quad's vertices, and stops once the quad is gone.
    const GeometryPtr self = shared_from_this();
    const std::vector<VertexPtr> verts = quad->verts;
    for (const VertexPtr& vertex : verts) {
        const VectorPtr at = vertex->pos;
        at->set_x(at->x() + dx);
        if (!find(uid)) return;
        at->set_y(at->y() + dy);
        if (!find(uid)) return;
    }
    set_dirty(true);
}

void QuadPackGeometry::quad_color(int32_t uid, const ColorPtr& color) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    for (const VertexPtr& vertex : quad->verts) vertex->color = color;
}

void QuadPackGeometry::quad_alpha(int32_t uid, double alpha) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    for (const VertexPtr& vertex : quad->verts)
        if (vertex->color) vertex->color->a = alpha;
}

void QuadPackGeometry::quad_uv_space(int32_t uid, const Rectangle& rect) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    const double x = rect.x(), y = rect.y(), w = rect.w(), h = rect.h();
    {
        // Its listeners may remove the quad (and the cache with it) or drop the pack.
        const GeometryPtr self = shared_from_this();
        // The local copy keeps the cache alive while its setter runs, even if the quad is removed.
        const RectanglePtr cache = quad->uv_cache;
        cache->set(x, y, w, h);
        quad = find(uid);
        if (!quad) return;
    }
    double left = x, right = x + w, top = y, bottom = y + h;
    // Flips swap the rectangle's edges before the corners are made: with (0, 0, 0.5, 1) and flipx,
    // left is 0.5 and right 0, mirroring the texture across the quad.
    if (quad->flipy) std::swap(top, bottom);
    if (quad->flipx) std::swap(left, right);
    const QuadCorners at = quad_corners(left, top, right, bottom);
    for (size_t i = 0; i < quad->verts.size(); ++i)
        quad->verts[i]->uv->uv0->set_uv(at[i][0], at[i][1]);
    set_dirty(true);
}

void QuadPackGeometry::quad_uv(int32_t uid, const Rectangle& rect) {
    const TexturePtr& texture = get_texture();
    if (!texture) {
        const auto where = std::source_location::current();
        loom::api::Debug::trace("Warning : calling UV on a PackedQuad Geometry with null texture.",
                                {"QuadPackGeometry", static_cast<int>(where.line()),
                                 "pigment.geometry.QuadPackGeometry", "quad_uv"});
        return;
    }
    // Normalised by the texture's actual size: a 64-pixel-wide rectangle on a 256-pixel-wide
    // texture spans 0.25.
    const double w = texture->width_actual, h = texture->height_actual;
    quad_uv_space(uid, *Rectangle::create(rect.x() / w, rect.y() / h, rect.w() / w, rect.h() / h));
}

void QuadPackGeometry::quad_flipx(int32_t uid, bool flip) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    quad->flipx = flip;
    // Re-applies the cached normalised rectangle through a copy, so the values read stay apart
    // from the cache object that quad_uv_space rewrites.
    quad_uv_space(uid, *quad->uv_cache->clone());
}

void QuadPackGeometry::quad_flipy(int32_t uid, bool flip) {
    PackedQuad* quad = find(uid);
    if (!quad) return;
    quad->flipy = flip;
    quad_uv_space(uid, *quad->uv_cache->clone());
}

}  // namespace pigment::geometry
