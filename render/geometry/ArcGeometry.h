#pragma once

#include <memory>

#include "render/geometry/RingGeometry.h"

namespace pigment::geometry {

class ArcGeometry;
using ArcGeometryPtr = std::shared_ptr<ArcGeometry>;

// A ring without its closing segment: an open arc of one segment fewer.
class ArcGeometry : public RingGeometry {
public:
    static ArcGeometryPtr create(CircleGeometryOptions& options);
    static ArcGeometryPtr create(CircleGeometryOptions&& options = {});

protected:
    ArcGeometry() = default;
    using RingGeometry::construct;
    void construct(CircleGeometryOptions& options);
};

}  // namespace pigment::geometry
