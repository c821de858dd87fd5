#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "platform/core/native/Runtime.h"
#include "platform/modules/sdl/DeviceSlots.h"
#include "platform/sdl/Event.h"
#include "platform/sdl/Size.h"
#include "platform/types/ModState.h"
#include "platform/types/RenderSettings.h"
#include "platform/types/WindowSettings.h"

struct SDL_Window;
struct _SDL_GameController;
struct _SDL_Joystick;

namespace loom::modules::sdl {

// The runtime module the system runs on: SDL with its window and OpenGL
// context, the main loop that turns SDL's events into the platform's, one tick
// and one buffer swap per pass, and the window controls.
//
// Constructing it initialises SDL (timer and video are required; controllers,
// joysticks and haptics only log when SDL refuses them) and records the
// platform's start stamp. `ready` opens the window; `run` returns once the
// platform core has shut down.
class Runtime : public core::native::Runtime {
public:
    explicit Runtime(Loom* app);

    // The context made by `create_render_context`; SDL's context handle.
    void* gl = nullptr;
    SDL_Window* window = nullptr;
    // Open devices by gamepad number.
    std::map<int32_t, _SDL_GameController*> gamepads;
    // Joysticks that are not game controllers.
    std::map<int32_t, _SDL_Joystick*> joysticks;
    // Reused by `window_device_pixel_ratio` for both of its queries.
    loom::sdl::Size size;
    double window_dpr = 1.0;
    // The drawable size in pixels, as last computed.
    int32_t window_w = 0;
    int32_t window_h = 0;
    // SDL's instance ids to gamepad numbers.
    DeviceSlots slots;

    void ready() override;
    bool run() override;
    // Unless `immediate`: forgets the SDL helper's timers and quits SDL, which
    // ends the window, the context and the devices.
    void shutdown(bool immediate = false) override;
    bool window_grab(bool enable) override;
    bool window_fullscreen(bool enable, bool true_fullscreen = false) override;
    // Drawable width over window width; the previous ratio while the window
    // reports no width.
    double window_device_pixel_ratio() override;
    int32_t window_width() override;
    int32_t window_height() override;

    void window_swap() override;
    // A quit event waits in SDL's queue (SDL turns SIGINT and SIGTERM into one).
    bool quit_requested() override;
    // Runs passes until the core is shutting down; true.
    bool run_loop();
    // One pass: every pending event, one tick, one swap.
    void loop();
    // The application-lifecycle events as system events; 1 when one was
    // dispatched. Nothing installs it as an SDL event watch.
    int32_t event_watch(loom::sdl::Event event);
    // A window that loses the keyboard focus or is minimised first lets go of every key and
    // mouse button the input system holds down: their own releases go to whichever window has
    // the devices then (SDL's mouse capture leaves with the focus).
    void handle_window_ev(loom::sdl::Event event);
    // A full-screen window whose real size is not the one the module holds (nothing carried out
    // the full-screen request, while SDL reported the display's size; or a window manager sized
    // the window to what SDL already believed, so SDL told nothing): takes the real size and
    // dispatches it as a resize. A window that is not full-screen goes by what SDL reports.
    void follow_shown_size();
    // Floor of the pixel ratio times `value`.
    int32_t to_pixels(double value) const;
    // SDL's video system with a driver that shows windows (loom::sdl::start_shown_video);
    // throws the init error "... no display could be opened / `<SDL's reason>`" when there is
    // none.
    void init_video();
    void create_window();
    bool create_render_context(SDL_Window* target);
    // Makes the context current and loads the OpenGL entry points.
    void post_render_context(SDL_Window* target);
    // SDL's GL attributes, set before the window exists. A gles request
    // without a version becomes 2.0 in `render` itself.
    void apply_GL_attr(types::RenderSettings& render);
    int32_t window_flags(const types::WindowSettings& settings) const;
    // Read the actual position, size and GL attributes back into `config`.
    types::WindowSettings& update_window_config(SDL_Window* target, types::WindowSettings& config);
    types::RenderSettings& update_render_config(SDL_Window* target, types::RenderSettings& config);
    void handle_input_ev(loom::sdl::Event event);
    // Overwrites every flag of the input system's one modifier record.
    std::shared_ptr<types::ModState> to_key_mod(uint32_t mask);

private:
    void handle_joystick_device(const loom::sdl::Event& event);
    void handle_controller_device(const loom::sdl::Event& event);
    // The gamepad number of a plain joystick's or a controller's later events.
    std::optional<int32_t> joystick_number(int32_t instance) const;
    std::optional<int32_t> controller_number(int32_t instance) const;

    // Set by every window event (and at the start): only then can the real size have changed,
    // so the loop does not ask the window system on every pass.
    bool shown_size_unsure = true;
};

}  // namespace loom::modules::sdl
