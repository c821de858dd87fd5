#pragma once

#include <memory>
#include <vector>

#include "utilities/tween/NamedValues.h"
#include "utilities/tween/actuators/GenericActuator.h"
#include "platform/types/Json.h"

namespace kiln::tween {

// Stand-in for the tween registry until the tweening subsystem exists: it
// starts actuators, keeps each target's library and applies the overwrite
// rule. The engine advances every registered actuator at each tick start.
class Animate {
public:
    using ActuatorPtr = std::shared_ptr<actuators::GenericActuator>;
    using Library = std::vector<ActuatorPtr>;

    // Animates the named values of `properties` (a record of end values) on
    // `target`. A null target starts nothing and gives null. With a duration
    // above 0 the new actuator joins the target's library, after stopping,
    // when `overwrite` is set, the target's actuators that share a name with
    // it; otherwise the end values are written at once by an actuator that
    // joins no library.
    static ActuatorPtr tween(std::shared_ptr<NamedValues> target, double duration,
                             loom::types::Json properties, bool overwrite = true);

    // The actuators registered on `target`, oldest first; null when it has none
    // and `allowCreation` is false.
    static Library* getLibrary(const std::shared_ptr<NamedValues>& target,
                               bool allowCreation = true);

    // Advances every registered actuator by `delta` seconds, oldest first.
    static void advance(double delta);

    // Takes a finished or stopped actuator out of its target's library.
    static void unload(const ActuatorPtr& actuator);
};

}  // namespace kiln::tween
