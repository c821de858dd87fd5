#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types/Enums.h"
#include "platform/types/InputEvent.h"
#include "platform/types/RenderSettings.h"
#include "platform/types/StartupSettings.h"
#include "platform/types/SystemEvent.h"
#include "platform/types/WindowEvent.h"
#include "platform/types/WindowSettings.h"

namespace loom::api {
class Promise;
}
namespace loom::core {
class Extension;
class Runtime;
}  // namespace loom::core
namespace loom::systems::assets {
class Assets;
}
namespace loom::systems::audio {
class Audio;
}
namespace loom::systems::input {
class Input;
}
namespace loom::systems::io {
class IO;
}

namespace loom {

class App;

// The platform core, one per process. It builds the start-up configuration,
// drives start-up, routes every system event to all of its parts in a fixed
// order, steps the timers, the promises and its two queues once per tick,
// hands the tick to the host, and shuts everything down in order.
//
// Made with `create`, then `run` does the whole life of the program: it
// returns once the runtime module's loop has ended and the core has shut down.
// Queued work refers to the core weakly; the host outlives it.
class Loom : public std::enable_shared_from_this<Loom> {
public:
    using Callback = std::function<void()>;
    using RuntimeFactory = std::function<std::shared_ptr<core::Runtime>(Loom* app)>;

    // Sets the host's `app` to the new core.
    static std::shared_ptr<Loom> create(App* host);

    // Start-up, the main loop and the final shutdown.
    void run();

    App* host = nullptr;
    std::shared_ptr<types::StartupSettings> config;
    bool ready = false;
    std::shared_ptr<core::Runtime> runtime;
    std::shared_ptr<systems::io::IO> io;
    std::shared_ptr<systems::input::Input> input;
    std::shared_ptr<systems::audio::Audio> audio;
    std::shared_ptr<systems::assets::Assets> assets;
    // Set by the runtime module while it is created.
    std::optional<std::string> platform = "unknown";
    std::optional<std::string> os;
    bool debug = false;
    bool shutting_down = false;
    bool has_shutdown = false;
    std::vector<std::shared_ptr<core::Extension>> extensions;
    // Refilled for every dispatch; a receiver copies what it keeps. A dispatch made while
    // another is routed (a receiver freezing the core on a window event) fills records of its
    // own, so the running one's later receivers still get their event.
    std::shared_ptr<types::SystemEvent> sys_event;
    std::shared_ptr<types::WindowEvent> win_event;
    // Set by the application-terminating event; the runtime module then
    // leaves its platform running.
    bool immediate_shutdown = false;
    // The extension being notified.
    int32_t i = 0;
    bool had_ready_event = false;

    // Run at the next tick, after its timers and promises.
    static std::deque<Callback> next_queue;
    // Run at the end of the current tick, after the host's tick.
    static std::deque<Callback> defer_queue;
    // A null callback is ignored.
    static void next(Callback callback);
    static void defer(Callback callback);
    // Seconds since the runtime module's start stamp.
    static double get_timestamp();

    // The runtime module the core creates; null restores the SDL module.
    static void set_runtime_factory(RuntimeFactory factory);

    void shutdown();
    void dispatch_event(types::SystemEventType type);
    void dispatch_window_event(types::WindowEventType type, double timestamp, int32_t window_id,
                               std::optional<int32_t> x, std::optional<int32_t> y);
    void dispatch_input_event(std::shared_ptr<types::InputEvent> event);
    // Routes the event to every part, then acts on its type.
    void onevent(const types::SystemEvent& event);

    double get_time() const;
    std::string get_uniqueid() const;
    // The base-62 text of `value` (of a random integer below 2147483647 when
    // none): digits "0"-"9", "A"-"Z", "a"-"z", most significant first.
    static std::string make_uniqueid(std::optional<double> value = std::nullopt);

    bool freeze() const { return freeze_; }
    // Dispatches se_freeze or se_unfreeze; returns `freeze`.
    bool set_freeze(bool freeze);

    void on_ready_event();
    void on_tick_event();

    // The promises, then the next queue until empty, then the defer queue
    // until empty.
    void step();
    // Each runs the callbacks queued when it started; later ones wait.
    void cycle_next_queue();
    void cycle_defer_queue();

    // Configuration.
    std::shared_ptr<api::Promise> setup_configs();
    void setup_host_config();
    std::shared_ptr<api::Promise> default_user_config();
    std::shared_ptr<types::StartupSettings> default_config() const;
    types::RenderSettings default_render_config() const;
    types::WindowSettings default_window_config() const;
    // `title` is copied as its text form: an absent one becomes "null".
    types::WindowSettings copy_window_config(const types::WindowSettings& from) const;
    // The copy has no `webgl`.
    types::RenderSettings copy_render_config(const types::RenderSettings& from) const;

private:
    explicit Loom(App* host);

    void create_extensions();
    // Routes an event in `sys_event`, or in a record of its own while another is routed.
    void route(types::SystemEventType type, std::shared_ptr<types::WindowEvent> window,
               std::shared_ptr<types::InputEvent> input);

    bool freeze_ = false;
    // How many dispatches are being routed now.
    int32_t routing_ = 0;
};

}  // namespace loom
