#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/api/DispatchList.h"
#include "platform/api/KeyedQueue.h"
#include "platform/api/Lifetime.h"
#include "platform/api/Timer.h"
#include "platform/types/Json.h"

namespace kiln {

namespace utils {
class Pattern;
}

// An event's properties: as a rule a record of named fields, or null. Shared,
// not copied: every listener of one fire gets the same value, and tagging
// writes into it.
using EventProperties = std::shared_ptr<loom::types::Json>;
using EventListener = std::function<void(const EventProperties&)>;

// One queued event.
struct EventObject {
    std::string id;
    std::string name;
    EventProperties properties;
};

// One registration: under an exact event name, or under a filter (a name with
// a "*").
struct EventConnection {
    EventListener listener;
    std::string id;
    std::string event_name;
};

// How the bus finds a connection or a queued event by its id: ids are short texts (a number in
// base 62), whose bytes make a number of their own, mixed. Longer texts keep their last eight
// bytes; whatever is found under a number is compared with the whole id.
struct EventIdKey {
    static std::size_t of(const std::string& id);
    std::optional<std::size_t> operator()(const std::shared_ptr<EventConnection>& c) const {
        return of(c->id);
    }
    std::size_t operator()(const EventObject& event) const { return of(event.id); }
};

// A bus of events named by texts: fired at once, queued until `process`, or
// scheduled on the engine's timer service (Kiln::timer). Ids come from
// Kiln::utils.
class Events {
public:
    using Connections = loom::api::DispatchList<std::shared_ptr<EventConnection>>;

    Events() = default;
    // Its scheduled timers call back into it, so none may outlive it.
    ~Events();
    Events(const Events&) = delete;
    Events& operator=(const Events&) = delete;

    // Oldest first; `dequeue` finds an event by its id without a search.
    loom::api::KeyedQueue<EventObject, EventIdKey> event_queue;
    // Every connection, each found by its id (one per id: a connection listened under an id
    // already held takes its place here).
    loom::api::DispatchList<std::shared_ptr<EventConnection>, EventIdKey> event_connections;
    std::map<std::string, std::shared_ptr<Connections>> event_slots;
    // A filter whose last listener left is forgotten, with its pattern: at once, or, when a
    // fire was walking its list then, by the fire that finds it empty. An exact name's emptied
    // list stays, since a fire of that name still counts as reaching it.
    std::map<std::string, std::shared_ptr<Connections>> event_filters;
    // The compiled pattern of every key of `event_filters` (null for an invalid one), so that
    // firing compiles nothing.
    std::map<std::string, std::shared_ptr<const utils::Pattern>> filter_patterns;
    // The pending scheduled events; an entry goes when its event fires.
    std::map<std::string, std::shared_ptr<loom::api::Timer>> event_schedules;
    int32_t event_queue_count = 0;

    // `clear`, and a dispatch running on the bus ends after the current listener, as when the
    // bus is freed; the bus stays usable.
    void destroy();
    // Cancels the scheduled events and drops every listener and queued event.
    void clear();

    // Whether `filter`, with each "*" standing for any run of characters,
    // occurs anywhere in `event_name`, ignoring case. A filter that does not
    // make a valid pattern matches nothing.
    bool does_filter_event(const std::string& filter, const std::string& event_name) const;

    // A null listener is refused. A filter that does not make a valid pattern
    // is registered, with a warning in the log.
    std::string listen(const std::string& event_name, EventListener listener);
    // False when the id is not a registered connection (also when removed already).
    bool unlisten(const std::string& connection_id);

    std::string queue(const std::string& event_name, EventProperties properties = nullptr);
    bool dequeue(const std::string& event_id);
    // Fires the events queued before it started, oldest first.
    void process();

    // Calls the listeners of every filter that matches `event_name`, then those
    // of the exact name. True when some listener list was reached. A listener
    // may free the bus (an entity's bus goes with its entity): `fire` and
    // `process` then call no one else and return at once.
    bool fire(const std::string& event_name, EventProperties properties = nullptr,
              bool tag = false);

    std::string schedule(double delay, const std::string& event_name,
                         EventProperties properties = nullptr);
    // False when the id is not a pending scheduled event.
    bool unschedule(const std::string& schedule_id);

    // Sets "_event_name_" and "_event_connection_count_" in `properties`, made
    // as an empty record when null, and returns it. Properties that are neither
    // a record nor null fail the assertion, naming the event and the value.
    EventProperties tag_properties(EventProperties properties, const std::string& event_name,
                                   int32_t count) const;

private:
    // The filter's compiled pattern, compiled once per filter text while the bus holds that
    // filter; null when it does not make a valid pattern.
    std::shared_ptr<const utils::Pattern> filter_pattern(const std::string& filter) const;
    // Erases the filter at `it`, and its pattern, when its list is empty and nothing but the
    // map holds it; true when it went.
    bool forget_filter_if_idle(std::map<std::string, std::shared_ptr<Connections>>::iterator it);

    // Calls every listener of `list`, until one frees or destroys the bus; `properties` is tagged first
    // when `tag`.
    void call(const std::shared_ptr<Connections>& list, EventProperties& properties,
              const std::string& event_name, bool tag, const loom::api::Lifetime::Watch& watch);

    loom::api::Lifetime lifetime_;
};

}  // namespace kiln
