#pragma once

#include <memory>
#include <utility>

#include "render/Camera.h"
#include "render/Rectangle.h"
#include "render/Vector.h"

namespace pigment {

class Ray;
using RayPtr = std::shared_ptr<Ray>;

// The line through the world under a screen point, as a camera sees it: the
// world points on the near plane (`origin`) and on the far plane (`end`), and
// `dir` from one to the other (not normalised).
class Ray {
public:
    // Without a viewport the point is measured against the whole screen
    // (pigment::Services::screen must exist then). A null camera throws the text
    // "Camera required for a ray!".
    static RayPtr create(const Vector& point, CameraPtr camera, RectanglePtr viewport = nullptr);

    Ray(const Ray&) = delete;
    Ray& operator=(const Ray&) = delete;

    // New objects on every refresh; one kept by a caller keeps its value.
    VectorPtr origin;
    VectorPtr end;
    VectorPtr dir;
    CameraPtr camera;
    // Only its size is read: the point is always measured from the screen's
    // corner.
    RectanglePtr viewport;

    // Recomputes origin, end and dir for a screen point in pixels.
    void refresh(const Vector& point);

private:
    Ray(CameraPtr camera, RectanglePtr viewport)
        : camera(std::move(camera)), viewport(std::move(viewport)) {}
};

}  // namespace pigment
