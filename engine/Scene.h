#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Objects.h"

namespace kiln {

class Camera;

// Stand-in for the scene until entities and scenes are built: a named emitter holding the
// cameras the engine adds to it.
class Scene : public Objects {
public:
    explicit Scene(std::string name) : Objects(std::move(name)) {}

    std::vector<std::shared_ptr<Camera>> cameras;

    void add(const std::shared_ptr<Camera>& camera) { cameras.push_back(camera); }
};

}  // namespace kiln
