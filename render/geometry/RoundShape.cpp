#include "render/geometry/RoundShape.h"

#include <algorithm>
#include <cmath>

#include "utilities/base/DebugError.h"
#include "render/common/GeometryUtils.h"
#include "render/common/Utils.h"
#include "render/Services.h"

namespace pigment::geometry {

RoundShape round_shape(CircleGeometryOptions& options) {
    RoundShape shape;
    if (!options.end_angle) options.end_angle = 360;
    if (!options.start_angle) options.start_angle = 0;
    if (options.r) shape.rx = shape.ry = *options.r;
    if (options.rx) shape.rx = *options.rx;
    if (options.ry) shape.ry = *options.ry;
    if (!options.steps) {
        kiln::DebugError::assert_not_null(Services::utils, "Kiln.utils");
        const auto& utils = *Services::utils->geometry;
        const double radius = std::max(shape.rx, shape.ry);
        options.steps = options.smooth ? utils.segments_for_smooth_circle(radius, *options.smooth)
                                       : utils.segments_for_smooth_circle(radius);
    }
    shape.x = options.x.value_or(0);
    shape.y = options.y.value_or(0);
    shape.steps = *options.steps;
    shape.start_angle = *options.start_angle;
    shape.end_angle = *options.end_angle;
    return shape;
}

bool lays_out(double rx, double ry, int32_t steps) {
    return !std::isnan(rx) && !std::isnan(ry) && steps >= 0;
}

double ellipse_ratio(double rx, double ry) {
    const double q = rx / ry;
    return q == 0 ? 0.000000001 : q;
}

}  // namespace pigment::geometry
