#pragma once

#include <string>
#include <utility>

#include "utilities/tween/NamedValues.h"

namespace kiln::tween::actuators {

// One tweened value. The target is held by the actuator that owns these details. `end` is the
// end value as given: start + change can miss it in the last bit, and a tween ends exactly on it.
class PropertyDetails {
public:
    PropertyDetails(NamedValues* target, std::string propertyName, double start, double change,
                    bool isField = true)
        : change(change),
          isField(isField),
          propertyName(std::move(propertyName)),
          start(start),
          target(target),
          end(start + change) {}
    virtual ~PropertyDetails() = default;

    double change;
    bool isField;
    std::string propertyName;
    double start;
    NamedValues* target;
    double end;
};

}  // namespace kiln::tween::actuators
