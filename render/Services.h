#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace loom::systems::assets {
class Assets;
}
namespace kiln::resource {
class ResourceCache;
}
namespace kiln::utils {
class Utils;
}

namespace pigment {

class Renderer;

// The screen's size as the renderer reads it; the engine's screen implements it.
class ScreenSize {
public:
    virtual ~ScreenSize() = default;
    virtual int32_t w() const = 0;
    virtual int32_t h() const = 0;
};

// Named timing sections around the render path's batch walk; the engine's debug service
// implements it.
class Profiler {
public:
    virtual ~Profiler() = default;
    virtual void start(const std::string& tag, std::optional<double> max = std::nullopt) = 0;
    virtual void end(const std::string& tag) = 0;
};

// The one way from the renderer's objects to the engine's services: the engine fills it (the
// utility object when it is made, the rest while it starts) and empties it when it shuts down;
// it is also cleared with the process state. Tests that build renderer pieces by hand set the
// fields they need. Nothing in the renderer includes the engine proper.
struct Services {
    // The renderer whose defaults (shaders, font, render state) new objects take.
    static std::shared_ptr<Renderer> renderer;
    static std::shared_ptr<ScreenSize> screen;
    static std::shared_ptr<kiln::utils::Utils> utils;
    // The platform core's asset system, which textures, fonts and shaders load through.
    static std::shared_ptr<loom::systems::assets::Assets> assets;
    // Optional: the batch walk times its batchers when one is set.
    static std::shared_ptr<Profiler> profiler;
    // The cache new resources join when their options name none.
    static std::shared_ptr<kiln::resource::ResourceCache> resources;

    static void clear();
};

}  // namespace pigment
