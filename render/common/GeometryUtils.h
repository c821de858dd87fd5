#pragma once

#include <cstdint>
#include <vector>

#include "render/Vector.h"
#include "render/geometry/Geometry.h"

namespace kiln::utils {

// Small geometric helpers of the engine; one instance lives in the engine
// utility object's `geometry`.
class GeometryUtils {
public:
    static constexpr double two_pi = 6.283185307179586;

    // sqrt(radius) * smooth, truncated and held to the 32-bit range (NaN, a negative radius
    // included, gives 0).
    int32_t segments_for_smooth_circle(double radius, double smooth = 5) const;

    // Uniform over the area of the unit disc, from the general random source;
    // z and w are 0.
    pigment::VectorPtr random_point_in_unit_circle() const;

    // Even-odd rule against the corners vertices[i] + offset (a null offset
    // is none); every vertex must be set. A point on an edge counts as the
    // edge's direction decides.
    bool point_in_polygon(const pigment::Vector& point, const pigment::VectorPtr& offset,
                          const std::vector<pigment::VectorPtr>& vertices) const;

    // The same rule against the geometry's vertex positions placed in the
    // world by its transform. Reuses one scratch vector: main thread only.
    bool point_in_geometry(const pigment::Vector& point,
                           const pigment::geometry::Geometry& geometry);

    // Where the line through `start` along `dir` meets the plane through
    // `origin` with `normal`; infinite or NaN when they are parallel.
    pigment::VectorPtr intersect_ray_plane(const pigment::Vector& start, const pigment::Vector& dir,
                                           const pigment::Vector& normal,
                                           const pigment::Vector& origin) const;

private:
    pigment::VectorPtr v_cache_ = pigment::Vector::create();
};

}  // namespace kiln::utils
