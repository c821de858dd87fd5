/*
 * Runs the physics manager's fixed step and passes the engine's per-frame calls on to its engines.
 * `reset` replaces any running step timer with a repeating one at `step_rate` that calls
 * `fixed_update`. `fixed_update` wraps the engines' `update` between `step_start` and `step_end`
 * announcements, each carrying the scaled step. `process`, `render` and `destroy` call every
 * listed engine in list order.
 */
#include "engine/Physics.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "utilities/base/DebugError.h"

namespace kiln {

namespace {
// Walks by position, re-reading the length, so an engine added during the walk is reached.
template <class F>
void each(std::vector<std::shared_ptr<PhysicsEngine>>& engines, F call) {
    for (size_t i = 0; i < engines.size(); ++i) {
        // Copied out so the engine stays owned through its call even if a push_back during the
        // call reallocates the vector.
        auto engine = engines[i];
        call(*engine);
    }
}
}  // namespace

void Physics::stop_timer() {
    if (timer) timer->stop();
    timer.reset();
}

void Physics::reset() {
    stop_timer();
    if (step_rate != 0) {
        DebugError::assert_not_null(Kiln::timer, "Kiln.timer");
        // The callback holds a raw `this`, which is why the destructor stops the timer.
        timer = Kiln::timer->schedule(step_rate, [this] { fixed_update(); }, true);
    }
}

double Physics::announced_step() const {
    // Example: a step_delta of 1/60 and a timescale of 0.5 announce 1/120; without a core the
    // delta is announced unscaled.
    return step_delta * (core ? core->timescale : 1.0);
}

void Physics::fixed_update() {
    if (Kiln::debug) Kiln::debug->start(tag_physics);
    emit(PhysicsEvent::step_start, announced_step());
    update();
    emit(PhysicsEvent::step_end, announced_step());
    if (Kiln::debug) Kiln::debug->end(tag_physics);
}

void Physics::update() {
    each(engines, [](PhysicsEngine& e) { e.update(); });
}

void Physics::process() {
    each(engines, [](PhysicsEngine& e) { e.process(); });
}

void Physics::render() {
    each(engines, [](PhysicsEngine& e) { e.render(); });
}

void Physics::destroy() {
    stop_timer();
    each(engines, [](PhysicsEngine& e) { e.destroy(); });
}

double Physics::set_step_rate(double seconds) {
    // Rate and delta move together; a rate of 0 leaves the step stopped, since reset schedules
    // nothing for it.
    step_rate = step_delta = seconds;
    reset();
    return step_rate;
}

}  // namespace kiln
