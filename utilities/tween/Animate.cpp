#include "utilities/tween/Animate.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/ProcessState.h"

namespace kiln::tween {

namespace {

struct Entry {
    std::shared_ptr<NamedValues> target;
    Animate::Library library;
};

// Keyed by target identity; an entry keeps its target alive.
std::unordered_map<const NamedValues*, Entry>& libraries() {
    static std::unordered_map<const NamedValues*, Entry> map;
    return map;
}

const bool registered = (loom::ProcessState::on_reset([] { libraries().clear(); }), true);

// Stops the target's actuators that share a name with `properties`, newest
// first. Each stop unloads its actuator, so the walk goes over a copy.
void stop_sharing(const std::shared_ptr<NamedValues>& target, const loom::types::Json& properties) {
    Animate::Library* library = Animate::getLibrary(target, false);
    if (library == nullptr) return;
    Animate::Library older = *library;
    for (auto it = older.rbegin(); it != older.rend(); ++it) (*it)->stop(properties);
}

}  // namespace

Animate::ActuatorPtr Animate::tween(std::shared_ptr<NamedValues> target, double duration,
                                    loom::types::Json properties, bool overwrite) {
    if (target == nullptr) return nullptr;
    auto actuator =
        std::make_shared<actuators::GenericActuator>(target, duration, std::move(properties));
    // NaN counts as not above 0.
    if (!(duration > 0)) {
        stop_sharing(target, actuator->properties());
        actuator->apply();
        return actuator;
    }
    if (overwrite) stop_sharing(target, actuator->properties());
    getLibrary(target)->push_back(actuator);
    return actuator;
}

Animate::Library* Animate::getLibrary(const std::shared_ptr<NamedValues>& target,
                                      bool allowCreation) {
    auto found = libraries().find(target.get());
    if (found != libraries().end()) return &found->second.library;
    if (!allowCreation || target == nullptr) return nullptr;
    return &libraries().emplace(target.get(), Entry{target, {}}).first->second.library;
}

void Animate::advance(double delta) {
    // Over a copy: a step may complete (and unload) actuators or start new ones.
    std::vector<ActuatorPtr> running;
    for (const auto& [target, entry] : libraries())
        running.insert(running.end(), entry.library.begin(), entry.library.end());
    for (const ActuatorPtr& actuator : running) actuator->advance(delta);
}

void Animate::unload(const ActuatorPtr& actuator) {
    auto found = libraries().find(actuator->target().get());
    if (found == libraries().end()) return;
    Library& library = found->second.library;
    auto at = std::find(library.begin(), library.end(), actuator);
    if (at != library.end()) library.erase(at);
    if (library.empty()) libraries().erase(found);
}

}  // namespace kiln::tween
