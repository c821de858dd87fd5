#include "platform/api/Timer.h"

#include "platform/Clock.h"
#include "platform/ProcessState.h"
#include "platform/text/Number.h"

namespace loom::api {

namespace {

Timer::Timestamp& timestamp_source() {
    static Timer::Timestamp source = timestamp_now;
    return source;
}

const bool registered = (ProcessState::on_reset([] {
                             for (auto& timer : Timer::running_timers) timer->running = false;
                             Timer::running_timers.clear();
                             Timer::set_timestamp(nullptr);
                         }),
                         true);

}  // namespace

std::shared_ptr<Timer> Timer::create(double time) {
    (void)registered;
    std::shared_ptr<Timer> timer(new Timer(time));
    running_timers.push_back(timer);
    timer->fire_at = timestamp() + time;
    timer->running = true;
    return timer;
}

void Timer::stop() {
    if (!running) return;
    running = false;
    running_timers.erase_first(shared_from_this());
}

void Timer::update() {
    double now = timestamp();
    // Timers made meanwhile are reached too. A timer that stops itself, or any timer already
    // passed, makes the walk pass over the next one, which then waits for the next update.
    running_timers.walk_shifting([now](const std::shared_ptr<Timer>& timer) {
        if (timer->running && now > timer->fire_at) {
            timer->fire_at += timer->time;
            auto run = timer->run;  // `run` may replace itself
            run();
        }
    });
}

std::shared_ptr<Timer> Timer::delay(double time, std::function<void()> f) {
    auto timer = create(time);
    // Weak: the timer owns its `run`, which must not own the timer back.
    std::weak_ptr<Timer> weak = timer;
    timer->run = [weak, f = std::move(f)] {
        if (auto self = weak.lock()) self->stop();
        f();
    };
    return timer;
}

double Timer::timestamp() {
    Timestamp source = timestamp_source();
    return source();
}

void Timer::set_timestamp(Timestamp source) {
    timestamp_source() = source ? std::move(source) : Timestamp(timestamp_now);
}

void Timer::trace_elapsed(double start, const std::source_location& where) {
    double elapsed = timestamp() - start;
    Debug::trace(text::number(elapsed) + "s",
                 TracePosition{where.file_name(), static_cast<int>(where.line()), "",
                               where.function_name()});
}

}  // namespace loom::api
