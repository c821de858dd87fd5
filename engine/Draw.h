#pragma once

#include <memory>

#include "engine/DrawOptions.h"
#include "render/geometry/ArcGeometry.h"
#include "render/geometry/CircleGeometry.h"
#include "render/geometry/CircleGeometryOptions.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/LineGeometry.h"
#include "render/geometry/LineGeometryOptions.h"
#include "render/geometry/QuadGeometry.h"
#include "render/geometry/QuadGeometryOptions.h"
#include "render/geometry/RectangleGeometry.h"
#include "render/geometry/RectangleGeometryOptions.h"
#include "render/geometry/RingGeometry.h"
#include "render/geometry/TextGeometry.h"
#include "render/geometry/TextGeometryOptions.h"

namespace kiln {

class Engine;

// One call per shape: each makes a free-standing geometry in the renderer's default batcher
// (unless the record names a batcher) and hands it to the caller, who drops it. The record's
// "id", when absent, and "batcher" are written back into it before the geometry reads it.
class Draw {
public:
    explicit Draw(Engine* core) : core(core) {}
    virtual ~Draw() = default;

    Engine* core = nullptr;

    // Both ends are required; nothing is written or made without them.
    virtual pigment::geometry::LineGeometryPtr line(pigment::geometry::LineGeometryOptions& options);
    virtual pigment::geometry::RectangleGeometryPtr rectangle(
        pigment::geometry::RectangleGeometryOptions& options);
    virtual pigment::geometry::QuadGeometryPtr box(pigment::geometry::QuadGeometryOptions& options);
    virtual pigment::geometry::RingGeometryPtr ring(pigment::geometry::CircleGeometryOptions& options);
    virtual pigment::geometry::CircleGeometryPtr circle(
        pigment::geometry::CircleGeometryOptions& options);
    virtual pigment::geometry::ArcGeometryPtr arc(pigment::geometry::CircleGeometryOptions& options);
    // Fewer than one side lays out nothing.
    virtual pigment::geometry::GeometryPtr ngon(NgonOptions& options);
    // An outline of fewer than two points lays out nothing.
    virtual pigment::geometry::GeometryPtr poly(PolyOptions& options);
    // Without a texture the quad fails in its texture mapping, once it is in its batcher.
    virtual pigment::geometry::QuadGeometryPtr texture(TextureDrawOptions& options);
    // Only the batcher is written back; null fails.
    virtual pigment::geometry::TextGeometryPtr text(
        std::shared_ptr<pigment::geometry::TextGeometryOptions> options);

    pigment::geometry::LineGeometryPtr line(pigment::geometry::LineGeometryOptions&& options) {
        return line(options);
    }
    pigment::geometry::RectangleGeometryPtr rectangle(
        pigment::geometry::RectangleGeometryOptions&& options) {
        return rectangle(options);
    }
    pigment::geometry::QuadGeometryPtr box(pigment::geometry::QuadGeometryOptions&& options) {
        return box(options);
    }
    pigment::geometry::RingGeometryPtr ring(pigment::geometry::CircleGeometryOptions&& options) {
        return ring(options);
    }
    pigment::geometry::CircleGeometryPtr circle(
        pigment::geometry::CircleGeometryOptions&& options) {
        return circle(options);
    }
    pigment::geometry::ArcGeometryPtr arc(pigment::geometry::CircleGeometryOptions&& options) {
        return arc(options);
    }
    pigment::geometry::GeometryPtr ngon(NgonOptions&& options) { return ngon(options); }
    pigment::geometry::GeometryPtr poly(PolyOptions&& options) { return poly(options); }
    pigment::geometry::QuadGeometryPtr texture(TextureDrawOptions&& options) {
        return texture(options);
    }
};

}  // namespace kiln
