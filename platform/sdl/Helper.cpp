#include "platform/sdl/Helper.h"

#include <mutex>
#include <optional>
#include <utility>

#include "platform/ProcessState.h"
#include "platform/TextError.h"
#include "platform/sdl/Glue.h"

namespace loom::sdl {

namespace {

// Lock order: this lock before the glue's, never the other way round. No
// callback runs while it is held.
struct Registry {
    std::mutex lock;
    std::map<int32_t, Helper::Timer> timers;
    bool timer_callback_set = false;
    std::map<int32_t, Helper::EventWatch> event_watchs;
    bool watch_callback_set = false;
};

Registry& registry() {
    static Registry state;
    return state;
}

void forget_all() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.timers.clear();
    r.timer_callback_set = false;
    r.event_watchs.clear();
    r.watch_callback_set = false;
}

const bool registered = (ProcessState::on_reset(forget_all), true);

// A copy of the record under `id`, taken under the lock so that the caller can
// run its callback without holding it.
template <class Record>
std::optional<Record> copy_of(const std::map<int32_t, Record>& records, int32_t id) {
    std::lock_guard guard(registry().lock);
    auto it = records.find(id);
    if (it == records.end()) return std::nullopt;
    return it->second;
}

}  // namespace

void Helper::quit() {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    r.timers = {};
    r.timer_callback_set = false;
}

int32_t Helper::add_timer(int32_t interval, TimerCallback callback, std::any userdata) {
    (void)registered;
    Registry& r = registry();
    // Held until the record is stored, so a timer due at once finds it.
    std::lock_guard guard(r.lock);
    if (!r.timer_callback_set) {
        r.timer_callback_set = true;
        sdl_set_timer_callback(&Helper::timer_callback);
    }
    int32_t id = sdl_add_timer(interval);
    r.timers[id] = Timer{std::move(callback), id, std::move(userdata), interval};
    return id;
}

bool Helper::remove_timer(int32_t id) {
    Registry& r = registry();
    // SDL removes the timer before its record goes: a firing in between would
    // find no record, stop the timer itself and make the removal report false.
    std::lock_guard guard(r.lock);
    auto it = r.timers.find(id);
    if (it == r.timers.end()) return false;
    bool removed = sdl_remove_timer(it->second.timerid);
    r.timers.erase(it);
    return removed;
}

int32_t Helper::timer_callback(int32_t id) {
    auto timer = copy_of(registry().timers, id);
    if (!timer || !timer->callback) return 0;
    return timer->callback(timer->interval, timer->userdata);
}

int32_t Helper::add_event_watch(WatchCallback callback, std::any userdata) {
    (void)registered;
    Registry& r = registry();
    {
        std::lock_guard guard(r.lock);
        if (!r.watch_callback_set) {
            r.watch_callback_set = true;
            sdl_set_event_watch_callback(&Helper::event_watch_callback);
        }
    }
    // Not under the lock: SDL holds its own watch lock while it calls back, and
    // the callback takes this one.
    int32_t id = sdl_add_event_watch();
    std::lock_guard guard(r.lock);
    r.event_watchs[id] = EventWatch{std::move(callback), id, std::move(userdata)};
    return id;
}

void Helper::del_event_watch(const WatchCallback& callback) {
    Registry& r = registry();
    int32_t watchid;
    {
        std::lock_guard guard(r.lock);
        auto it = r.event_watchs.begin();
        while (it != r.event_watchs.end() && !(it->second.callback == callback)) ++it;
        if (it == r.event_watchs.end()) {
            throw TextError("Can't find event watch to remove, was it added?");
        }
        watchid = it->second.watchid;
        r.event_watchs.erase(it);
    }
    sdl_del_event_watch(watchid);
}

int32_t Helper::event_watch_callback(int32_t id, const Event& event) {
    auto watch = copy_of(registry().event_watchs, id);
    if (!watch) return 1;
    if (!watch->callback) return 0;
    return watch->callback(watch->userdata, event);
}

std::map<int32_t, Helper::Timer> Helper::timers() {
    std::lock_guard guard(registry().lock);
    return registry().timers;
}

bool Helper::timer_callback_set() {
    std::lock_guard guard(registry().lock);
    return registry().timer_callback_set;
}

std::map<int32_t, Helper::EventWatch> Helper::event_watchs() {
    std::lock_guard guard(registry().lock);
    return registry().event_watchs;
}

bool Helper::watch_callback_set() {
    std::lock_guard guard(registry().lock);
    return registry().watch_callback_set;
}

}  // namespace loom::sdl
