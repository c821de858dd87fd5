#pragma once

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/api/Debug.h"
#include "platform/api/DispatchList.h"

namespace loom::api {

// An interval timer on the platform timestamp. Nothing drives it but `update`,
// which the platform core calls once per tick, so a timer fires during a tick,
// at most once per tick.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Timestamp = std::function<double()>;

    // A running timer, first due `time` seconds from now.
    static std::shared_ptr<Timer> create(double time);
    virtual ~Timer() = default;

    double time = 0.0;
    double fire_at = 0.0;
    bool running = false;
    std::function<void()> run = [] {};

    // Out of `running_timers` for good; a stopped timer never fires again.
    virtual void stop();

    // In creation order; a timer is listed exactly while it runs. A stopped timer leaves
    // without a search.
    static inline DispatchList<std::shared_ptr<Timer>> running_timers;

    // Fires every running timer whose due time `timestamp()` has passed.
    static void update();

    // A one-shot timer calling `f` once; stopping it first cancels the call.
    static std::shared_ptr<Timer> delay(double time, std::function<void()> f);

    // Calls `f`, traces its duration in seconds followed by "s" with the
    // caller's position, and returns what `f` returned.
    template <class F>
    static auto measure(F&& f, std::source_location where = std::source_location::current()) {
        double start = timestamp();
        if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            f();
            trace_elapsed(start, where);
        } else {
            auto result = f();
            trace_elapsed(start, where);
            return result;
        }
    }

    // The platform timestamp that timers run on. Until the platform core
    // installs its own it is the platform clock's reading.
    static double timestamp();
    static void set_timestamp(Timestamp source);

protected:
    explicit Timer(double time) : time(time) {}

private:
    static void trace_elapsed(double start, const std::source_location& where);
};

}  // namespace loom::api
