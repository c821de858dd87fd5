/*
 * Implements the platform core's life. `run` builds the default configuration, the systems, the
 * extensions and the runtime module. It then dispatches init and ready, draining promises and
 * queues after each, and hands control to the runtime's loop. Every dispatch goes through `route`,
 * then `onevent` passes it to io, audio, input, the host and each extension in that order before
 * acting on its type. On ready, the configuration is read asynchronously before the runtime and
 * host are told they are ready. The two queues are static, and a process reset clears them and
 * restores the SDL runtime factory.
 */
#include "platform/Loom.h"

#include <any>
#include <cmath>
#include <random>
#include <string_view>

#include "platform/App.h"
#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/api/Timer.h"
#include "platform/core/Extension.h"
#include "platform/core/native/Runtime.h"
#include "platform/modules/sdl/Runtime.h"
#include "platform/systems/assets/AssetJSON.h"
#include "platform/systems/assets/Assets.h"
#include "platform/systems/audio/Audio.h"
#include "platform/systems/input/Input.h"
#include "platform/systems/io/IO.h"
#include "platform/types/Config.h"
#include "platform/types/Error.h"

namespace loom {

using types::SystemEventType;

// Static, so `next` and `defer` can queue work without a core instance.
std::deque<Loom::Callback> Loom::next_queue;
std::deque<Loom::Callback> Loom::defer_queue;

namespace {

Loom::RuntimeFactory sdl_runtime() {
    return [](Loom* app) { return std::make_shared<modules::sdl::Runtime>(app); };
}

Loom::RuntimeFactory& runtime_factory() {
    static Loom::RuntimeFactory factory = sdl_runtime();
    return factory;
}

// A process reset empties both queues and restores the SDL runtime factory.
const bool registered = (ProcessState::on_reset([] {
                             Loom::next_queue.clear();
                             Loom::defer_queue.clear();
                             Loom::set_runtime_factory(nullptr);
                         }),
                         true);

void log(std::string_view message) {
    api::Debug::log("Loom", "loom", message);
}

// Runs the callbacks at the front of `queue`, `count` of them at most.
void run_queued(std::deque<Loom::Callback>& queue, size_t count) {
    // `count` is fixed by the caller, so callbacks queued during this pass wait for a later one.
    // Each callback is moved out and popped before it runs, so it may push onto or clear the
    // queue.
    for (size_t k = 0; k < count && !queue.empty(); ++k) {
        Loom::Callback callback = std::move(queue.front());
        queue.pop_front();
        callback();
    }
}

}  // namespace

Loom::Loom(App* host)
    : host(host),
      sys_event(std::make_shared<types::SystemEvent>()),
      win_event(std::make_shared<types::WindowEvent>()) {}

// The constructor is private so that every core is owned by a `shared_ptr`, which `weak_from_this`
// in the promise callbacks needs.
std::shared_ptr<Loom> Loom::create(App* host) {
    (void)registered;
    api::Debug::assert_not_null(host, "_host", "loom App instance was null!");
    std::shared_ptr<Loom> core(new Loom(host));
    // The host gets a plain pointer; the returned `shared_ptr` owns the core.
    host->app = core.get();
    return core;
}

void Loom::run() {
    config = default_config();

    io = std::make_shared<systems::io::IO>(this);
    input = std::make_shared<systems::input::Input>(this);
    audio = std::make_shared<systems::audio::Audio>(this);
    assets = std::make_shared<systems::assets::Assets>(this);
    // An unresolvable extension name throws here, before any runtime module exists.
    create_extensions();

    RuntimeFactory make_runtime = runtime_factory();
    // The module's constructor must set `os` and `platform`; the assertions check that right
    // after.
    runtime = make_runtime(this);
    api::Debug::assert_not_null(os, "os", "init - Runtime didn't set the app.os value!");
    api::Debug::assert_not_null(platform, "platform",
                                "init - Runtime didn't set the app.platform value!");
    api::Timer::set_timestamp(&Loom::get_timestamp);

    // The init receivers run before the host's clocks start. Each `step` drains promises and both
    // queues, so work queued by init and ready runs before the runtime loop.
    dispatch_event(SystemEventType::se_init);
    host->internal_init();
    step();
    dispatch_event(SystemEventType::se_ready);
    step();

    bool ended = runtime->run();
    // A shutdown already begun, for example by a quit event, is not repeated.
    if (ended && !has_shutdown && !shutting_down) shutdown();
}

void Loom::create_extensions() {
    for (const std::string& name : types::Config::extensions) {
        core::Extension::Factory factory = core::Extension::resolve(name);
        if (!factory) {
            throw types::Error::error("Extension `" + name +
                                      "`: Type not found via Type.resolveClass!");
        }
        std::shared_ptr<core::Extension> extension = factory();
        if (!extension) {
            throw types::Error::error("Extension `" + name +
                                      "`: Instance was null on calling new()!");
        }
        extensions.push_back(std::move(extension));
    }
}

void Loom::next(Callback callback) {
    if (callback) next_queue.push_back(std::move(callback));
}

void Loom::defer(Callback callback) {
    if (callback) defer_queue.push_back(std::move(callback));
}

double Loom::get_timestamp() {
    return core::native::Runtime::timestamp();
}

void Loom::set_runtime_factory(RuntimeFactory factory) {
    runtime_factory() = factory ? std::move(factory) : sdl_runtime();
}

void Loom::shutdown() {
    // A second quit, or a shutdown requested by a receiver of se_shutdown, is logged and ignored.
    if (shutting_down) {
        log("shutdown / called again, already shutting down - ignoring");
        return;
    }
    shutting_down = true;

    // The host is told first and every part then gets the shutdown event. After that the systems
    // stop, and the runtime module goes last with `immediate_shutdown`.
    host->ondestroy();
    dispatch_event(SystemEventType::se_shutdown);

    io->shutdown();
    audio->shutdown();
    assets->shutdown();
    input->shutdown();
    runtime->shutdown(immediate_shutdown);

    has_shutdown = true;
}

void Loom::dispatch_event(SystemEventType type) {
    route(type, nullptr, nullptr);
}

void Loom::dispatch_window_event(types::WindowEventType type, double timestamp, int32_t window_id,
                                 std::optional<int32_t> x, std::optional<int32_t> y) {
    // A dispatch made from inside another routing gets a fresh record, so the outer event is not
    // overwritten.
    auto record = routing_ > 0 ? std::make_shared<types::WindowEvent>() : win_event;
    record->set(type, timestamp, window_id, x, y);
    route(SystemEventType::se_window, std::move(record), nullptr);
}

void Loom::dispatch_input_event(std::shared_ptr<types::InputEvent> event) {
    route(SystemEventType::se_input, nullptr, std::move(event));
}

void Loom::route(SystemEventType type, std::shared_ptr<types::WindowEvent> window,
                 std::shared_ptr<types::InputEvent> input) {
    auto record = routing_ > 0 ? std::make_shared<types::SystemEvent>() : sys_event;
    record->set(type, std::move(window), std::move(input));
    ++routing_;
    // The guard lowers the count even when a receiver throws.
    struct Leave {
        int32_t& routing;
        ~Leave() { --routing; }
    } leave{routing_};
    onevent(*record);
}

void Loom::onevent(const types::SystemEvent& event) {
    // Read before routing: a receiver may dispatch another event, which
    // refills the same record.
    SystemEventType type = event.type;

    io->onevent(event);
    audio->onevent(event);
    input->onevent(event);
    host->onevent(event);
    // A local index: an extension's own dispatch must not end this walk.
    for (size_t k = 0; k < extensions.size(); ++k) {
        // `i` names the extension being notified. The `shared_ptr` copy keeps it alive if the list
        // changes during its `onevent`.
        i = static_cast<int32_t>(k);
        std::shared_ptr<core::Extension> extension = extensions[k];
        extension->onevent(event);
    }

    switch (type) {
        case SystemEventType::se_ready:
            on_ready_event();
            break;
        case SystemEventType::se_tick:
            on_tick_event();
            break;
        case SystemEventType::se_shutdown:
            log("goodbye.");
            break;
        case SystemEventType::se_quit:
            shutdown();
            break;
        case SystemEventType::se_app_terminating:
            // Set before `shutdown`, so the runtime module receives true.
            immediate_shutdown = true;
            shutdown();
            break;
        default:
            break;
    }
}

double Loom::get_time() const {
    return get_timestamp();
}

std::string Loom::get_uniqueid() const {
    return make_uniqueid();
}

std::string Loom::make_uniqueid(std::optional<double> value) {
    static constexpr std::string_view digits =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    if (!value) {
        // Seeded once per process.
        static std::mt19937 random{std::random_device{}()};
        value = std::uniform_int_distribution<int32_t>(0, 2147483646)(random);
    }
    // Only finite values have digits; a negative remainder has none, so no
    // value reads outside the table.
    double v = *value;
    if (!std::isfinite(v)) return "";
    // 3843 gives remainder 61 ("z") and quotient 61, which gives "z" again and quotient 0: "zz". A
    // negative value yields "".
    double d = std::trunc(std::fmod(v, 62.0));
    double q = std::trunc(v / 62.0);
    std::string digit;
    if (d >= 0 && d < 62) digit = digits[static_cast<size_t>(d)];
    return q > 0 ? make_uniqueid(q) + digit : digit;
}

bool Loom::set_freeze(bool freeze) {
    // Set before dispatch, so receivers see the new state. While frozen, `on_tick_event` does
    // nothing.
    freeze_ = freeze;
    dispatch_event(freeze ? SystemEventType::se_freeze : SystemEventType::se_unfreeze);
    return freeze;
}

void Loom::on_ready_event() {
    api::Debug::assert_that(!had_ready_event, "had_ready_event == false",
                            "loom; the ready event should not be fired repeatedly");
    had_ready_event = true;

    // Captured weakly, so the callbacks do nothing once the core is gone.
    std::weak_ptr<Loom> weak = weak_from_this();
    setup_configs()
        ->then([weak](const std::any&) {
            std::shared_ptr<Loom> self = weak.lock();
            if (!self) return;
            // Reading a large configuration takes a while; a signal that came
            // meanwhile ends the program before the window opens.
            if (self->runtime->quit_requested()) {
                log("start-up / quit requested while reading the configuration, shutting down");
                self->shutdown();
                return;
            }
            self->runtime->ready();
            self->host->ready();
            // `on_tick_event` calls the host's tick only after this is set.
            self->ready = true;
        })
        ->error([](const std::any& reason) {
            // Turns any configuration failure into an init error.
            throw types::Error::init("loom / cannot recover from error: " +
                                     api::value_text(reason));
        });
    // Drains promises and queues, so a configuration already settled proceeds at once.
    step();
}

void Loom::on_tick_event() {
    if (freeze_) return;

    // Timers and promises come before the next queue, matching the queue's contract.
    api::Timer::update();
    api::Promises::step();
    cycle_next_queue();
    // Read after the next-queue callbacks: one of them may shut down.
    if (!shutting_down && ready) host->internal_tick();
    cycle_defer_queue();
}

// Unlike a tick, which runs one batch of each queue, this repeats until both are empty.
void Loom::step() {
    api::Promises::step();
    while (!next_queue.empty()) cycle_next_queue();
    while (!defer_queue.empty()) cycle_defer_queue();
}

void Loom::cycle_next_queue() {
    run_queued(next_queue, next_queue.size());
}

void Loom::cycle_defer_queue() {
    run_queued(defer_queue, defer_queue.size());
}

std::shared_ptr<api::Promise> Loom::setup_configs() {
    // With no configuration file named, nothing is read and the host's hook runs at once.
    if (types::Config::app_config.empty()) {
        setup_host_config();
        return api::Promise::resolve();
    }
    std::weak_ptr<Loom> weak = weak_from_this();
    return api::Promise::create(
        [weak](const api::Promise::Settle& resolve, const api::Promise::Settle&) {
            std::shared_ptr<Loom> self = weak.lock();
            if (!self) return;
            self->default_user_config()
                ->then([weak](const std::any& user) {
                    std::shared_ptr<Loom> self = weak.lock();
                    if (!self) return;
                    // Taken over, not copied: a large file's value is big.
                    const types::JsonPtr* json = std::any_cast<types::JsonPtr>(&user);
                    // A missing or null value stores an empty `Json`.
                    self->config->user = json && *json ? std::move(**json) : types::Json();
                })
                ->error([](const std::any& reason) {
                    throw types::Error::init(
                        "config / failed / default user config JSON failed to parse. Cannot "
                        "recover. " +
                        api::value_text(reason));
                })
                ->then([weak, resolve](const std::any&) {
                    std::shared_ptr<Loom> self = weak.lock();
                    if (!self) return;
                    // The host's hook runs after the user value is stored, so it can read
                    // `config->user`.
                    self->setup_host_config();
                    resolve();
                });
        });
}

void Loom::setup_host_config() {
    config = host->config(config);
    api::Debug::assert_not_null(config, "config");
}

std::shared_ptr<api::Promise> Loom::default_user_config() {
    std::weak_ptr<Loom> weak = weak_from_this();
    return api::Promise::create(
        [weak](const api::Promise::Settle& resolve, const api::Promise::Settle& reject) {
            std::shared_ptr<Loom> self = weak.lock();
            if (!self) return;
            std::string path = self->assets->path(types::Config::app_config);
            self->io->data_flow(path, &systems::assets::AssetJSON::processor)
                ->then([resolve](const std::any& user) { resolve(user); },
                       [resolve, reject](const std::any& reason) {
                           const auto* error = std::any_cast<types::Error>(&reason);
                           if (error != nullptr && error->kind() == types::Error::Kind::parse) {
                               reject(reason);
                               return;
                           }
                           log("config / user config will be null! / " + api::value_text(reason));
                           resolve();
                       });
        });
}

std::shared_ptr<types::StartupSettings> Loom::default_config() const {
    auto settings = std::make_shared<types::StartupSettings>();
    settings->window = default_window_config();
    settings->render = default_render_config();
    return settings;
}

types::RenderSettings Loom::default_render_config() const {
    return types::RenderSettings{};
}

types::WindowSettings Loom::default_window_config() const {
    return types::WindowSettings{};
}

types::WindowSettings Loom::copy_window_config(const types::WindowSettings& from) const {
    types::WindowSettings to = from;
    // `title` becomes its text form, with an absent one written as "null".
    to.title = from.title.value_or("null");
    return to;
}

types::RenderSettings Loom::copy_render_config(const types::RenderSettings& from) const {
    types::RenderSettings to = from;
    to.webgl.reset();
    return to;
}

}  // namespace loom
