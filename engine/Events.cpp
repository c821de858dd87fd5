#include "engine/Events.h"

#include <optional>
#include <utility>
#include <vector>

#include "engine/Kiln.h"
#include "engine/Timer.h"
#include "utilities/base/DebugError.h"
#include "render/common/ID.h"
#include "utilities/Pattern.h"
#include "platform/api/Debug.h"
#include "platform/types/Error.h"

namespace kiln {

namespace {

bool is_filter(const std::string& event_name) {
    return event_name.find('*') != std::string::npos;
}

// The filter as a pattern, each "*" standing for the shortest run of any
// characters; every other character keeps its meaning in a pattern.
std::string filter_source(const std::string& filter) {
    std::string source;
    for (char c : filter) {
        if (c == '*') {
            source += ".*?";
        } else {
            source += c;
        }
    }
    return source;
}

// The compiled filter, or the reason why it does not compile.
struct CompiledFilter {
    std::shared_ptr<const utils::Pattern> pattern;
    std::string error;
};

CompiledFilter compile_filter(const std::string& filter) {
    try {
        return {std::make_shared<const utils::Pattern>(filter_source(filter),
                                                 utils::Pattern::Options{.caseless = true}),
                {}};
    } catch (const loom::types::Error& e) {
        return {nullptr, e.text()};
    }
}

// What a caller handed in, in JSON form (a text in quotes), cut short when long.
std::string given_text(const loom::types::Json& value) {
    constexpr std::size_t longest = 64;
    std::string text = value.dump(-1, ' ', false, loom::types::Json::error_handler_t::replace);
    if (text.size() <= longest) return text;
    std::size_t cut = longest;
    // Not inside a character.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

// The connection listed under `id`.
auto same_id(const std::string& id) {
    return [&id](const std::shared_ptr<EventConnection>& connection) {
        return connection->id == id;
    };
}

}  // namespace

std::size_t EventIdKey::of(const std::string& id) {
    std::uint64_t number = 0;
    for (char c : id) number = number << 8 | static_cast<unsigned char>(c);
    // Texts of a few letters and digits differ in few bits, which would crowd neighbouring
    // cells of an index; mixed, every bit of the number depends on every byte.
    number ^= number >> 33;
    number *= 0xff51afd7ed558ccdULL;
    number ^= number >> 33;
    return static_cast<std::size_t>(number);
}

Events::~Events() {
    for (const auto& [id, timer] : event_schedules) timer->stop();
}

void Events::destroy() {
    clear();
    lifetime_.end();
}

void Events::clear() {
    // Stopped timers never fire, so their entries go with them.
    for (const auto& [id, timer] : event_schedules) timer->stop();
    event_schedules.clear();
    event_connections.clear();
    event_filters.clear();
    filter_patterns.clear();
    event_slots.clear();
    event_queue.clear();
}

std::shared_ptr<const utils::Pattern> Events::filter_pattern(const std::string& filter) const {
    auto cached = filter_patterns.find(filter);
    if (cached != filter_patterns.end()) return cached->second;
    return compile_filter(filter).pattern;
}

bool Events::does_filter_event(const std::string& filter, const std::string& event_name) const {
    auto pattern = filter_pattern(filter);
    return pattern && pattern->search(event_name).has_value();
}

std::string Events::listen(const std::string& event_name, EventListener listener) {
    // A null listener would only fail when its event fires, far from the caller.
    DebugError::assert_not_null(static_cast<bool>(listener), "listener");
    const bool filter = is_filter(event_name);
    auto known = filter_patterns.find(event_name);
    if (filter && (known == filter_patterns.end() || !known->second)) {
        CompiledFilter compiled = compile_filter(event_name);
        if (!compiled.pattern) {
            loom::api::Debug::log(
                "Events", "events",
                "the filter \"" + event_name +
                    "\" is not a valid pattern and matches no event: " + compiled.error);
        }
        filter_patterns[event_name] = std::move(compiled.pattern);
    }
    std::string id = ID::fresh_id();
    auto connection =
        std::make_shared<EventConnection>(EventConnection{std::move(listener), id, event_name});
    event_connections.erase_first_if(EventIdKey::of(id), same_id(id));
    event_connections.push_back(connection);
    auto& list = (filter ? event_filters : event_slots)[event_name];
    if (!list) list = std::make_shared<Connections>();
    list->push_back(std::move(connection));
    return id;
}

bool Events::unlisten(const std::string& connection_id) {
    const auto taken =
        event_connections.take_first_if(EventIdKey::of(connection_id), same_id(connection_id));
    if (!taken) return false;
    const std::shared_ptr<EventConnection> connection = *taken;
    // An emptied list stays: its exact name still counts as reached by a fire.
    for (auto* lists : {&event_slots, &event_filters}) {
        auto list = lists->find(connection->event_name);
        if (list != lists->end()) {
            list->second->erase_first(connection);
            if (lists == &event_filters) forget_filter_if_idle(list);
            return true;
        }
    }
    return false;
}

bool Events::forget_filter_if_idle(std::map<std::string, std::shared_ptr<Connections>>::iterator it) {
    // A list that a running fire walks is held there too; that fire, or a later one, forgets it
    // once the walk is over, so that a listener registered on it meanwhile is still reached.
    if (!it->second->empty() || it->second.use_count() > 1) return false;
    filter_patterns.erase(it->first);
    event_filters.erase(it);
    return true;
}

std::string Events::queue(const std::string& event_name, EventProperties properties) {
    std::string id = ID::fresh_id();
    event_queue.push_back(EventObject{id, event_name, std::move(properties)});
    return id;
}

bool Events::dequeue(const std::string& event_id) {
    return event_queue.erase_first_if(EventIdKey::of(event_id), [&](const EventObject& event) {
        return event.id == event_id;
    });
}

void Events::process() {
    const loom::api::Lifetime::Watch watch = lifetime_.watch();
    for (std::size_t n = event_queue.size(); n > 0 && !event_queue.empty(); --n) {
        EventObject event = event_queue.pop_front();
        fire(event.name, std::move(event.properties), false);
        if (watch.ended()) return;
    }
}

bool Events::fire(const std::string& event_name, EventProperties properties, bool tag) {
    const loom::api::Lifetime::Watch watch = lifetime_.watch();
    bool reached = false;
    // Walked by key, so that listeners may add or remove filters meanwhile.
    for (auto it = event_filters.begin(); it != event_filters.end();) {
        const std::string filter = it->first;
        if (!it->second->empty()) {
            std::shared_ptr<Connections> list = it->second;
            if (does_filter_event(filter, event_name)) {
                call(list, properties, event_name, tag, watch);
                reached = true;
                if (watch.ended()) return true;
            }
        }
        // An emptied filter plays no part in any fire: it goes, with its pattern, once no walk
        // holds it (its last listener may have left during this one).
        auto now = event_filters.find(filter);
        if (now != event_filters.end()) forget_filter_if_idle(now);
        it = event_filters.upper_bound(filter);
    }
    auto exact = event_slots.find(event_name);
    if (exact == event_slots.end()) return reached;
    const std::shared_ptr<Connections> list = exact->second;
    call(list, properties, event_name, tag, watch);
    return true;
}

void Events::call(const std::shared_ptr<Connections>& list, EventProperties& properties,
                  const std::string& event_name, bool tag,
                  const loom::api::Lifetime::Watch& watch) {
    if (tag) {
        properties =
            tag_properties(std::move(properties), event_name, static_cast<int32_t>(list->size()));
    }
    list->walk([&](const std::shared_ptr<EventConnection>& connection) {
        EventListener listener = connection->listener;  // the call may drop the connection
        listener(properties);
        return !watch.ended();
    });
}

std::string Events::schedule(double delay, const std::string& event_name,
                             EventProperties properties) {
    loom::api::Debug::assert_not_null(Kiln::timer, "Kiln.timer");
    std::string id = ID::fresh_id();
    // The bus stops this timer before it goes, so the call never outlives it.
    event_schedules[id] = Kiln::timer->schedule(delay, [this, id, event_name, properties] {
        event_schedules.erase(id);
        fire(event_name, properties, false);
    });
    return id;
}

bool Events::unschedule(const std::string& schedule_id) {
    auto found = event_schedules.find(schedule_id);
    if (found == event_schedules.end()) return false;
    found->second->stop();
    event_schedules.erase(found);
    return true;
}

EventProperties Events::tag_properties(EventProperties properties, const std::string& event_name,
                                       int32_t count) const {
    if (!properties) properties = std::make_shared<loom::types::Json>(loom::types::Json::object());
    if (!properties->is_object() && !properties->is_null()) {
        DebugError::fail("properties is a record",
                         "events / tagging \"" + event_name +
                             "\" needs a record of properties or none, was given " +
                             given_text(*properties));
    }
    (*properties)["_event_name_"] = event_name;
    (*properties)["_event_connection_count_"] = count;
    return properties;
}

}  // namespace kiln
