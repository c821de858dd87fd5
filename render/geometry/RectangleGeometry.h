#pragma once

#include <memory>

#include "render/Rectangle.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/RectangleGeometryOptions.h"

namespace pigment::geometry {

class RectangleGeometry;
using RectangleGeometryPtr = std::shared_ptr<RectangleGeometry>;

// The outline of a rectangle as four segments, top, right, bottom and left, each corner twice;
// its top-left corner at the local origin. The eight vertices share the geometry's colour.
class RectangleGeometry : public Geometry {
public:
    static RectangleGeometryPtr create(RectangleGeometryOptions& options);
    static RectangleGeometryPtr create(RectangleGeometryOptions&& options = {});

    virtual void set_xywh(double x, double y, double w, double h);
    virtual void set(const Rectangle& rect);

protected:
    RectangleGeometry() = default;
    using Geometry::construct;
    void construct(RectangleGeometryOptions& options);
};

}  // namespace pigment::geometry
