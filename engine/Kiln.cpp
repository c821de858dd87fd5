/*
 * Defines the facade's shared objects and its calls. Each call that needs the engine goes through
 * engine(), which checks Kiln::core with assert_not_null before dereferencing it, so those calls
 * work only while the engine is set. The getters and setters read or write the engine's own timing
 * fields directly, keeping no copy here. A reset of the process state clears core and drops every
 * shared object at once.
 */
#include "engine/Kiln.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Draw.h"
#include "engine/Engine.h"
#include "engine/Events.h"
#include "engine/IO.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Timer.h"
#include "utilities/base/DebugError.h"
#include "render/common/Utils.h"
#include "platform/Loom.h"
#include "platform/ProcessState.h"
#include "render/Renderer.h"

namespace kiln {

// Defined here rather than inline so that every use links this file, and with it the reset.
Engine* Kiln::core = nullptr;
std::shared_ptr<Debug> Kiln::debug;
std::shared_ptr<IO> Kiln::io;
std::shared_ptr<Draw> Kiln::draw;
std::shared_ptr<Audio> Kiln::audio;
std::shared_ptr<Timer> Kiln::timer;
std::shared_ptr<Events> Kiln::events;
std::shared_ptr<Input> Kiln::input;
std::shared_ptr<Scene> Kiln::scene;
std::shared_ptr<utils::Utils> Kiln::utils;
std::shared_ptr<Physics> Kiln::physics;
std::shared_ptr<Camera> Kiln::camera;
std::shared_ptr<Resources> Kiln::resources;
std::shared_ptr<pigment::Renderer> Kiln::renderer;
std::shared_ptr<Screen> Kiln::screen;
std::shared_ptr<loom::systems::assets::Assets> Kiln::assets;

namespace {
// The reset hook is registered when this file's statics are initialized; the bool exists only to
// make that call. The lambda nulls core and releases each shared pointer, leaving every static
// empty.
const bool registered = (loom::ProcessState::on_reset([] {
                             Kiln::core = nullptr;
                             Kiln::debug.reset();
                             Kiln::io.reset();
                             Kiln::draw.reset();
                             Kiln::audio.reset();
                             Kiln::timer.reset();
                             Kiln::events.reset();
                             Kiln::input.reset();
                             Kiln::scene.reset();
                             Kiln::utils.reset();
                             Kiln::physics.reset();
                             Kiln::camera.reset();
                             Kiln::resources.reset();
                             Kiln::renderer.reset();
                             Kiln::screen.reset();
                             Kiln::assets.reset();
                         }),
                         true);

Engine& engine() {
    DebugError::assert_not_null(Kiln::core, "Kiln.core");
    return *Kiln::core;
}
}  // namespace

// Handlers are registered on the engine itself; off returns whatever the engine's off reports.
void Kiln::on(int32_t event, Handler handler) {
    engine().on(event, std::move(handler));
}

bool Kiln::off(int32_t event, const Handler& handler) {
    return engine().off(event, handler);
}

void Kiln::next(std::function<void()> fn) {
    // An empty function is dropped here rather than passed to the platform.
    if (fn) loom::Loom::next(std::move(fn));
}

void Kiln::shutdown() {
    engine().shutdown();
}

void Kiln::showConsole(bool show) {
    // Checks the console object, not the engine: this works only while debug is set, which it is
    // not while headless.
    DebugError::assert_not_null(debug, "Kiln.debug");
    debug->set_visible(show);
}

loom::Loom* Kiln::loom() { return engine().app; }
// Reads the platform clock directly, so unlike its neighbours it needs no engine.
double Kiln::time() { return loom::Loom::get_timestamp(); }
std::string Kiln::version() { return engine().version; }
std::string Kiln::build() { return engine().build; }
// dt is the engine's frame_delta, not its tick or sim delta.
double Kiln::dt() { return engine().frame_delta; }
double Kiln::frame_start() { return engine().frame_start; }
double Kiln::frame_start_prev() { return engine().frame_start_prev; }
double Kiln::tick_start() { return engine().tick_start; }
double Kiln::tick_start_prev() { return engine().tick_start_prev; }
double Kiln::tick_delta() { return engine().tick_delta; }
double Kiln::sim_time() { return engine().sim_time; }
double Kiln::sim_delta() { return engine().sim_delta; }
double Kiln::fixed_alpha() { return engine().fixed_alpha; }
double Kiln::timescale() { return engine().timescale; }
double Kiln::fixed_delta() { return engine().fixed_delta; }
double Kiln::update_rate() { return engine().update_rate; }
bool Kiln::fixed_timestep() { return engine().fixed_timestep; }
double Kiln::frame_max_delta() { return engine().frame_max_delta; }
double Kiln::fixed_frame_time() { return engine().fixed_frame_time; }
// Each setter returns the value just stored: set_timescale(0.5) writes 0.5 into the engine and
// returns 0.5.
double Kiln::set_timescale(double value) { return engine().timescale = value; }
double Kiln::set_fixed_delta(double value) { return engine().fixed_delta = value; }
double Kiln::set_update_rate(double value) { return engine().update_rate = value; }
bool Kiln::set_fixed_timestep(bool value) { return engine().fixed_timestep = value; }
double Kiln::set_frame_max_delta(double value) { return engine().frame_max_delta = value; }
double Kiln::set_fixed_frame_time(double value) { return engine().fixed_frame_time = value; }

}  // namespace kiln
