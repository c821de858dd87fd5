#pragma once

#include <memory>
#include <string>

#include "utilities/tween/IComponentPath.h"
#include "utilities/tween/actuators/SimpleActuator.h"

namespace kiln::tween::actuators {

// Moves numeric values of a target along paths: its properties map value names to paths, and
// every path starts from where its value stands when the tween begins to run.
class MotionPathActuator : public SimpleActuator {
public:
    static ActuatorPtr create(Target target, double duration,
                              std::shared_ptr<NamedValues> properties);
    using SimpleActuator::SimpleActuator;

    // Every value at its path's end.
    void apply() override;
    void initialize() override;

protected:
    double value_at(const PropertyDetails& d, double e) const override;

private:
    // The path under `name`; null for a null value; anything else fails with "Invalid Cast".
    ComponentPathPtr path_of(const std::string& name) const;
};

}  // namespace kiln::tween::actuators
