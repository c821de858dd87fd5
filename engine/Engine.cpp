/*
 * Hosts the platform core and runs the engine's start-up, frame and teardown. config sets the
 * window defaults and lets the game edit them. ready loads the embedded font page, unless
 * headless, and calls init. init builds the systems, publishes them on Kiln and pigment::Services,
 * and starts the preload parcel, whose completion leads to internal_ready and the game's ready
 * hook. update and tick drive each frame and check has_shutdown after every step that may run
 * handlers. ondestroy tears the systems down in a fixed order, and the platform input hooks reach
 * Input only once initialised.
 */
#include "engine/Engine.h"

#include <cstring>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Draw.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Game.h"
#include "engine/IO.h"
#include "engine/Input.h"
#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/Physics.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Tag.h"
#include "engine/Timer.h"
#include "utilities/tween/TickSource.h"
#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "platform/Loom.h"
#include "platform/TextError.h"
#include "platform/types/Error.h"
#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/buffers/ArrayBuffer.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/buffers/Element.h"
#include "platform/core/Runtime.h"
#include "platform/embedded/Embedded.h"
#include "platform/systems/assets/AssetImage.h"
#include "platform/types/StartupSettings.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/opengl/GL.h"

namespace kiln {

namespace {

using loom::types::WindowEventType;

void log(std::string_view message) {
    loom::api::Debug::log("Engine", "kiln", message);
}

// True only when the field exists and holds a bool that is true; an int 1 or a string counts as
// false.
bool is_true(const std::map<std::string, std::any>& fields, const std::string& name) {
    auto at = fields.find(name);
    if (at == fields.end()) return false;
    const bool* value = std::any_cast<bool>(&at->second);
    return value && *value;
}

// Asserts the blob exists and copies it into a new buffer viewed as uint8 over its whole length;
// an empty blob makes a zero-length view with no copy.
std::shared_ptr<loom::api::buffers::ArrayBufferView> embedded_bytes(std::string_view name) {
    auto blob = loom::embedded::get(name);
    DebugError::assert_that(blob.has_value(), std::string(name) + " is embedded");
    auto length = static_cast<int32_t>(blob->size());
    auto buffer = loom::api::buffers::ArrayBuffer::create(length);
    if (length > 0) std::memcpy(buffer->data(), blob->data(), blob->size());
    return loom::api::buffers::ArrayBufferView::fromBuffer(loom::api::buffers::type_uint8, buffer,
                                                           0, length);
}

}  // namespace

// Each construction makes this engine the current one on the facade and shares its utils with the
// renderer's services.
Engine::Engine(Game* game_) : game(game_), emitter(std::make_unique<Emitter>()) {
    Kiln::core = this;
    Kiln::utils = std::make_shared<utils::Utils>(this);
    pigment::Services::utils = Kiln::utils;
    // The tween clock listens to the tick start of whichever engine is current.
    tween::TickSource::set({
        .subscribe =
            [](std::function<void()> step) {
                // With no current engine the subscription is dropped; otherwise the step runs on
                // every tickstart of the engine current at subscription time.
                if (Kiln::core == nullptr) return;
                Kiln::on(EngineEvent::tickstart,
                         Kiln::Handler(nullptr, "tween clock", [step](const std::any&) { step(); }));
            },
        .frame_delta = [] { return Kiln::core ? Kiln::core->frame_delta : 0.0; },
    });
}

// Kiln::core is cleared only while it still points here, so a newer engine stays current.
Engine::~Engine() {
    release_systems();
    if (Kiln::core == this) Kiln::core = nullptr;
}

void Engine::run() {
    // A second run trips the assertion, since running is never reset.
    DebugError::assert_that(!running, "running == false");
    running = true;
    platform_ = loom::Loom::create(this);
    platform_->run();
}

// shutting_down takes effect at once, so tick and window_event stop now, while the platform
// shutdown itself is deferred through Loom::next.
void Engine::shutdown() {
    shutting_down = true;
    // A weak hold: the platform core may be gone by the time the queue runs.
    std::weak_ptr<loom::Loom> platform = platform_;
    loom::Loom::next([platform] {
        if (auto core = platform.lock()) core->shutdown();
    });
}

// Yields "<build> / debug:true / os:<os> / platform:<platform>", with "null" where there is no app
// or the field is absent.
std::string Engine::runtime_info() const {
    return build + " / debug:" + ((app && app->debug) ? "true" : "false") +
           " / os:" + (app ? app->os.value_or("null") : "null") +
           " / platform:" + (app ? app->platform.value_or("null") : "null");
}

// These forward to the emitter and do nothing once ondestroy has dropped it.
void Engine::on(int32_t event, Emitter::Handler handler) {
    if (emitter) emitter->on(event, std::move(handler));
}

bool Engine::off(int32_t event, const Emitter::Handler& handler) {
    return emitter ? emitter->off(event, handler) : false;
}

void Engine::emit(int32_t event, const std::any& data) {
    if (emitter) emitter->emit(event, data);
}

// The window fields are overwritten with fixed defaults (960 by 640, resizable, windowed,
// bordered) before the game's hook sees them. An empty preload list is planted for the game to
// fill, and the hook's result replaces game_config.
std::shared_ptr<loom::types::StartupSettings> Engine::config(
    std::shared_ptr<loom::types::StartupSettings> config) {
    DebugError::assert_not_null(config, "config");
    if (config->user.is_null()) config->user = loom::types::Json::object();
    game_config = config;
    auto& window = config->window;
    window.title = "kiln game";
    window.width = 960;
    window.height = 640;
    window.resizable = true;
    window.fullscreen = false;
    window.borderless = false;
    config->extra["preload"] = Parcel::empty_list();
    game_config = game->config(game_config);
    DebugError::assert_not_null(game_config, "config", "the game's config hook returned null");
    return game_config;
}

void Engine::ready() {
    // Without embedded texts, version stays "dev" and build becomes "dev" too, replacing the
    // member's default.
    version = loom::embedded::text("version").value_or(version);
    build = version + loom::embedded::text("build").value_or("");
    log(runtime_info());
    // Headless skips the font page and the renderer and goes straight to init with no page.
    headless = is_true(game_config->extra, "headless");
    if (headless) {
        init(nullptr);
        return;
    }
    // Either outcome reaches init; a failed load only logs and passes a null page.
    auto loading = loom::systems::assets::AssetImage::load_from_bytes(
        app->assets, std::string("default.png"), embedded_bytes("default.png"));
    loading->then(
        [this](const std::any& result) {
            init(std::any_cast<std::shared_ptr<loom::systems::assets::AssetImage>>(result));
        },
        [this](const std::any& error) {
            log("failed to load default font, things will probably not look right... " +
                loom::api::value_text(error));
            init(nullptr);
        });
}

// Each system is created first, and then all are initialised in a fixed order. Debug, IO,
// resources, assets, renderer and screen are published before the init calls. Audio, draw, events,
// timer, input and physics are published only after them.
void Engine::init(std::shared_ptr<loom::systems::assets::AssetImage> font_page) {
    debug = std::make_shared<Debug>(this);
    Kiln::debug = debug;
    pigment::Services::profiler = debug;
    io = std::make_shared<IO>(this);
    Kiln::io = io;
    draw = std::make_shared<Draw>(this);
    timer = std::make_shared<Timer>(this);
    events = std::make_shared<Events>();
    audio = std::make_shared<Audio>(this);
    // Input binds to this engine's emitter by reference, so it must not outlive the emitter.
    input = std::make_shared<Input>(this, *emitter, app->input.get());
    physics = std::make_shared<Physics>(this);
    resources = std::make_shared<Resources>();
    Kiln::resources = resources;
    Kiln::assets = app->assets;
    pigment::Services::resources = resources;
    pigment::Services::assets = app->assets;
    if (!headless) {
        auto runtime = app->runtime;
        renderer = pigment::Renderer::create(
            pigment::RendererCore{game_config, [runtime] { runtime->window_swap(); }}, font_page);
        Kiln::renderer = renderer;
        pigment::Services::renderer = renderer;
    }
    // The screen starts at the runtime's current window size, in headless mode too.
    screen = std::make_shared<Screen>(this, app->runtime->window_width(),
                                      app->runtime->window_height());
    Kiln::screen = screen;
    pigment::Services::screen = screen;

    debug->init();
    io->init();
    timer->init();
    audio->init();
    input->init();
    if (!headless) renderer->init();
    physics->init();

    Kiln::audio = audio;
    Kiln::draw = draw;
    Kiln::events = events;
    Kiln::timer = timer;
    Kiln::input = input;
    if (!headless) {
        // The default camera wraps the renderer's camera view, so it exists only with a renderer;
        // the default scene is always made.
        Kiln::camera =
            Camera::create(CameraOptions{.name = "default camera", .view = renderer->camera});
    }
    Kiln::physics = physics;
    scene = Scene::create("default scene");
    Kiln::scene = scene;
    if (!headless) {
        scene->add(Kiln::camera);
        debug->create_debug_console();
    }
    internal_pre_ready();
}

void Engine::internal_pre_ready() {
    // Headless has no GL to report and loads no preload parcel.
    if (headless) {
        internal_ready();
        return;
    }
    log("opengl " + opengl::GL::versionString());
    // The lists the game filled in its config hook; a game that dropped the record loads none.
    ParcelList lists = Parcel::empty_list();
    auto at = game_config->extra.find("preload");
    if (at != game_config->extra.end()) {
        // The pointer form of any_cast yields null when the entry holds another type, and the
        // empty lists then stay.
        if (const auto* given = std::any_cast<ParcelList>(&at->second)) lists = *given;
    }
    ParcelOptions options{
        .system = resources,
        .id = "default_parcel",
        .bytes = lists.bytes,
        .texts = lists.texts,
        .jsons = lists.jsons,
        .textures = lists.textures,
        .fonts = lists.fonts,
        .shaders = lists.shaders,
        .sounds = lists.sounds,
        .oncomplete = [this](const std::shared_ptr<Parcel>&) { internal_ready(); },
        .onfailed =
            [](const ParcelFailure& failure) {
                // Rethrows a platform Error as it is, or otherwise a TextError naming the parcel;
                // either way internal_ready never runs.
                log("config / preload / failed to load");
                if (const auto* error = std::any_cast<loom::types::Error>(&failure.error)) {
                    throw *error;
                }
                throw loom::TextError("preload of `" + failure.id + "` failed");
            },
    };
    // internal_ready runs from oncomplete, so the game's ready waits for every preload list.
    preload = Parcel::create(options);
    preload->load();
}

void Engine::internal_ready() {
    if (!headless) {
        // The update and tick timers are started here because update and tick each close the
        // previous span before opening the next.
        debug->start(Tag::update, 50);
        debug->start(Tag::tick, 50);
    }
    game->ready();
    // A game that shuts down inside its ready hook gets no init event, and inited stays false, so
    // update and tick stay idle.
    if (shutting_down) return;
    emit(EngineEvent::init);
    inited = true;
    physics->reset();
}

void Engine::update(double dt) {
    // Ends and restarts the update span, which measures the time from one update to the next.
    if (has_shutdown || !inited) return;
    debug->end(Tag::update);
    debug->start(Tag::update);
    // The bus, the physics engines, the handlers and the game may shut the platform core down on
    // the spot (not through `Kiln::shutdown`): the systems are gone then, and the rest of the
    // frame is skipped.
    timer->process();
    input->process();
    audio->process();
    events->process();
    if (has_shutdown) return;
    physics->process();
    if (has_shutdown) return;
    debug->start(Tag::updates);
    {
        // One walk for every scene of the frame: an entity that moves into a scene updated
        // later in it is not updated again there.
        const Entity::StepWalk walk;
        emit(EngineEvent::update, dt);
    }
    if (has_shutdown) return;
    debug->end(Tag::updates);
    debug->start(Tag::game_update);
    game->update(dt);
    if (has_shutdown) return;
    debug->end(Tag::game_update);
    debug->process();
}

void Engine::tick(double /*delta*/) {
    // This tests shutting_down, so ticks stop as soon as a shutdown is requested, not only once it
    // is done. Headless keeps the tick timing but renders nothing.
    if (shutting_down || !inited) return;
    debug->end(Tag::tick);
    debug->start(Tag::tick);
    if (headless) return;
    debug->start(Tag::render);
    // Each phase runs its event handlers and then the game's hook; a shutdown in either ends the
    // tick and leaves the render span open.
    if (!raise(EngineEvent::prerender, {}, [this] { game->onprerender(); })) return;
    if (!raise(EngineEvent::render, {}, [this] { game->onrender(); })) return;
    renderer->process();
    if (has_shutdown) return;
    if (!raise(EngineEvent::postrender, {}, [this] { game->onpostrender(); })) return;
    debug->end(Tag::render);
    debug->render();
}

void Engine::ontickstart() {
    if (has_shutdown) return;
    emit(EngineEvent::tickstart);
}

void Engine::ontickend() {
    if (!has_shutdown) emit(EngineEvent::tickend);
}

// Every system event reaches the game's onevent, even when window_event ignored it because the
// engine was not initialised.
void Engine::onevent(const loom::types::SystemEvent& event) {
    if (event.window) window_event(*event.window);
    game->onevent(event);
}

template <class Hook>
bool Engine::raise(int32_t event, const std::any& data, Hook&& hook) {
    emit(event, data);
    if (has_shutdown) return false;
    hook();
    return !has_shutdown;
}

void Engine::resized(const loom::types::WindowEvent& event, int32_t engine_event,
                     void (Game::*hook)(const loom::types::WindowEvent&)) {
    // Missing coordinates count as 0. Screen and renderer take the new size before the handlers
    // run, so handlers see it; the result of raise is unused here.
    const int32_t x = event.x.value_or(0);
    const int32_t y = event.y.value_or(0);
    screen->internal_resized(x, y);
    if (renderer) renderer->internal_resized(x, y);
    raise(engine_event, &event, [&] { (game->*hook)(event); });
}

void Engine::window_event(const loom::types::WindowEvent& event) {
    if (shutting_down || !inited) return;
    // The generic window event comes first; a shutdown in its handlers skips the specific one.
    emit(EngineEvent::window, &event);
    if (has_shutdown) return;
    switch (event.type) {
        case WindowEventType::we_moved:
            raise(EngineEvent::window_moved, &event, [&] { game->onwindowmoved(event); });
            break;
        case WindowEventType::we_resized:
            resized(event, EngineEvent::window_resized, &Game::onwindowresized);
            break;
        case WindowEventType::we_size_changed:
            resized(event, EngineEvent::window_sizechanged, &Game::onwindowsized);
            break;
        case WindowEventType::we_minimized:
            raise(EngineEvent::window_minimized, &event, [&] { game->onwindowminimized(event); });
            break;
        case WindowEventType::we_restored:
            raise(EngineEvent::window_restored, &event, [&] { game->onwindowrestored(event); });
            break;
        // Other window event types raise only the generic event.
        default:
            break;
    }
}

void Engine::ondestroy() {
    // The destroy event and the game's hook run while every system is still alive; the systems are
    // destroyed only afterwards.
    shutting_down = true;
    log("shutting down...");
    emit(EngineEvent::destroy);
    game->ondestroy();
    if (renderer) renderer->destroy();
    if (physics) physics->destroy();
    if (input) input->destroy();
    if (audio) audio->destroy();
    if (timer) timer->destroy();
    if (events) events->destroy();
    if (debug) debug->destroy();
    release_systems();
    // The records are voided before the emitter is dropped, so records held elsewhere read as
    // empty and later on or emit calls do nothing.
    if (emitter) emitter->emitter_destroy();
    emitter.reset();
    input.reset();
    audio.reset();
    events.reset();
    timer.reset();
    debug.reset();
    Kiln::utils.reset();
    pigment::Services::clear();
    // Set last, so a frame that triggered the destroy sees it on its next check and stops.
    has_shutdown = true;
    log("goodbye.");
}

bool Engine::forwards_input() const {
    return inited && input != nullptr;
}

void Engine::onkeydown(int32_t keycode, int32_t scancode, bool repeat,
                       const std::shared_ptr<loom::types::ModState>& mod, double timestamp,
                       int32_t window_id) {
    if (forwards_input()) input->onkeydown(keycode, scancode, repeat, mod, timestamp, window_id);
}

void Engine::onkeyup(int32_t keycode, int32_t scancode, bool repeat,
                     const std::shared_ptr<loom::types::ModState>& mod, double timestamp,
                     int32_t window_id) {
    if (forwards_input()) input->onkeyup(keycode, scancode, repeat, mod, timestamp, window_id);
}

void Engine::ontextinput(const std::string& text, int32_t start, int32_t length,
                         loom::types::TextEventType type, double timestamp, int32_t window_id) {
    if (forwards_input()) input->ontextinput(text, start, length, type, timestamp, window_id);
}

void Engine::onmousedown(int32_t x, int32_t y, int32_t button, double timestamp,
                         int32_t window_id) {
    if (!forwards_input()) return;
    // The cursor is updated before input, so input handlers read the new position; wheel events
    // carry no position and skip it.
    screen->cursor->set_internal(x, y);
    input->onmousedown(x, y, button, timestamp, window_id);
}

void Engine::onmouseup(int32_t x, int32_t y, int32_t button, double timestamp, int32_t window_id) {
    if (!forwards_input()) return;
    screen->cursor->set_internal(x, y);
    input->onmouseup(x, y, button, timestamp, window_id);
}

void Engine::onmousewheel(double x, double y, double timestamp, int32_t window_id) {
    if (forwards_input()) input->onmousewheel(x, y, timestamp, window_id);
}

void Engine::onmousemove(int32_t x, int32_t y, int32_t x_rel, int32_t y_rel, double timestamp,
                         int32_t window_id) {
    if (!forwards_input()) return;
    screen->cursor->set_internal(x, y);
    input->onmousemove(x, y, x_rel, y_rel, timestamp, window_id);
}

void Engine::ontouchdown(double x, double y, double dx, double dy, int32_t touch_id,
                         double timestamp) {
    if (forwards_input()) input->ontouchdown(x, y, dx, dy, touch_id, timestamp);
}

void Engine::ontouchup(double x, double y, double dx, double dy, int32_t touch_id,
                       double timestamp) {
    if (forwards_input()) input->ontouchup(x, y, dx, dy, touch_id, timestamp);
}

void Engine::ontouchmove(double x, double y, double dx, double dy, int32_t touch_id,
                         double timestamp) {
    if (forwards_input()) input->ontouchmove(x, y, dx, dy, touch_id, timestamp);
}

void Engine::ongamepadaxis(int32_t gamepad, int32_t axis, double value, double timestamp) {
    if (forwards_input()) input->ongamepadaxis(gamepad, axis, value, timestamp);
}

void Engine::ongamepaddown(int32_t gamepad, int32_t button, double value, double timestamp) {
    if (forwards_input()) input->ongamepaddown(gamepad, button, value, timestamp);
}

void Engine::ongamepadup(int32_t gamepad, int32_t button, double value, double timestamp) {
    if (forwards_input()) input->ongamepadup(gamepad, button, value, timestamp);
}

void Engine::ongamepaddevice(int32_t gamepad, const std::string& id,
                             loom::types::GamepadDeviceEventType type, double timestamp) {
    if (forwards_input()) input->ongamepaddevice(gamepad, id, type, timestamp);
}

void Engine::oninputdown(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                         const TouchEvent* touch, const GamepadEvent* gamepad) {
    if (forwards_input()) input->oninputdown(name, key, mouse, touch, gamepad);
}

void Engine::oninputup(const std::string& name, const KeyEvent* key, const MouseEvent* mouse,
                       const TouchEvent* touch, const GamepadEvent* gamepad) {
    if (forwards_input()) input->oninputup(name, key, mouse, touch, gamepad);
}

// Uses null checks throughout, so it works after ondestroy reset some systems, and again from the
// destructor.
void Engine::release_systems() {
    if (input) input->destroy();
    // Its GL context goes with the platform core.
    if (renderer) renderer->stop = true;
    if (screen) screen->core = nullptr;
    if (io) io->core = nullptr;
    if (draw) draw->core = nullptr;
    if (timer) timer->core = nullptr;
    if (physics) physics->core = nullptr;
    if (audio) audio->core = nullptr;
    if (debug) debug->app = nullptr;
    // Its records keep the platform core, which goes with this engine.
    if (platform_ && Kiln::assets == platform_->assets) Kiln::assets.reset();
}

}  // namespace kiln
