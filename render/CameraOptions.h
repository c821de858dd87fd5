#pragma once

#include <optional>
#include <string>

#include "render/FOVType.h"
#include "render/ProjectionType.h"
#include "render/Rectangle.h"

namespace pigment {

class Renderer;

// What a camera is made or re-set with; an empty field (a null viewport) is not given.
// `projection` and `camera_name` are read only when the camera is made.
struct CameraOptions {
    std::optional<ProjectionType> projection = std::nullopt;
    std::optional<std::string> camera_name = std::nullopt;
    RectanglePtr viewport = nullptr;
    std::optional<double> aspect = std::nullopt;
    std::optional<double> far = std::nullopt;
    // Degrees.
    std::optional<double> fov = std::nullopt;
    std::optional<double> near = std::nullopt;
    std::optional<bool> cull_backfaces = std::nullopt;
    std::optional<bool> depth_test = std::nullopt;
    // Not given means horizontal, whatever the camera had before.
    std::optional<FOVType> fov_type = std::nullopt;
    // The renderer the camera belongs to; the engine's when not given. Read only when the
    // camera is made.
    Renderer* renderer = nullptr;
};

}  // namespace pigment
