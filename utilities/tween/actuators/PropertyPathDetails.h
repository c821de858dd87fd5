#pragma once

#include <string>
#include <utility>

#include "utilities/tween/IComponentPath.h"
#include "utilities/tween/actuators/PropertyDetails.h"

namespace kiln::tween::actuators {

// A value that follows a path instead of a start and a change.
class PropertyPathDetails : public PropertyDetails {
public:
    PropertyPathDetails(NamedValues* target, std::string propertyName, ComponentPathPtr path,
                        bool isField = true)
        : PropertyDetails(target, std::move(propertyName), 0, 0, isField), path(std::move(path)) {}

    ComponentPathPtr path;
};

}  // namespace kiln::tween::actuators
