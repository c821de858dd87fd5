#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Emitter.h"
#include "platform/App.h"

namespace loom::systems::assets {
class AssetImage;
}
namespace pigment {
class Renderer;
}

namespace kiln {

class Audio;
class Debug;
class Draw;
class Events;
class Game;
class IO;
class Input;
class Parcel;
struct KeyEvent;
struct MouseEvent;
struct TouchEvent;
struct GamepadEvent;
class Physics;
class Resources;
class Scene;
class Screen;
class Timer;

// The one engine object: the platform core's host application. It creates, owns and drives
// the engine systems, publishes them on the facade, relays platform input and window changes,
// calls the game's hooks and tears everything down in a fixed order. The game owns it.
class Engine : public loom::App {
public:
    explicit Engine(Game* game);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Game* game = nullptr;
    std::shared_ptr<loom::types::StartupSettings> game_config;
    std::string version = "dev";
    std::string build = "+3e1d9a2b7c";
    std::unique_ptr<Emitter> emitter;

    std::shared_ptr<Debug> debug;
    std::shared_ptr<IO> io;
    std::shared_ptr<Draw> draw;
    std::shared_ptr<Timer> timer;
    std::shared_ptr<Events> events;
    std::shared_ptr<Input> input;
    std::shared_ptr<Audio> audio;
    std::shared_ptr<Scene> scene;
    std::shared_ptr<Resources> resources;
    std::shared_ptr<pigment::Renderer> renderer;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<Physics> physics;
    // The parcel of the configuration's preload lists; the game's `ready` waits for it.
    std::shared_ptr<Parcel> preload;

    bool shutting_down = false;
    bool has_shutdown = false;
    bool inited = false;
    bool headless = false;
    bool running = false;

    // Hands the engine to a new platform core and runs it; returns once the main loop ended.
    void run();
    // The shutdown itself happens at the start of the next tick.
    void shutdown();
    std::string runtime_info() const;

    void on(int32_t event, Emitter::Handler handler);
    bool off(int32_t event, const Emitter::Handler& handler);
    void emit(int32_t event, const std::any& data = {});

    void init(std::shared_ptr<loom::systems::assets::AssetImage> font_page);
    void internal_pre_ready();
    void internal_ready();
    void window_event(const loom::types::WindowEvent& event);
    // Once initialised, hand a named input and its records (each may be null) to the input
    // system; the platform never calls these.
    void oninputdown(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                     const TouchEvent* touch, const GamepadEvent* gamepad);
    void oninputup(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                   const TouchEvent* touch, const GamepadEvent* gamepad);

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override;
    void ready() override;
    void update(double dt) override;
    void tick(double delta) override;
    void ondestroy() override;
    void onevent(const loom::types::SystemEvent& event) override;
    void ontickstart() override;
    void ontickend() override;
    void onkeydown(int32_t keycode, int32_t scancode, bool repeat,
                   const std::shared_ptr<loom::types::ModState>& mod, double timestamp,
                   int32_t window_id) override;
    void onkeyup(int32_t keycode, int32_t scancode, bool repeat,
                 const std::shared_ptr<loom::types::ModState>& mod, double timestamp,
                 int32_t window_id) override;
    void ontextinput(const std::string& text, int32_t start, int32_t length,
                     loom::types::TextEventType type, double timestamp, int32_t window_id) override;
    void onmousedown(int32_t x, int32_t y, int32_t button, double timestamp,
                     int32_t window_id) override;
    void onmouseup(int32_t x, int32_t y, int32_t button, double timestamp,
                   int32_t window_id) override;
    void onmousewheel(double x, double y, double timestamp, int32_t window_id) override;
    void onmousemove(int32_t x, int32_t y, int32_t x_rel, int32_t y_rel, double timestamp,
                     int32_t window_id) override;
    void ontouchdown(double x, double y, double dx, double dy, int32_t touch_id,
                     double timestamp) override;
    void ontouchup(double x, double y, double dx, double dy, int32_t touch_id,
                   double timestamp) override;
    void ontouchmove(double x, double y, double dx, double dy, int32_t touch_id,
                     double timestamp) override;
    void ongamepadaxis(int32_t gamepad, int32_t axis, double value, double timestamp) override;
    void ongamepaddown(int32_t gamepad, int32_t button, double value, double timestamp) override;
    void ongamepadup(int32_t gamepad, int32_t button, double value, double timestamp) override;
    void ongamepaddevice(int32_t gamepad, const std::string& id,
                         loom::types::GamepadDeviceEventType type, double timestamp) override;

private:
    // Input hooks act only while the engine is initialised and still holds its input system.
    bool forwards_input() const;
    // Raises `event`, then runs `hook` (a call of one of the game's hooks) unless a handler shut
    // the engine down meanwhile; false once the engine has shut down.
    template <class Hook>
    bool raise(int32_t event, const std::any& data, Hook&& hook);
    void resized(const loom::types::WindowEvent& event, int32_t engine_event,
                 void (Game::*hook)(const loom::types::WindowEvent&));
    // Cuts every link from the systems this engine made back to it and to the platform core, so
    // that the facade's systems do nothing (or assert) once the engine is gone; idempotent.
    void release_systems();

    // The platform core this engine hosts; made by `run`.
    std::shared_ptr<loom::Loom> platform_;
};

}  // namespace kiln
