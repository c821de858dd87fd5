#include "platform/systems/assets/Assets.h"

namespace loom::systems::assets {

Assets::Assets(Loom* app) : app(app) {}

std::string Assets::path(const std::string& path) const {
    if (root.empty()) return path;
    if (path.empty()) return root;
    return root.back() == '/' ? root + path : root + "/" + path;
}

void Assets::shutdown() {}

}  // namespace loom::systems::assets
