#pragma once

#include <string>

namespace loom {
class Loom;
}

namespace loom::systems::assets {

// STAND-IN for the platform asset system, to be replaced when the asset
// system is built: only the folder that asset paths are joined to.
class Assets {
public:
    explicit Assets(Loom* app);

    Loom* app = nullptr;
    std::string root;

    // `root` and `path` joined; an empty part is dropped.
    std::string path(const std::string& path) const;
    void shutdown();
};

}  // namespace loom::systems::assets
