#include "render/Ray.h"

#include <utility>

#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"

namespace pigment {

RayPtr Ray::create(const Vector& point, CameraPtr camera, RectanglePtr viewport) {
    if (!viewport) {
        using kiln::Kiln;
        loom::api::Debug::assert_not_null(Kiln::screen, "Kiln.screen");
        viewport = Rectangle::create(0, 0, Kiln::screen->w(), Kiln::screen->h());
    }
    if (!camera) throw loom::TextError("Camera required for a ray!");
    RayPtr ray(new Ray(std::move(camera), std::move(viewport)));
    ray->refresh(point);
    return ray;
}

void Ray::refresh(const Vector& point) {
    // Screen y points down, device y up.
    double nx = (point.x() / viewport->w() - 0.5) * 2;
    double ny = ((viewport->h() - point.y()) / viewport->h() - 0.5) * 2;
    VectorPtr at_near = Vector::create(nx, ny, 0, 1);
    VectorPtr at_far = Vector::create(nx, ny, 1, 1);
    origin = camera->unproject(*at_near);
    end = camera->unproject(*at_far);
    dir = Vector::create(end->x() - origin->x(), end->y() - origin->y(), end->z() - origin->z(), 0);
}

}  // namespace pigment
