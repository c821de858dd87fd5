#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Objects.h"
#include "utilities/base/DebugError.h"

namespace kiln {
class Scene;
}

namespace kiln::debug {

// Stand-in for the console's scene view until the debug console is built: the list of scenes
// that announce themselves, behind the interface the view will keep.
class SceneDebugView : public Objects {
public:
    SceneDebugView() : Objects("Scenes") {}

    std::vector<Scene*> scenes;

    void add_scene(Scene* scene) {
        DebugError::assert_that(std::find(scenes.begin(), scenes.end(), scene) == scenes.end(),
                                "scenes.indexOf(_scene) == -1");
        scenes.push_back(scene);
    }
    void remove_scene(Scene* scene) {
        auto found = std::find(scenes.begin(), scenes.end(), scene);
        DebugError::assert_that(found != scenes.end(), "scenes.indexOf(_scene) != -1");
        scenes.erase(found);
    }
};

}  // namespace kiln::debug
