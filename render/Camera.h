#pragma once

#include <memory>

#include "render/Vector.h"

namespace pigment {

class Camera;
using CameraPtr = std::shared_ptr<Camera>;

// Stand-in for the renderer's camera until it is built: only what a ray
// needs of it. The camera proper will implement unproject.
class Camera {
public:
    virtual ~Camera() = default;

    // The world point for a point in normalised device coordinates (x and y
    // from -1 to 1 across the viewport, y up; z the depth; w 1), as a new
    // vector; the argument is not changed.
    virtual VectorPtr unproject(const Vector& device) = 0;
};

}  // namespace pigment
