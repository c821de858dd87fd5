/*
 * Drives the host application's timing for each core tick. `internal_init` seeds every clock one
 * fixed frame back, and `internal_tick` measures the time since the previous tick. It then runs
 * either the variable step or the fixed-step accumulator, and finally calls `tick` once. The
 * variable step calls `update` at most once and may be held back by `update_rate`. The fixed step
 * calls `update` zero or more times with a constant step and keeps the remainder in
 * `fixed_overflow` and `fixed_alpha`.
 */
#include "platform/App.h"

#include <thread>

#include "platform/Loom.h"

namespace loom {

double App::now() {
    return Loom::get_timestamp();
}

void App::internal_init() {
    sim_time = 0;
    fixed_frame_time = 1.0 / 60;

    double t = now();
    tick_start = t;
    // The first tick's delta becomes the time since init plus one fixed frame, so it is never
    // zero.
    tick_start_prev = t - fixed_frame_time;
    tick_delta = fixed_frame_time;

    double f = now();
    frame_start = f;
    frame_start_prev = f - fixed_frame_time;
    sim_delta = fixed_frame_time;
    frame_delta = fixed_frame_time;
}

void App::internal_tick() {
    ontickstart();

    double t = now();
    tick_start = t;
    tick_delta = t - tick_start_prev;
    tick_start_prev = t;

    if (fixed_timestep) {
        internal_tick_fixed_timestep();
    } else {
        internal_tick_default();
    }

    tick(tick_delta);
    ontickend();
    std::this_thread::yield();
}

void App::internal_tick_default() {
    if (update_rate != 0) {
        // `next_tick` starts at 0, so the first call passes. A held-back call returns before
        // `frame_start_prev` moves, so the next `frame_delta` spans the skipped ticks.
        if (next_tick > now()) return;
        // The clock is read again, so the wait counts from now. With update_rate 0.1 and an update
        // at 5.03, the next waits until about 5.13.
        next_tick = now() + update_rate;
    }

    frame_start = tick_start;
    frame_delta = frame_start - frame_start_prev;
    frame_start_prev = frame_start;
    // A 2 s stall with frame_max_delta 0.25 advances the simulation by 0.25 times `timescale`.
    if (frame_delta > frame_max_delta) frame_delta = frame_max_delta;

    double d = fixed_delta != 0 ? fixed_delta : frame_delta;
    sim_delta = d * timescale;
    sim_time += sim_delta;
    update(sim_delta);
}

void App::internal_tick_fixed_timestep() {
    double f = now();
    frame_start = f;
    frame_delta = f - frame_start_prev;
    frame_start_prev = f;

    sim_delta = frame_delta * timescale;
    // Here the clamp applies after scaling by `timescale`.
    if (sim_delta > frame_max_delta) sim_delta = frame_max_delta;
    fixed_overflow += sim_delta;

    double step = fixed_frame_time * timescale;
    // Only a positive step that still changes the accumulator lets the loop
    // end; any other step runs no update at all.
    bool can_step = fixed_frame_time > 0 && timescale > 0;
    // With step 1/60 and an overflow of 0.04, two updates run, leaving about 0.0067 and a
    // `fixed_alpha` of about 0.4.
    while (can_step && fixed_overflow >= fixed_frame_time &&
           fixed_overflow - step < fixed_overflow) {
        update(step);
        sim_time += step;
        fixed_overflow -= step;
    }
    fixed_alpha = fixed_overflow / fixed_frame_time;
}

}  // namespace loom
