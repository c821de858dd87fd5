/*
 * Maps a pixel position to a world-space segment: the point is turned into normalised device
 * coordinates against the viewport's size, then unprojected through the camera at depths 0 and 1.
 * `refresh` can run again as the point moves.
 */
#include "render/Ray.h"

#include <utility>

#include "platform/TextError.h"
#include "render/detail/ScreenRectangle.h"

namespace pigment {

RayPtr Ray::create(const Vector& point, CameraPtr camera, RectanglePtr viewport) {
    if (!viewport) viewport = detail::screen_rectangle();
    if (!camera) throw loom::TextError("Camera required for a ray!");
    RayPtr ray(new Ray(std::move(camera), std::move(viewport)));
    ray->refresh(point);
    return ray;
}

void Ray::refresh(const Vector& point) {
    // Screen y points down, device y up.
    double nx = (point.x() / viewport->w() - 0.5) * 2;
    // With w 800 and h 600, the point (200, 150) gives nx -0.5 and ny 0.5.
    double ny = ((viewport->h() - point.y()) / viewport->h() - 0.5) * 2;
    VectorPtr at_near = Vector::create(nx, ny, 0, 1);
    VectorPtr at_far = Vector::create(nx, ny, 1, 1);
    origin = camera->unproject(*at_near);
    end = camera->unproject(*at_far);
    dir = Vector::create(end->x() - origin->x(), end->y() - origin->y(), end->z() - origin->z(), 0);
}

}  // namespace pigment
