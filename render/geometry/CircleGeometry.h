#pragma once

#include <cstdint>
#include <memory>

#include "render/geometry/CircleGeometryOptions.h"
#include "render/geometry/Geometry.h"

namespace pigment::geometry {

class CircleGeometry;
using CircleGeometryPtr = std::shared_ptr<CircleGeometry>;

// A filled circle, ellipse or sector: a fan of triangles around the centre, which is the
// transform position. Angles are degrees, 0 straight up on a y-down screen, growing clockwise.
class CircleGeometry : public Geometry {
public:
    static CircleGeometryPtr create(CircleGeometryOptions& options);
    static CircleGeometryPtr create(CircleGeometryOptions&& options = {});

    // Appends the fan of `steps` segments per full turn, scaled to the angle range, and moves
    // the transform to the centre. A NaN radius or a negative count lays out nothing; a
    // negative radius mirrors the fan.
    virtual void set(double x, double y, double rx, double ry, int32_t steps,
                     double start_angle = 0, double end_angle = 360);

protected:
    CircleGeometry() = default;
    using Geometry::construct;
    void construct(CircleGeometryOptions& options);
};

}  // namespace pigment::geometry
