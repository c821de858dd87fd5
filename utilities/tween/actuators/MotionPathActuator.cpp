/*
 * Moves target values along component paths. initialize sets each path's start to the value's
 * current reading on the target and records one path entry per name. value_at then reads the path
 * at the eased progress instead of using start plus change. Names whose value is null are skipped.
 */
#include "utilities/tween/actuators/MotionPathActuator.h"

#include "platform/TextError.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/actuators/PropertyPathDetails.h"

namespace kiln::tween::actuators {

ActuatorPtr MotionPathActuator::create(Target target, double duration,
                                       std::shared_ptr<NamedValues> properties) {
    return std::make_shared<MotionPathActuator>(std::move(target), duration, std::move(properties));
}

ComponentPathPtr MotionPathActuator::path_of(const std::string& name) const {
    // Only a Record can hold paths; any other property holder is accepted only for a null value.
    if (const auto* record = dynamic_cast<const Record*>(properties.get()))
        return record->path(name);
    if (properties->get_property(name).is_null()) return nullptr;
    throw loom::TextError("Invalid Cast");
}

void MotionPathActuator::apply() {
    if (!properties) return;
    for (const std::string& name : properties->names()) {
        // Names without a path leave the target untouched.
        if (ComponentPathPtr path = path_of(name)) setField(target_.get(), name, path->get_end());
    }
}

void MotionPathActuator::initialize() {
    if (properties) {
        for (const std::string& name : properties->names()) {
            ComponentPathPtr path = path_of(name);
            if (!path) continue;
            const bool isField = target_ && target_->has(name);
            path->start = as_number(getField(target_.get(), name));
            propertyDetails.push_back(
                std::make_unique<PropertyPathDetails>(target_.get(), name, path, isField));
        }
    }
    detailsLength = static_cast<int32_t>(propertyDetails.size());
    initialized = true;
}

double MotionPathActuator::value_at(const PropertyDetails& d, double e) const {
    // The cast holds because initialize stores only PropertyPathDetails.
    return static_cast<const PropertyPathDetails&>(d).path->calculate(e);
}

}  // namespace kiln::tween::actuators
