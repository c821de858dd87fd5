#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/types/Json.h"
#include "utilities/tween/Function.h"
#include "utilities/tween/NamedValues.h"
#include "utilities/tween/actuators/GenericActuator.h"
#include "utilities/tween/easing/IEasing.h"

namespace kiln::tween {

// The registry's default easing. Assigning none keeps the easing it holds, as an actuator's
// `ease` does: an actuator cannot run without one.
class DefaultEase {
public:
    explicit DefaultEase(easing::EasingPtr easing) : easing_(std::move(easing)) {}
    DefaultEase& operator=(easing::EasingPtr easing) {
        if (easing) easing_ = std::move(easing);
        return *this;
    }
    operator const easing::EasingPtr&() const { return easing_; }

private:
    easing::EasingPtr easing_;
};

// The one entry point of the tweens: makes actuators, keeps every target's library of
// actuators (in the order they were registered), applies the overwrite rule, and stops, pauses
// and resumes tweens by target or all at once. A library holds its target while it is not
// empty; once a target's last tween has ended or stopped, nothing here holds it.
class Animate {
public:
    using ActuatorPtr = actuators::ActuatorPtr;
    using Library = std::vector<ActuatorPtr>;
    // Builds an actuator from (target, duration, properties).
    using ActuatorClass = std::function<ActuatorPtr(Target, double, std::shared_ptr<NamedValues>)>;

    // The property actuator, unless replaced.
    static ActuatorClass defaultActuator;
    // A quadratic ease-out, unless replaced; every new actuator takes this very easing.
    static DefaultEase defaultEase;

    // Animates the named values of `target` toward the end values of `properties`. A null
    // target starts nothing and gives null. A duration that is not above 0 writes the end
    // values at once (`apply`).
    static ActuatorPtr tween(Target target, double duration,
                             std::shared_ptr<NamedValues> properties, bool overwrite = true,
                             ActuatorClass customActuator = nullptr);
    // Stops the target's tweens that share a name with `properties` (with their callbacks),
    // then writes the end values at once through an actuator that joins no library.
    static ActuatorPtr apply(Target target, std::shared_ptr<NamedValues> properties,
                             ActuatorClass customActuator = nullptr);

    // Stops the target's actuators that tween one of the names of `properties` (all of them
    // when it is null), or one of `names`, newest first.
    static void stop(const Target& target, std::shared_ptr<NamedValues> properties = nullptr,
                     bool complete = false, bool sendEvent = true);
    static void stop(const Target& target, const std::vector<std::string>& names,
                     bool complete = false, bool sendEvent = true);
    // Stops that one actuator, whatever it tweens.
    static void stop(const ActuatorPtr& actuator, bool complete = false, bool sendEvent = true);

    static void pause(const Target& target);
    static void pause(const ActuatorPtr& actuator);
    static void resume(const Target& target);
    static void resume(const ActuatorPtr& actuator);
    static void pauseAll();
    static void resumeAll();
    // Stops everything silently and forgets every library.
    static void reset();

    // Takes an ended actuator out of its target's library.
    static void unload(const ActuatorPtr& actuator);
    // The target's library; with `allowCreation` an absent one is made, else null.
    static Library* getLibrary(const Target& target, bool allowCreation = true);

    // Calls `target` at every frame with arguments tweened from `start` to `end` (lists).
    static ActuatorPtr update(const FunctionPtr& target, double duration,
                              std::optional<loom::types::Json> start = std::nullopt,
                              std::optional<loom::types::Json> end = std::nullopt,
                              bool overwrite = true);
    // A tween of a fresh object's progress from 0 to 1; the caller adds the callbacks.
    static ActuatorPtr timer(double duration, ActuatorClass customActuator = nullptr);
    // Moves values of `target` along the paths of `properties`.
    static ActuatorPtr motionPath(Target target, double duration,
                                  std::shared_ptr<NamedValues> properties, bool overwrite = true);
};

}  // namespace kiln::tween
