#pragma once

#include <memory>

#include "engine/SpriteOptions.h"
#include "engine/Visual.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "render/geometry/QuadGeometry.h"

namespace kiln {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

// A visual whose quad shows a rectangle of its texture, centred on the entity's position by
// default, optionally mirrored, with two hit tests. A render texture is shown flipped in y,
// since its rows run from the bottom.
class Sprite : public Visual {
public:
    static SpritePtr create(SpriteOptions& options);
    static SpritePtr create(SpriteOptions&& options);

    bool centered = true;
    bool flipx = false;
    bool flipy = false;
    // In texture pixels; kept and watched, not copied.
    pigment::RectanglePtr uv;
    // The geometry when it is a quad.
    pigment::geometry::QuadGeometryPtr geometry_quad;

    // Against the quad as drawn, in world space: follows rotation, origin and parents.
    virtual bool point_inside(const pigment::Vector& point) const;
    // Against the unrotated box at the entity's position and scale, edges included.
    virtual bool point_inside_AABB(const pigment::Vector& point) const;
    // Needs a texture on the quad.
    virtual pigment::RectanglePtr set_uv(pigment::RectanglePtr value);
    virtual bool set_flipx(bool value);
    virtual bool set_flipy(bool value);
    virtual bool set_centered(bool value);
    virtual void uv_change(double changed);

    void on_geometry_created() override;
    pigment::geometry::GeometryPtr set_geometry(pigment::geometry::GeometryPtr value) override;
    // Null only once the quad is gone.
    pigment::VectorPtr set_size(pigment::VectorPtr value) override;
    void ondestroy() override;

protected:
    Sprite() = default;
    void construct(SpriteOptions& options);

private:
    // The quad while it can still be drawn: null once it was dropped (its batcher destroyed,
    // say), since a dropped geometry has no state left to change.
    pigment::geometry::QuadGeometryPtr live_quad() const {
        return live() ? geometry_quad : nullptr;
    }
    // The record, while construction runs.
    SpriteOptions* construct_options_ = nullptr;
};

}  // namespace kiln
