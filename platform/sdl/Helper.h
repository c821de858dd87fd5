#pragma once

#include <any>
#include <cstdint>
#include <map>

#include "platform/api/Handler.h"
#include "platform/sdl/Event.h"

namespace loom::sdl {

// Bridges SDL's event watches and timers to the system's handlers through
// registries keyed by id. The registries are locked: SDL calls back on its own
// threads.
class Helper {
public:
    // Receives the user data and a copy of the event.
    using WatchCallback = api::Handler<int32_t(const std::any& userdata, const Event& event)>;
    // Receives the interval given to add_timer and the user data; returns the
    // next interval in milliseconds, 0 to stop.
    using TimerCallback = api::Handler<int32_t(int32_t interval, const std::any& userdata)>;

    struct EventWatch {
        WatchCallback callback;
        int32_t watchid = 0;
        std::any userdata;
    };

    struct Timer {
        TimerCallback callback;
        int32_t timerid = 0;
        std::any userdata;
        int32_t interval = 0;
    };

    Helper() = delete;

    // Forgets every timer; SDL_Quit, which follows, ends them. Watches stay.
    static void quit();

    static int32_t add_timer(int32_t interval, TimerCallback callback, std::any userdata);
    // True when SDL removed a timer; false for an id without a timer.
    static bool remove_timer(int32_t id);
    // The next interval of a timer; 0 for an id without a timer, which stops it.
    static int32_t timer_callback(int32_t id);

    static int32_t add_event_watch(WatchCallback callback, std::any userdata);
    // Removes the first watch added with this callback; throws when there is none.
    static void del_event_watch(const WatchCallback& callback);
    // The watch's answer to an event; 1 (pass it on) for an id without a watch.
    static int32_t event_watch_callback(int32_t id, const Event& event);

    // Copies of the registries and flags, as they stand.
    static std::map<int32_t, Timer> timers();
    static bool timer_callback_set();
    static std::map<int32_t, EventWatch> event_watchs();
    static bool watch_callback_set();
};

}  // namespace loom::sdl
