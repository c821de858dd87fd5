#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/api/Handler.h"

namespace loom {
class Loom;
}
namespace loom::systems::assets {
class Assets;
}
namespace pigment {
class Renderer;
}

namespace kiln {

class Audio;
class Camera;
class Debug;
class Draw;
class Engine;
class Events;
class IO;
class Input;
class Physics;
class Resources;
class Scene;
class Screen;
class Timer;
namespace utils {
class Utils;
}

// The engine's static facade: the engine and its systems, reachable without a reference to
// the engine. The engine fills it while it starts (its constructor sets `core` and `utils`, its
// init the systems in their creation order) and empties `utils` when it shuts down; everything
// is also cleared with the process state. Tests that build pieces by hand set the fields they
// need.
class Kiln {
public:
    using Handler = loom::api::Handler<void(const std::any&)>;

    // Not owned: the game owns the engine.
    static Engine* core;
    static std::shared_ptr<::kiln::Debug> debug;
    static std::shared_ptr<::kiln::IO> io;
    static std::shared_ptr<::kiln::Draw> draw;
    static std::shared_ptr<::kiln::Audio> audio;
    static std::shared_ptr<::kiln::Timer> timer;
    static std::shared_ptr<::kiln::Events> events;
    static std::shared_ptr<::kiln::Input> input;
    static std::shared_ptr<::kiln::Scene> scene;
    static std::shared_ptr<::kiln::utils::Utils> utils;
    static std::shared_ptr<::kiln::Physics> physics;
    static std::shared_ptr<::kiln::Camera> camera;
    static std::shared_ptr<::kiln::Resources> resources;
    static std::shared_ptr<::pigment::Renderer> renderer;
    // The engine's screen and the platform core's asset system, kept here for the pieces below
    // the engine that read them.
    static std::shared_ptr<::kiln::Screen> screen;
    static std::shared_ptr<::loom::systems::assets::Assets> assets;

    // Forward to the engine emitter.
    static void on(int32_t event, Handler handler);
    static bool off(int32_t event, const Handler& handler);
    // Runs `fn` once at the start of the next tick; a null callable is ignored.
    static void next(std::function<void()> fn);
    static void shutdown();
    static void showConsole(bool show);

    // Read from the engine at each call; nothing is cached here.
    static ::loom::Loom* loom();
    static double time();
    static std::string version();
    static std::string build();
    static double dt();
    static double frame_start();
    static double frame_start_prev();
    static double tick_start();
    static double tick_start_prev();
    static double tick_delta();
    static double sim_time();
    static double sim_delta();
    static double fixed_alpha();
    static double timescale();
    static double fixed_delta();
    static double update_rate();
    static bool fixed_timestep();
    static double frame_max_delta();
    static double fixed_frame_time();
    // Store into the engine and return the value given.
    static double set_timescale(double value);
    static double set_fixed_delta(double value);
    static double set_update_rate(double value);
    static bool set_fixed_timestep(bool value);
    static double set_frame_max_delta(double value);
    static double set_fixed_frame_time(double value);
};

}  // namespace kiln
