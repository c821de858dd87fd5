#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/api/DispatchList.h"
#include "platform/api/Timer.h"

namespace kiln {

class Engine;

// The engine's timer service: calls a function after a delay, once or repeatedly, on the
// platform's interval timers, and keeps every timer it made so that all can be stopped at once.
class Timer {
public:
    explicit Timer(Engine* core) : core(core) {}
    // Its timers call back into it, so none may outlive it.
    ~Timer() { reset(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    Engine* core = nullptr;
    // Every timer made by `schedule` and still registered, in scheduling order. A timer
    // stopped from outside (through the object `schedule` returned) stays until the next
    // `process`.
    loom::api::DispatchList<std::shared_ptr<loom::api::Timer>> timers;

    void init() {}
    // Once per engine update: lets go of the timers stopped since, with their functions, so a
    // long session that schedules and cancels does not grow. Running timers keep their order.
    void process();
    void destroy() { reset(); }
    void reset();

    // A one-shot timer is stopped and unregistered before `fn` runs, so `fn` may schedule
    // new timers or reset the service.
    std::shared_ptr<loom::api::Timer> schedule(double delay, std::function<void()> fn,
                                               bool repeat = false);
};

}  // namespace kiln
