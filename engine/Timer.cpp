#include "engine/Timer.h"

#include <vector>

#include "utilities/base/DebugError.h"

namespace kiln {

void Timer::reset() {
    for (const auto& timer : timers.items()) timer->stop();
    timers.clear();
}

void Timer::process() {
    std::vector<std::shared_ptr<loom::api::Timer>> stopped;
    for (const auto& timer : timers) {
        if (!timer->running) stopped.push_back(timer);
    }
    for (const auto& timer : stopped) timers.erase_first(timer);
}

std::shared_ptr<loom::api::Timer> Timer::schedule(double delay, std::function<void()> fn,
                                                  bool repeat) {
    // A null function would only fail when the timer fires, far from the caller.
    DebugError::assert_not_null(static_cast<bool>(fn), "fn");
    auto timer = loom::api::Timer::create(delay);
    std::weak_ptr<loom::api::Timer> weak = timer;
    timer->run = [this, weak, fn = std::move(fn), repeat] {
        if (!repeat) {
            if (auto self = weak.lock()) {
                self->stop();
                timers.erase_first(self);
            }
        }
        auto call = fn;  // the service may be reset (and this closure's timer dropped) inside
        call();
    };
    timers.push_back(timer);
    return timer;
}

}  // namespace kiln
