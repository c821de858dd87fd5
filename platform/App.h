#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types/Enums.h"
#include "platform/types/ModState.h"
#include "platform/types/StartupSettings.h"
#include "platform/types/SystemEvent.h"

namespace loom {

class Loom;

// The host application that the platform core runs. Its hooks do nothing by
// default (`config` returns the record it is given); it owns the frame timing:
// once per host tick it measures time, decides how much simulated time passes
// and how often `update` runs, and calls `tick` once.
class App {
public:
    virtual ~App() = default;

    // The platform core hosting this application; set by the core.
    Loom* app = nullptr;

    // All times are seconds on the platform timestamp.
    double timescale = 1;
    // When not 0, the variable step updates with this instead of the frame time.
    double fixed_delta = 0;
    // When not 0, the least time between two variable-step updates.
    double update_rate = 0;
    double tick_start = 1.0 / 60;
    double tick_start_prev = 0;
    double tick_delta = 1.0 / 60;
    double frame_start = 1.0 / 60;
    double frame_start_prev = 0;
    double frame_delta = 1.0 / 60;
    double frame_max_delta = 0.25;
    double sim_delta = 1.0 / 60;
    double sim_time = 0;
    // Part of a fixed step left in the accumulator, as a fraction of a step.
    double fixed_alpha = 1;
    bool fixed_timestep = false;
    // `internal_init` sets 1/60.
    double fixed_frame_time = 0.0167;
    double fixed_overflow = 0;
    double next_tick = 0;

    virtual std::shared_ptr<types::StartupSettings> config(
        std::shared_ptr<types::StartupSettings> config) {
        return config;
    }
    virtual void ready() {}
    virtual void update(double /*delta*/) {}
    virtual void tick(double /*delta*/) {}
    virtual void ondestroy() {}
    virtual void onevent(const types::SystemEvent& /*event*/) {}
    virtual void ontickstart() {}
    virtual void ontickend() {}

    virtual void onkeydown(int32_t /*keycode*/, int32_t /*scancode*/, bool /*repeat*/,
                           const std::shared_ptr<types::ModState>& /*mod*/, double /*timestamp*/,
                           int32_t /*window_id*/) {}
    virtual void onkeyup(int32_t /*keycode*/, int32_t /*scancode*/, bool /*repeat*/,
                         const std::shared_ptr<types::ModState>& /*mod*/, double /*timestamp*/,
                         int32_t /*window_id*/) {}
    virtual void ontextinput(const std::string& /*text*/, int32_t /*start*/, int32_t /*length*/,
                             types::TextEventType /*type*/, double /*timestamp*/,
                             int32_t /*window_id*/) {}
    virtual void onmousedown(int32_t /*x*/, int32_t /*y*/, int32_t /*button*/, double /*timestamp*/,
                             int32_t /*window_id*/) {}
    virtual void onmouseup(int32_t /*x*/, int32_t /*y*/, int32_t /*button*/, double /*timestamp*/,
                           int32_t /*window_id*/) {}
    virtual void onmousewheel(double /*x*/, double /*y*/, double /*timestamp*/,
                              int32_t /*window_id*/) {}
    virtual void onmousemove(int32_t /*x*/, int32_t /*y*/, int32_t /*x_rel*/, int32_t /*y_rel*/,
                             double /*timestamp*/, int32_t /*window_id*/) {}
    virtual void ontouchdown(double /*x*/, double /*y*/, double /*dx*/, double /*dy*/,
                             int32_t /*touch_id*/, double /*timestamp*/) {}
    virtual void ontouchup(double /*x*/, double /*y*/, double /*dx*/, double /*dy*/,
                           int32_t /*touch_id*/, double /*timestamp*/) {}
    virtual void ontouchmove(double /*x*/, double /*y*/, double /*dx*/, double /*dy*/,
                             int32_t /*touch_id*/, double /*timestamp*/) {}
    virtual void ongamepadaxis(int32_t /*gamepad*/, int32_t /*axis*/, double /*value*/,
                               double /*timestamp*/) {}
    virtual void ongamepaddown(int32_t /*gamepad*/, int32_t /*button*/, double /*value*/,
                               double /*timestamp*/) {}
    virtual void ongamepadup(int32_t /*gamepad*/, int32_t /*button*/, double /*value*/,
                             double /*timestamp*/) {}
    virtual void ongamepaddevice(int32_t /*gamepad*/, const std::string& /*id*/,
                                 types::GamepadDeviceEventType /*type*/, double /*timestamp*/) {}

    // Called by the core once, after the init event: starts the clocks.
    void internal_init();
    // Called by the core on every tick while it is ready and not shutting down.
    void internal_tick();
    // One variable step, unless the update rate holds it back.
    void internal_tick_default();
    // One fixed-step frame: as many updates as the accumulator allows.
    void internal_tick_fixed_timestep();

private:
    // Seconds on the platform timestamp.
    static double now();
};

}  // namespace loom
