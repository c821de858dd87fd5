#pragma once

#include <memory>
#include <optional>
#include <string>

namespace pigment {
class Camera;
}

namespace kiln {

struct CameraOptions {
    std::optional<std::string> name;
    std::shared_ptr<pigment::Camera> view;
};

// Stand-in for the engine camera until its size modes are built: a name and the renderer
// camera it drives.
class Camera {
public:
    explicit Camera(const CameraOptions& options)
        : name(options.name.value_or("")), view(options.view) {}

    std::string name;
    std::shared_ptr<pigment::Camera> view;
};

}  // namespace kiln
