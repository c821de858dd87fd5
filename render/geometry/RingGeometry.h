#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "render/geometry/CircleGeometryOptions.h"
#include "render/geometry/Geometry.h"

namespace pigment::geometry {

class RingGeometry;
using RingGeometryPtr = std::shared_ptr<RingGeometry>;

// The outline of a circle or ellipse as a closed loop of segments around the centre, which is
// the transform position. Its first point lies at the start angle itself, 0 pointing right.
class RingGeometry : public Geometry {
public:
    static RingGeometryPtr create(CircleGeometryOptions& options);
    static RingGeometryPtr create(CircleGeometryOptions&& options = {});

    // Appends `steps` segments from the start angle, the last one closing back to the first
    // point, and moves the transform to the centre. A NaN radius or a negative count lays out
    // nothing; a negative radius mirrors the ring.
    virtual void set(double x, double y, double rx, double ry, int32_t steps,
                     double start_angle = 0, double end_angle = 360);

protected:
    RingGeometry() = default;
    using Geometry::construct;
    void construct(CircleGeometryOptions& options);
    // The same, naming the shape in a failure "ring", or "arc" for an arc.
    void construct_as(CircleGeometryOptions& options, std::string_view shape);
};

}  // namespace pigment::geometry
