#pragma once

#include <memory>

namespace loom::systems::assets {
class Assets;
}
namespace pigment {
class Renderer;
}

namespace kiln {

class Debug;
class Resources;
class Screen;
class Timer;
namespace utils {
class Utils;
}

// The engine's static facade: the objects that every part reaches without a
// reference to the engine. Only the fields in use so far; the engine fills
// them while it exists, and they are cleared with the process state.
class Kiln {
public:
    // The engine's one renderer, set when it is made.
    static std::shared_ptr<::pigment::Renderer> renderer;
    // Stands for the platform core's asset system (reached through the engine
    // object once it exists); set by whoever owns the platform core.
    static std::shared_ptr<::loom::systems::assets::Assets> assets;
    static std::shared_ptr<::kiln::utils::Utils> utils;
    // The engine's resource cache, the default cache of every resource and parcel; set by
    // whoever owns the engine's systems.
    static std::shared_ptr<::kiln::Resources> resources;
    // Stands for the engine's screen (reached through the engine object once
    // it exists); set by whoever owns the window.
    static std::shared_ptr<::kiln::Screen> screen;
    // The engine's timer service; set by whoever owns the engine's systems.
    static std::shared_ptr<::kiln::Timer> timer;
    // The debug console's profiler; none while headless.
    static std::shared_ptr<::kiln::Debug> debug;
};

}  // namespace kiln
