#pragma once

#include <memory>

#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/LineGeometryOptions.h"

namespace pigment::geometry {

class LineGeometry;
using LineGeometryPtr = std::shared_ptr<LineGeometry>;

// One segment of two vertices that hold the end points and end colours themselves, so that
// changing those objects changes the line.
class LineGeometry : public Geometry {
public:
    static LineGeometryPtr create(LineGeometryOptions& options);
    static LineGeometryPtr create(LineGeometryOptions&& options = {});

    VectorPtr p0;
    VectorPtr p1;
    // Only what the setters assigned; null after construction.
    ColorPtr color0;
    ColorPtr color1;

    virtual VectorPtr set_p0(VectorPtr value);
    virtual VectorPtr set_p1(VectorPtr value);
    virtual ColorPtr set_color0(ColorPtr value);
    virtual ColorPtr set_color1(ColorPtr value);

protected:
    LineGeometry() = default;
    using Geometry::construct;
    void construct(LineGeometryOptions& options);
};

}  // namespace pigment::geometry
