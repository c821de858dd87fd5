/*
 * Drives the program on SDL: the constructor starts SDL's timer and video and, where it can, its
 * controller, joystick and haptic parts; ready opens the GL window; run repeats loop until the
 * core starts shutting down. Each loop pass drains SDL's queue, turning events into input,
 * gamepad-device and window calls on the core, then ticks and swaps buffers. Gamepads share one
 * DeviceSlots between the joysticks and gamepads handle maps, both keyed by gamepad number, so a
 * controller SDL also reports as a joystick keeps one number. Window sizes and window_dpr are
 * tracked here so mouse positions and resizes come out in drawable pixels. shutdown releases the
 * GL context and window before SDL_Quit and forgets every handle.
 */
#include "platform/modules/sdl/Runtime.h"

#include <GL/glew.h>
#include <SDL.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/sdl/Glue.h"
#include "platform/sdl/Helper.h"
#include "platform/sdl/Video.h"
#include "platform/systems/input/Input.h"
#include "platform/text/Number.h"
#include "platform/types/Error.h"
#include "platform/types/StartupSettings.h"

namespace loom::modules::sdl {

using types::GamepadDeviceEventType;
using types::SystemEventType;
using types::WindowEventType;

namespace {

void log(std::string_view message) {
    api::Debug::log("Runtime", "runtime", message);
}

// A failure text of the SDL layer: the prefix, then SDL's error in grave accents.
std::string failure(std::string_view prefix) {
    return std::string(prefix) + "`" + SDL_GetError() + "`";
}

std::string glew_failure(GLenum result) {
    // Turns load_gl's non-OK result into text; any code other than the three listed gives "Unknown
    // error".
    switch (result) {
        case 1:
            return "Missing GL version";
        case 2:
            return "Need at least OpenGL 1.1";
        case 3:
            return "Need at least GLX 1.2";
        default:
            return "Unknown error";
    }
}

SDL_Event unpack(const loom::sdl::Event& event) {
    SDL_Event copy;
    // Copies sizeof(SDL_Event) bytes out of the packed event, so its buffer must hold at least
    // that many; the union members are then read from the local copy.
    std::memcpy(&copy, event.bytes.data(), sizeof copy);
    return copy;
}

// SDL's millisecond counter as seconds.
double seconds(Uint32 timestamp) {
    return timestamp / 1000.0;
}

// The text of a fixed-size SDL text field; a missing terminator ends at the field.
template <size_t N>
std::string field_text(const char (&text)[N]) {
    return std::string(text, strnlen(text, N));
}

std::string name_or_empty(const char* name) {
    return name ? std::string(name) : std::string();
}

// -32768 gives -1.0 and 32767 gives 1.0.
double axis_value(Sint16 value) {
    // The centre value 0 gives (32768 / 65535 - 0.5) * 2, about 0.0000153, so a resting axis is
    // not exactly 0.
    return ((static_cast<double>(value) + 32768) / 65535 - 0.5) * 2;
}

// Joystick and controller input share the gamepad calls; a device without a
// gamepad number has none.
void pad_axis(systems::input::Input& input, std::optional<int32_t> number, Uint8 axis, Sint16 value,
              double time) {
    if (number) input.dispatch_gamepad_axis_event(*number, axis, axis_value(value), time);
}

void pad_button(systems::input::Input& input, std::optional<int32_t> number, Uint8 button,
                bool down, double time) {
    if (!number) return;
    if (down) {
        // A press reports the value 1.0 and a release 0.0.
        input.dispatch_gamepad_button_down_event(*number, button, 1.0, time);
    } else {
        input.dispatch_gamepad_button_up_event(*number, button, 0.0, time);
    }
}

// Opens the device at SDL's device `index` under a gamepad number of its own
// (closing a handle it replaces) and reports it added. A device that is gone
// again, or finds no free number, is left out.
template <class Handle, class Open, class Close>
void add_device(DeviceSlots& slots, std::map<int32_t, Handle*>& handles,
                systems::input::Input& input, int32_t index, const std::string& name, Open open,
                Close close, double time) {
    // The instance id is read while the index still names the device; a negative id means SDL has
    // no device at that index, and nothing is claimed.
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
    if (instance < 0) return;
    // claim returns the number this instance already has, so a controller already open as a
    // joystick, or a repeated added event, reuses it.
    std::optional<int32_t> number = slots.claim(instance);
    if (!number) {
        log("sdl / Could not add gamepad, all " + std::to_string(DeviceSlots::count) +
            " gamepad numbers are in use : `" + name + "`");
        return;
    }
    Handle* handle = open(index);
    // try_emplace inserts only when the number has no entry; otherwise the old handle is closed
    // and replaced. A failed open stores a null handle, which the removal paths check before
    // closing.
    auto [it, inserted] = handles.try_emplace(*number, handle);
    if (!inserted) {
        if (it->second != nullptr) close(it->second);
        it->second = handle;
    }
    input.dispatch_gamepad_device_event(*number, name, GamepadDeviceEventType::ge_device_added,
                                        time);
}

}  // namespace

Runtime::Runtime(Loom* app) : core::native::Runtime(app) {
    timestamp_start = timestamp_now();
    name = "sdl";
    app->config->runtime = types::Json::object();

    // Only a timer failure is fatal here; video throws inside init_video, while controller,
    // joystick and haptic failures are only logged and the program runs without them.
    if (SDL_Init(SDL_INIT_TIMER) != 0) {
        throw types::Error::init(failure("runtime / sdl / failed to init / "));
    }
    init_video();
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log(failure("sdl / Could not initialize controller : "));
    }
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        log(failure("sdl / Could not initialize joystick : "));
    }
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        log(failure("sdl / Could not initialize haptic : "));
    }
}

void Runtime::init_video() {
    // A reason is returned only on failure; an empty optional means video is up.
    if (auto reason = loom::sdl::start_shown_video()) {
        throw types::Error::init(
            "runtime / sdl / failed to init video / no display could be opened / `" + *reason +
            "`");
    }
}

void Runtime::ready() {
    // Window creation reads app->config's window and render settings, so they must be final by the
    // time ready is called.
    create_window();
}

bool Runtime::run() {
    return run_loop();
}

void Runtime::shutdown(bool immediate) {
    // An immediate shutdown leaves SDL, the window, the context and all device handles as they
    // are.
    if (immediate) return;
    loom::sdl::Helper::quit();
    // The context and window go before SDL_Quit: closing the display under a
    // live context can leave the software GL driver waiting forever on one of
    // its drawing threads, and the program never exits.
    if (gl != nullptr) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(gl);
    }
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_Quit();
    // SDL_Quit ended the rest; no handle may outlive it.
    window = nullptr;
    gl = nullptr;
    gamepads.clear();
    joysticks.clear();
    // A fresh DeviceSlots frees all sixteen gamepad numbers.
    slots = DeviceSlots{};
}

bool Runtime::window_grab(bool enable) {
    // SDL returns 0 on success, so any other result reports false.
    return SDL_SetRelativeMouseMode(enable ? SDL_TRUE : SDL_FALSE) == 0;
}

bool Runtime::window_fullscreen(bool enable, bool true_fullscreen) {
    Uint32 mode = 0;
    // True fullscreen changes the display mode, desktop fullscreen covers the screen at its
    // current mode, and 0 returns the window to windowed mode.
    if (enable) mode = true_fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    return SDL_SetWindowFullscreen(window, mode) == 0;
}

double Runtime::window_device_pixel_ratio() {
    // Example: a drawable width of 2560 over a window width of 1280 gives a ratio of 2.0.
    double drawable = loom::sdl::sdl_gl_drawable_size(window, size).w;
    double width = loom::sdl::sdl_window_size(window, size).w;
    // A window without width has no ratio; the last one stands.
    if (width <= 0) return window_dpr;
    return drawable / width;
}

int32_t Runtime::window_width() {
    // window_w is kept in drawable pixels by handle_window_ev, update_window_config and
    // follow_shown_size.
    return window_w;
}

int32_t Runtime::window_height() {
    return window_h;
}

void Runtime::window_swap() {
    SDL_GL_SwapWindow(window);
}

bool Runtime::quit_requested() {
    // SDL_QuitRequested pumps events and peeks for a queued SDL_QUIT without removing it.
    return SDL_QuitRequested();
}

bool Runtime::run_loop() {
    while (!app->shutting_down) loop();
    return true;
}

void Runtime::loop() {
    // Pumping first lets SDL_HasEvents see what the system queued since the last pass.
    SDL_PumpEvents();
    // Once the core has shut down inside this pass, SDL has quit: nothing
    // more may be asked of it.
    while (!app->has_shutdown && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) {
        // Every event goes through both handlers; each returns early on types it does not handle.
        loom::sdl::Event event = loom::sdl::sdl_poll_event();
        handle_input_ev(event);
        handle_window_ev(event);
        if (event.type() == SDL_QUIT) app->dispatch_event(SystemEventType::se_quit);
        // A handler or the quit dispatch may have shut the core down; SDL is then gone, so neither
        // the pump nor the next poll may run.
        if (app->has_shutdown) break;
        // Pumping again lets events that arrived during handling join this same pass.
        SDL_PumpEvents();
    }
    // Window events set shown_size_unsure; the re-measure runs at most once per pass, after the
    // queue is empty.
    if (!app->has_shutdown) follow_shown_size();
    // The tick goes out even after a shutdown in this pass, but no SDL call follows it.
    app->dispatch_event(SystemEventType::se_tick);
    if (!app->has_shutdown) window_swap();
}

void Runtime::follow_shown_size() {
    if (window == nullptr || !shown_size_unsure) return;
    shown_size_unsure = false;
    // Only full-screen windows are re-measured; a windowed one just clears the flag.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0) return;
    loom::sdl::Size shown{window_w, window_h};
    loom::sdl::sdl_shown_size(window, shown);
    // A non-positive size, or one equal to the tracked size, sends nothing, so later passes do not
    // repeat resize events.
    if (shown.w <= 0 || shown.h <= 0 || (shown.w == window_w && shown.h == window_h)) return;
    window_w = shown.w;
    window_h = shown.h;
    const double time = seconds(SDL_GetTicks());
    const auto id = static_cast<int32_t>(SDL_GetWindowID(window));
    // Both resized and size-changed go out, each with the measured pixel size.
    app->dispatch_window_event(WindowEventType::we_resized, time, id, shown.w, shown.h);
    app->dispatch_window_event(WindowEventType::we_size_changed, time, id, shown.w, shown.h);
}

int32_t Runtime::event_watch(loom::sdl::Event event) {
    SystemEventType type;
    // Returns 1 for each of the six app lifecycle events it forwards and 0 for every other type.
    switch (event.type()) {
        case SDL_APP_TERMINATING:
            type = SystemEventType::se_app_terminating;
            break;
        case SDL_APP_LOWMEMORY:
            type = SystemEventType::se_app_lowmemory;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            type = SystemEventType::se_app_willenterbackground;
            break;
        case SDL_APP_DIDENTERBACKGROUND:
            type = SystemEventType::se_app_didenterbackground;
            break;
        case SDL_APP_WILLENTERFOREGROUND:
            type = SystemEventType::se_app_willenterforeground;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            type = SystemEventType::se_app_didenterforeground;
            break;
        default:
            return 0;
    }
    app->dispatch_event(type);
    return 1;
}

void Runtime::handle_window_ev(loom::sdl::Event event) {
    if (event.type() != SDL_WINDOWEVENT) return;
    SDL_WindowEvent window_event = unpack(event).window;
    // Sub-types outside 1 to 14 are dropped; those inside are cast straight to WindowEventType, so
    // its values must follow SDL's numbering.
    if (window_event.event < 1 || window_event.event > 14) return;
    auto kind = static_cast<WindowEventType>(window_event.event);
    // Any window event may change the shown size, so the next loop pass re-measures a full-screen
    // window.
    shown_size_unsure = true;
    const double time = seconds(window_event.timestamp);
    const auto id = static_cast<int32_t>(window_event.windowID);
    if (kind == WindowEventType::we_focus_lost || kind == WindowEventType::we_minimized) {
        int mouse_x = 0;
        int mouse_y = 0;
        SDL_GetMouseState(&mouse_x, &mouse_y);
        // On focus loss or minimising, release_held gets the current mouse position in pixels, the
        // modifier state, the time and the window id.
        app->input->release_held(to_pixels(mouse_x), to_pixels(mouse_y),
                                 to_key_mod(SDL_GetModState()), time, id);
        // release_held may shut the core down; then no window event is sent.
        if (app->has_shutdown) return;
    }
    // Other kinds pass data1 and data2 on exactly as SDL gives them.
    int32_t x = window_event.data1;
    int32_t y = window_event.data2;
    if (kind == WindowEventType::we_resized || kind == WindowEventType::we_size_changed) {
        // The ratio is refreshed before the conversion so the new size uses it; a 640 by 480
        // window at ratio 2 becomes 1280 by 960.
        window_dpr = window_device_pixel_ratio();
        x = window_w = to_pixels(window_event.data1);
        y = window_h = to_pixels(window_event.data2);
    }
    app->dispatch_window_event(kind, time, id, x, y);
}

int32_t Runtime::to_pixels(double value) const {
    // floor rounds toward minus infinity: at ratio 1.5, 3 becomes 4 (from 4.5) and -3 becomes -5
    // (from -4.5).
    return text::to_int32(std::floor(window_dpr * value));
}

void Runtime::create_window() {
    types::WindowSettings& settings = app->config->window;
    types::RenderSettings& render = app->config->render;
    // 0 asks for no such buffer, but `apply_GL_attr` sets only values above 0: without this,
    // SDL's default 16-bit depth buffer (or what an earlier window asked for) would come along.
    // An unused depth buffer also keeps a software rasteriser from dropping what a later opaque
    // draw covers.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    // apply_GL_attr may write defaults back into render, such as a GLES version of 2.0.
    apply_GL_attr(render);

    // The requested size stands until update_window_config replaces it with the measured pixel
    // size.
    window_w = settings.width;
    window_h = settings.height;
    Uint32 flags = static_cast<Uint32>(window_flags(settings));
    const char* title = settings.title ? settings.title->c_str() : nullptr;
    window =
        SDL_CreateWindow(title, settings.x, settings.y, settings.width, settings.height, flags);
    if (window == nullptr) {
        throw types::Error::error(
            failure("runtime / sdl / failed to create platform window, unable to recover / "));
    }
    if (!create_render_context(window)) {
        throw types::Error::error(
            failure("runtime / sdl / failed to create render context, unable to recover / "));
    }
    // The context is made current before load_gl runs, and a load failure throws.
    post_render_context(window);

    // What lasts of the read-back is the module's pixel size and ratio; the
    // configuration keeps the values that were asked for.
    types::WindowSettings window_copy = app->copy_window_config(settings);
    update_window_config(window, window_copy);
    types::RenderSettings render_copy = app->copy_render_config(render);
    // The render copy gets the attributes SDL reports, which may differ from those asked for.
    update_render_config(window, render_copy);
}

bool Runtime::create_render_context(SDL_Window* target) {
    // Stored in gl, which shutdown deletes; null on failure.
    gl = SDL_GL_CreateContext(target);
    return gl != nullptr;
}

void Runtime::post_render_context(SDL_Window* target) {
    SDL_GL_MakeCurrent(target, gl);
    // GL functions are loaded only once a context is current; any result other than GLEW_OK is
    // fatal.
    const GLenum result = loom::sdl::load_gl();
    if (result != GLEW_OK) {
        throw types::Error::error(
            "runtime / sdl / failed to setup created render context, unable to recover / `" +
            glew_failure(result) + "`");
    }
}

// Colour sizes and double buffering are always set; depth, stencil and multisampling only when
// above 0, so create_window resets those to 0 beforehand.
void Runtime::apply_GL_attr(types::RenderSettings& render) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, render.red_bits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, render.green_bits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, render.blue_bits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, render.alpha_bits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (render.depth > 0) SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, render.depth);
    if (render.stencil > 0) SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, render.stencil);
    if (render.antialiasing > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, render.antialiasing);
    }

    types::OpenGLSettings& opengl = render.opengl;
    switch (opengl.profile) {
        case types::OpenGLProfile::compatibility:
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            break;
        case types::OpenGLProfile::core:
            // Core and ES profiles also ask for an accelerated visual; compatibility leaves that
            // attribute as SDL has it.
            SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
            break;
        case types::OpenGLProfile::gles:
            SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
            // An ES request without a version defaults to 2.0, written back into the settings.
            if (opengl.major == 0) {
                opengl.major = 2;
                opengl.minor = 0;
            }
            break;
        default:
            break;
    }
    // Without a version SDL's default context applies.
    if (opengl.major == 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, opengl.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, opengl.minor);
}

int32_t Runtime::window_flags(const types::WindowSettings& settings) const {
    // Every window is an OpenGL one with high-DPI drawing allowed, so its drawable size can differ
    // from its window size.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (settings.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (settings.fullscreen) {
        flags |= settings.true_fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    return static_cast<int32_t>(flags);
}

types::WindowSettings& Runtime::update_window_config(SDL_Window* target,
                                                     types::WindowSettings& config) {
    // Seeded with the requested values before the helpers fill in what SDL reports.
    loom::sdl::Size drawable{config.width, config.height};
    loom::sdl::sdl_shown_size(target, drawable);
    loom::sdl::Position position{config.x, config.y};
    loom::sdl::sdl_window_position(target, position);

    config.x = position.x;
    config.y = position.y;
    // window_w and window_h follow the shown size, and the ratio is refreshed to match.
    config.width = window_w = drawable.w;
    config.height = window_h = drawable.h;
    window_dpr = window_device_pixel_ratio();
    return config;
}

types::RenderSettings& Runtime::update_render_config(SDL_Window*, types::RenderSettings& config) {
    using loom::sdl::sdl_gl_get_attribute;
    // Reads the current context's attributes back; an unknown profile mask keeps the profile that
    // was asked for.
    config.antialiasing = sdl_gl_get_attribute(SDL_GL_MULTISAMPLESAMPLES);
    config.red_bits = sdl_gl_get_attribute(SDL_GL_RED_SIZE);
    config.green_bits = sdl_gl_get_attribute(SDL_GL_GREEN_SIZE);
    config.blue_bits = sdl_gl_get_attribute(SDL_GL_BLUE_SIZE);
    config.alpha_bits = sdl_gl_get_attribute(SDL_GL_ALPHA_SIZE);
    config.depth = sdl_gl_get_attribute(SDL_GL_DEPTH_SIZE);
    config.stencil = sdl_gl_get_attribute(SDL_GL_STENCIL_SIZE);
    config.opengl.major = sdl_gl_get_attribute(SDL_GL_CONTEXT_MAJOR_VERSION);
    config.opengl.minor = sdl_gl_get_attribute(SDL_GL_CONTEXT_MINOR_VERSION);
    switch (sdl_gl_get_attribute(SDL_GL_CONTEXT_PROFILE_MASK)) {
        case SDL_GL_CONTEXT_PROFILE_CORE:
            config.opengl.profile = types::OpenGLProfile::core;
            break;
        case SDL_GL_CONTEXT_PROFILE_COMPATIBILITY:
            config.opengl.profile = types::OpenGLProfile::compatibility;
            break;
        case SDL_GL_CONTEXT_PROFILE_ES:
            config.opengl.profile = types::OpenGLProfile::gles;
            break;
        default:
            break;
    }
    return config;
}

void Runtime::handle_input_ev(loom::sdl::Event packed) {
    systems::input::Input& input = *app->input;
    // One unpacked copy serves every branch; time is SDL's millisecond stamp in seconds.
    SDL_Event event = unpack(packed);
    double time = seconds(event.common.timestamp);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_KeyboardEvent& key = event.key;
            auto window_id = static_cast<int32_t>(key.windowID);
            std::shared_ptr<types::ModState> mod = to_key_mod(key.keysym.mod);
            if (event.type == SDL_KEYDOWN) {
                // key.repeat is nonzero for auto-repeated presses; sym and scancode pass through
                // unchanged.
                input.dispatch_key_down_event(key.keysym.sym, key.keysym.scancode, key.repeat != 0,
                                              mod, time, window_id);
            } else {
                input.dispatch_key_up_event(key.keysym.sym, key.keysym.scancode, key.repeat != 0,
                                            mod, time, window_id);
            }
            break;
        }
        case SDL_TEXTEDITING:
            // edit.start and edit.length go to the text event as SDL gives them; plain input
            // passes 0 for both.
            input.dispatch_text_event(field_text(event.edit.text), event.edit.start,
                                      event.edit.length, types::TextEventType::te_edit, time,
                                      static_cast<int32_t>(event.edit.windowID));
            break;
        case SDL_TEXTINPUT:
            input.dispatch_text_event(field_text(event.text.text), 0, 0,
                                      types::TextEventType::te_input, time,
                                      static_cast<int32_t>(event.text.windowID));
            break;
        case SDL_MOUSEMOTION: {
            const SDL_MouseMotionEvent& motion = event.motion;
            // Mouse positions and relative motion are scaled by the device pixel ratio, like
            // window sizes; wheel steps are not.
            input.dispatch_mouse_move_event(to_pixels(motion.x), to_pixels(motion.y),
                                            to_pixels(motion.xrel), to_pixels(motion.yrel), time,
                                            static_cast<int32_t>(motion.windowID));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const SDL_MouseButtonEvent& button = event.button;
            int32_t x = to_pixels(button.x);
            int32_t y = to_pixels(button.y);
            auto window_id = static_cast<int32_t>(button.windowID);
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                input.dispatch_mouse_down_event(x, y, button.button, time, window_id);
            } else {
                input.dispatch_mouse_up_event(x, y, button.button, time, window_id);
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            input.dispatch_mouse_wheel_event(event.wheel.x, event.wheel.y, time,
                                             static_cast<int32_t>(event.wheel.windowID));
            break;
        case SDL_JOYAXISMOTION:
            // joystick_number drops events from devices that are open as controllers, so each axis
            // move reaches input once.
            pad_axis(input, joystick_number(event.jaxis.which), event.jaxis.axis, event.jaxis.value,
                     time);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            pad_button(input, joystick_number(event.jbutton.which), event.jbutton.button,
                       event.type == SDL_JOYBUTTONDOWN, time);
            break;
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
            // The device handlers take the packed event and unpack their own union member.
            handle_joystick_device(packed);
            break;
        case SDL_CONTROLLERAXISMOTION:
            pad_axis(input, controller_number(event.caxis.which), event.caxis.axis,
                     event.caxis.value, time);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            pad_button(input, controller_number(event.cbutton.which), event.cbutton.button,
                       event.type == SDL_CONTROLLERBUTTONDOWN, time);
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERDEVICEREMAPPED:
            handle_controller_device(packed);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const SDL_TouchFingerEvent& finger = event.tfinger;
            // fingerId is 64-bit; only its low 32 bits become the touch id, and positions stay in
            // SDL's normalised range without pixel scaling.
            auto touch_id = static_cast<int32_t>(static_cast<uint32_t>(finger.fingerId));
            if (event.type == SDL_FINGERDOWN) {
                input.dispatch_touch_down_event(finger.x, finger.y, finger.dx, finger.dy, touch_id,
                                                time);
            } else if (event.type == SDL_FINGERUP) {
                input.dispatch_touch_up_event(finger.x, finger.y, finger.dx, finger.dy, touch_id,
                                              time);
            } else {
                input.dispatch_touch_move_event(finger.x, finger.y, finger.dx, finger.dy, touch_id,
                                                time);
            }
            break;
        }
        default:
            break;
    }
}

std::shared_ptr<types::ModState> Runtime::to_key_mod(uint32_t mask) {
    // The input's shared ModState is overwritten and returned, so every event's mod pointer refers
    // to one object holding the latest mask.
    std::shared_ptr<types::ModState> mod = app->input->mod_state;
    auto any = [mask](uint32_t bits) { return (mask & bits) != 0; };
    // Example: a mask of KMOD_LSHIFT alone sets lshift and shift but not rshift; none is true only
    // for a mask of 0.
    mod->none = mask == 0;
    mod->lshift = any(KMOD_LSHIFT);
    mod->rshift = any(KMOD_RSHIFT);
    mod->lctrl = any(KMOD_LCTRL);
    mod->rctrl = any(KMOD_RCTRL);
    mod->lalt = any(KMOD_LALT);
    mod->ralt = any(KMOD_RALT);
    mod->lmeta = any(KMOD_LGUI);
    mod->rmeta = any(KMOD_RGUI);
    mod->num = any(KMOD_NUM);
    mod->caps = any(KMOD_CAPS);
    mod->mode = any(KMOD_MODE);
    mod->ctrl = any(KMOD_CTRL);
    mod->shift = any(KMOD_SHIFT);
    mod->alt = any(KMOD_ALT);
    mod->meta = any(KMOD_GUI);
    return mod;
}

// Added events carry SDL's device index, every later event the device's
// instance id; both become the device's gamepad number.
void Runtime::handle_joystick_device(const loom::sdl::Event& packed) {
    SDL_JoyDeviceEvent device = unpack(packed).jdevice;
    double time = seconds(device.timestamp);

    if (device.type == SDL_JOYDEVICEADDED) {
        // On an added event, which is the device index.
        int32_t index = device.which;
        // A controller's device events come as controller events.
        if (SDL_IsGameController(index)) return;
        // The joystick is opened with SDL_JoystickOpen and stored in joysticks under its gamepad
        // number.
        add_device(slots, joysticks, *app->input, index,
                   name_or_empty(SDL_JoystickNameForIndex(index)), SDL_JoystickOpen,
                   SDL_JoystickClose, time);
        return;
    }

    SDL_JoystickID instance = device.which;
    // On removal which is the instance id; an id without a number was never added or is already
    // gone.
    std::optional<int32_t> number = slots.find(instance);
    if (!number) return;
    auto it = joysticks.find(*number);
    if (it == joysticks.end()) return;
    // The name is read before the handle is closed.
    std::string name = it->second ? name_or_empty(SDL_JoystickName(it->second)) : "";
    if (it->second) SDL_JoystickClose(it->second);
    joysticks.erase(it);
    // A joystick that has become a controller is reported gone by its
    // controller event.
    if (gamepads.contains(*number)) return;
    // Only now is the number freed and the removal reported.
    slots.release(instance);
    app->input->dispatch_gamepad_device_event(*number, name,
                                              GamepadDeviceEventType::ge_device_removed, time);
}

void Runtime::handle_controller_device(const loom::sdl::Event& packed) {
    SDL_ControllerDeviceEvent device = unpack(packed).cdevice;
    double time = seconds(device.timestamp);

    if (device.type == SDL_CONTROLLERDEVICEADDED) {
        int32_t index = device.which;
        // A joystick already open under the same instance keeps its number, since claim returns
        // it, so both maps share one key.
        add_device(slots, gamepads, *app->input, index,
                   name_or_empty(SDL_GameControllerNameForIndex(index)), SDL_GameControllerOpen,
                   SDL_GameControllerClose, time);
        return;
    }

    SDL_JoystickID instance = device.which;
    // controller_number also requires an entry in gamepads, so a removal or remap for an unopened
    // controller is ignored.
    std::optional<int32_t> number = controller_number(instance);
    if (!number) return;
    // operator[] finds an existing entry here, since controller_number has checked the key.
    SDL_GameController* handle = gamepads[*number];
    // The device is gone from SDL's list: its name comes from the open handle.
    std::string name = handle ? name_or_empty(SDL_GameControllerName(handle)) : "";
    if (device.type == SDL_CONTROLLERDEVICEREMAPPED) {
        // A remap keeps the handle and number and only reports the change.
        app->input->dispatch_gamepad_device_event(*number, name,
                                                  GamepadDeviceEventType::ge_device_remapped, time);
        return;
    }
    if (handle) SDL_GameControllerClose(handle);
    gamepads.erase(*number);
    // Gone also as the plain joystick it may have been opened as first.
    if (auto joystick = joysticks.find(*number); joystick != joysticks.end()) {
        if (joystick->second) SDL_JoystickClose(joystick->second);
        joysticks.erase(joystick);
    }
    // The number is freed after both maps drop it, so a device added next meets no leftover handle
    // under it.
    slots.release(instance);
    app->input->dispatch_gamepad_device_event(*number, name,
                                              GamepadDeviceEventType::ge_device_removed, time);
}

std::optional<int32_t> Runtime::joystick_number(int32_t instance) const {
    std::optional<int32_t> number = slots.find(instance);
    // Only a plain joystick's own events pass: a controller's come twice.
    if (!number || !joysticks.contains(*number) || gamepads.contains(*number)) return std::nullopt;
    return number;
}

std::optional<int32_t> Runtime::controller_number(int32_t instance) const {
    std::optional<int32_t> number = slots.find(instance);
    // Unlike joystick_number, a controller may also have an entry in joysticks.
    if (!number || !gamepads.contains(*number)) return std::nullopt;
    return number;
}

}  // namespace loom::modules::sdl
