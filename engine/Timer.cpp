#include "engine/Timer.h"

#include <algorithm>

#include "utilities/base/DebugError.h"

namespace kiln {

void Timer::reset() {
    for (const auto& timer : timers) timer->stop();
    timers.clear();
}

void Timer::process() {
    std::erase_if(timers, [](const auto& timer) { return !timer->running; });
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
                auto it = std::find(timers.begin(), timers.end(), self);
                if (it != timers.end()) timers.erase(it);
            }
        }
        auto call = fn;  // the service may be reset (and this closure's timer dropped) inside
        call();
    };
    timers.push_back(timer);
    return timer;
}

}  // namespace kiln
