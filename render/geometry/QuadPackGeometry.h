#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/PackedQuad.h"
#include "render/geometry/PackedQuadOptions.h"

namespace pigment::geometry {

class QuadPackGeometry;
using QuadPackGeometryPtr = std::shared_ptr<QuadPackGeometry>;

// Many independent quads in one geometry, so in one draw: each is six vertices of the vertex
// list, addressed by an id, placed in the geometry's local space. Operations on an id the
// pack does not hold do nothing.
class QuadPackGeometry : public Geometry {
public:
    // Writes 4 (triangles) into the record's primitive type.
    static QuadPackGeometryPtr create(GeometryOptions& options);
    static QuadPackGeometryPtr create(GeometryOptions&& options = {});

    std::map<int32_t, PackedQuad> quads;

    // Removes every quad; the pack stays usable.
    virtual void clear();
    // The new quad's id, one the pack does not hold. A hidden quad's vertices wait outside
    // the vertex list until it is shown.
    virtual int32_t quad_add(PackedQuadOptions& options);
    int32_t quad_add(PackedQuadOptions&& options = {});
    virtual void quad_remove(int32_t uid);
    // Showing appends the six vertices after all others; hiding takes them out.
    virtual void quad_visible(int32_t uid, bool visible);
    // New position objects at the rectangle.
    virtual void quad_resize(int32_t uid, const Rectangle& rect);
    // Moves the top-left corner to `pos`, keeping the size, through the position setters.
    virtual void quad_pos(int32_t uid, const Vector& pos);
    // The very object, shared by the six vertices.
    virtual void quad_color(int32_t uid, const ColorPtr& color);
    // Into the colour objects, whoever else shares them.
    virtual void quad_alpha(int32_t uid, double alpha);
    virtual void quad_uv_space(int32_t uid, const Rectangle& rect);
    // In pixels of the geometry's texture; without one, a warning and no change.
    virtual void quad_uv(int32_t uid, const Rectangle& rect);
    virtual void quad_flipx(int32_t uid, bool flip);
    virtual void quad_flipy(int32_t uid, bool flip);

protected:
    QuadPackGeometry() = default;
    using Geometry::construct;

private:
    // The quad under `uid`, or null.
    PackedQuad* find(int32_t uid);
};

}  // namespace pigment::geometry
