#pragma once

#include <string>
#include <utility>

#include "utilities/tween/NamedValues.h"

namespace kiln::tween::actuators {

// One tweened value. The target is held by the actuator that owns these details.
class PropertyDetails {
public:
    PropertyDetails(NamedValues* target, std::string propertyName, double start, double change,
                    bool isField = true)
        : change(change),
          isField(isField),
          propertyName(std::move(propertyName)),
          start(start),
          target(target) {}
    virtual ~PropertyDetails() = default;

    double change;
    bool isField;
    std::string propertyName;
    double start;
    NamedValues* target;
};

}  // namespace kiln::tween::actuators
