/*
 * Keeps a process-wide map from each target's identity to that target and its list of actuators,
 * and routes every tween through it. tween builds an actuator with the custom or default factory,
 * stops older actuators on the same names when overwriting, appends the new one to the target's
 * library and starts it; a duration not above 0 goes to apply instead. An actuator leaves through
 * unload, and the entry goes once its list is empty. Bulk calls walk copies, because a stop, pause
 * or callback can change the map, and a process reset clears the map and restores both defaults.
 */
#include "utilities/tween/Animate.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/ProcessState.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/TweenTimer.h"
#include "utilities/tween/actuators/MethodActuator.h"
#include "utilities/tween/actuators/MotionPathActuator.h"
#include "utilities/tween/actuators/SimpleActuator.h"
#include "utilities/tween/easing/QuadEaseOut.h"

namespace kiln::tween {

// The factory used whenever a call passes no custom one; the reset hook below puts this value
// back.
Animate::ActuatorClass Animate::defaultActuator = &actuators::SimpleActuator::create;
DefaultEase Animate::defaultEase{std::make_shared<easing::QuadEaseOut>()};

namespace {

struct Entry {
    Target target;
    Animate::Library library;
};

// Keyed by target identity; an entry holds its target while its library is not empty.
using Libraries = std::unordered_map<const NamedValues*, Entry>;

// A function-local static, so the map exists on first use whatever order the files' statics are
// initialised in.
Libraries& libraries() {
    static Libraries map;
    return map;
}

// The comma expression registers the hook while this file's statics are initialised. The hook
// clears the map without stopping any actuator.
const bool registered = (loom::ProcessState::on_reset([] {
                             libraries().clear();
                             Animate::defaultActuator = &actuators::SimpleActuator::create;
                             Animate::defaultEase = std::make_shared<easing::QuadEaseOut>();
                         }),
                         true);

// Copies of the libraries present now: a stop, pause or callback may change the map.
std::vector<Animate::Library> every_library() {
    std::vector<Animate::Library> out;
    out.reserve(libraries().size());
    for (const auto& [key, entry] : libraries()) out.push_back(entry.library);
    return out;
}

// Stops the actuators of `library` from the newest to the oldest. The walk goes over a copy:
// each stop unloads its actuator, and a callback may register new ones, which it does not see.
void stop_newest_first(Animate::Library library, const std::shared_ptr<NamedValues>& properties,
                       bool complete, bool sendEvent) {
    // Reverse iteration over the copy, so the last registered actuator is stopped first.
    for (auto it = library.rbegin(); it != library.rend(); ++it) {
        (*it)->stop(properties, complete, sendEvent);
    }
}

// Each name maps to null, so the names overload can pass a properties object; a repeated name
// replaces its slot and is listed once.
RecordPtr names_record(const std::vector<std::string>& names) {
    auto record = std::make_shared<Record>();
    for (const std::string& name : names) record->set_property(name, nullptr);
    return record;
}

}  // namespace

Animate::ActuatorPtr Animate::tween(Target target, double duration,
                                    std::shared_ptr<NamedValues> properties, bool overwrite,
                                    ActuatorClass customActuator) {
    if (!target) return nullptr;
    // NaN counts as not above 0.
    if (!(duration > 0)) return apply(std::move(target), std::move(properties), customActuator);
    // A non-empty custom factory wins over the default one.
    const ActuatorClass& make = customActuator ? customActuator : defaultActuator;
    ActuatorPtr actuator = make(target, duration, std::move(properties));
    if (overwrite) {
        if (Library* library = getLibrary(target)) {
            // Runs before the new actuator joins the library, so it is not among those stopped;
            // the older ones stop without completing and without events.
            stop_newest_first(*library, actuator->properties, false, false);
        }
    }
    // The target is not null here, so this creates the library when needed and never returns null.
    getLibrary(target)->push_back(actuator);
    // Started only after registration, so the actuator is already in its library when it begins.
    actuator->move();
    return actuator;
}

Animate::ActuatorPtr Animate::apply(Target target, std::shared_ptr<NamedValues> properties,
                                    ActuatorClass customActuator) {
    stop(target, properties);
    const ActuatorClass& make = customActuator ? customActuator : defaultActuator;
    // Built with duration 0 and never added to a library.
    ActuatorPtr actuator = make(std::move(target), 0, std::move(properties));
    actuator->apply();
    return actuator;
}

void Animate::stop(const Target& target, std::shared_ptr<NamedValues> properties, bool complete,
                   bool sendEvent) {
    if (!target) return;
    // No creation: stopping an untracked target must not leave an empty entry.
    Library* library = getLibrary(target, false);
    if (library == nullptr) return;
    stop_newest_first(*library, properties, complete, sendEvent);
}

void Animate::stop(const Target& target, const std::vector<std::string>& names, bool complete,
                   bool sendEvent) {
    stop(target, names_record(names), complete, sendEvent);
}

void Animate::stop(const ActuatorPtr& actuator, bool complete, bool sendEvent) {
    if (actuator) actuator->stop(nullptr, complete, sendEvent);
}

void Animate::pause(const Target& target) {
    if (Library* library = getLibrary(target, false)) {
        // Iterates a copy, so a pause that changes the library cannot invalidate the loop.
        for (const ActuatorPtr& actuator : Library(*library)) actuator->pause();
    }
}

void Animate::pause(const ActuatorPtr& actuator) {
    if (actuator) actuator->pause();
}

void Animate::resume(const Target& target) {
    if (Library* library = getLibrary(target, false)) {
        for (const ActuatorPtr& actuator : Library(*library)) actuator->resume();
    }
}

void Animate::resume(const ActuatorPtr& actuator) {
    if (actuator) actuator->resume();
}

void Animate::pauseAll() {
    for (const Library& library : every_library()) {
        for (const ActuatorPtr& actuator : library) actuator->pause();
    }
}

void Animate::resumeAll() {
    for (const Library& library : every_library()) {
        for (const ActuatorPtr& actuator : library) actuator->resume();
    }
}

void Animate::reset() {
    // Silent stops, without completion or events; clear then drops whatever entries remain.
    for (const Library& library : every_library())
        stop_newest_first(library, nullptr, false, false);
    libraries().clear();
}

void Animate::unload(const ActuatorPtr& actuator) {
    // Looked up by the raw pointer the actuator recorded when it was made, which still works after
    // it drops its own target reference.
    auto found = libraries().find(actuator->target_key());
    if (found == libraries().end()) return;
    Library& library = found->second.library;
    // An actuator missing from the list, such as one made by apply, leaves the list unchanged.
    auto at = std::find(library.begin(), library.end(), actuator);
    if (at != library.end()) library.erase(at);
    // Erasing the entry releases its strong reference to the target.
    if (library.empty()) libraries().erase(found);
}

Animate::Library* Animate::getLibrary(const Target& target, bool allowCreation) {
    // A null target is never inserted as a key, so it finds nothing and then gets null back.
    auto found = libraries().find(target.get());
    if (found != libraries().end()) return &found->second.library;
    if (!allowCreation || !target) return nullptr;
    return &libraries().emplace(target.get(), Entry{target, {}}).first->second.library;
}

Animate::ActuatorPtr Animate::update(const FunctionPtr& target, double duration,
                                     std::optional<loom::types::Json> start,
                                     std::optional<loom::types::Json> end, bool overwrite) {
    // Only the lists given: a missing end list is the start list.
    auto properties = std::make_shared<Record>();
    if (start) properties->set_property("start", *start);
    if (end) properties->set_property("end", *end);
    // The method factory turns the start and end lists into arguments for the function.
    return tween(target, duration, properties, overwrite, &actuators::MethodActuator::create);
}

Animate::ActuatorPtr Animate::timer(double duration, ActuatorClass customActuator) {
    // The target is a timer at 0 and the end values a timer at 1, so progress runs from 0 to 1;
    // the fresh target has no older tweens to overwrite.
    return tween(std::make_shared<TweenTimer>(0), duration, std::make_shared<TweenTimer>(1), false,
                 std::move(customActuator));
}

Animate::ActuatorPtr Animate::motionPath(Target target, double duration,
                                         std::shared_ptr<NamedValues> properties, bool overwrite) {
    return tween(std::move(target), duration, std::move(properties), overwrite,
                 &actuators::MotionPathActuator::create);
}

}  // namespace kiln::tween
