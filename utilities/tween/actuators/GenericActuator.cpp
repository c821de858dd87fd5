/*
 * Holds the configuration shared by all actuators. The chained setters store options and callbacks
 * and return the actuator through shared_from_this, so the actuator must already be owned by a
 * shared_ptr; reflect, reverse, smartRotation and snapping also raise special. apply writes the
 * end values at once. complete runs the update and completion callbacks, leaves the library
 * through Animate::unload and drops its strong target reference, after which target() falls back
 * to the weak one.
 */
#include "utilities/tween/actuators/GenericActuator.h"

#include <utility>

#include "utilities/tween/Animate.h"

namespace kiln::tween::actuators {

namespace {

GenericActuator::Callback without_arguments(std::function<void()> handler) {
    if (!handler) return nullptr;
    // An empty handler stays empty, so the slot is cleared instead of holding a call to nothing.
    return [handler = std::move(handler)](const GenericActuator::Params&) { handler(); };
}

}  // namespace

// The easing is read from the default at construction, so replacing the default later leaves built
// actuators alone; the weak reference and key outlive the strong target.
GenericActuator::GenericActuator(Target target, double duration,
                                 std::shared_ptr<NamedValues> properties)
    : duration(duration),
      properties(std::move(properties)),
      ease_(Animate::defaultEase),
      target_(std::move(target)),
      weak_target_(target_),
      target_key_(target_.get()) {}

ActuatorPtr GenericActuator::autoVisible(bool flag) {
    autoVisible_ = flag;
    return shared_from_this();
}

ActuatorPtr GenericActuator::delay(double seconds) {
    delay_ = seconds;
    return shared_from_this();
}

ActuatorPtr GenericActuator::ease(easing::EasingPtr easing) {
    if (easing) ease_ = std::move(easing);
    return shared_from_this();
}

ActuatorPtr GenericActuator::onComplete(Callback handler, std::optional<Params> params) {
    onComplete_ = std::move(handler);
    // Missing parameters become an empty set.
    onCompleteParams_ = std::move(params).value_or(Params{});
    auto self = shared_from_this();
    // An actuator with duration 0, like one made by apply, never runs, so its completion fires
    // here at once, with events.
    if (duration == 0) complete(true);
    return self;
}

ActuatorPtr GenericActuator::onComplete(std::function<void()> handler) {
    return onComplete(without_arguments(std::move(handler)));
}

ActuatorPtr GenericActuator::onRepeat(Callback handler, std::optional<Params> params) {
    onRepeat_ = std::move(handler);
    onRepeatParams_ = std::move(params).value_or(Params{});
    return shared_from_this();
}

ActuatorPtr GenericActuator::onRepeat(std::function<void()> handler) {
    return onRepeat(without_arguments(std::move(handler)));
}

ActuatorPtr GenericActuator::onUpdate(Callback handler, std::optional<Params> params) {
    onUpdate_ = std::move(handler);
    onUpdateParams_ = std::move(params).value_or(Params{});
    return shared_from_this();
}

ActuatorPtr GenericActuator::onUpdate(std::function<void()> handler) {
    return onUpdate(without_arguments(std::move(handler)));
}

ActuatorPtr GenericActuator::reflect(bool flag) {
    reflect_ = flag;
    special = true;
    return shared_from_this();
}

ActuatorPtr GenericActuator::repeat(int32_t times) {
    repeat_ = times;
    return shared_from_this();
}

ActuatorPtr GenericActuator::reverse(bool flag) {
    reverse_ = flag;
    special = true;
    return shared_from_this();
}

ActuatorPtr GenericActuator::timescale(bool flag) {
    timescaled = flag;
    return shared_from_this();
}

ActuatorPtr GenericActuator::smartRotation(bool flag) {
    smartRotation_ = flag;
    special = true;
    return shared_from_this();
}

ActuatorPtr GenericActuator::snapping(bool flag) {
    snapping_ = flag;
    special = true;
    return shared_from_this();
}

void GenericActuator::apply() {
    if (!properties || !writable(target_.get())) return;
    // Writes in the order the properties list their names.
    for (const std::string& name : properties->names()) {
        target_->set_property(name, properties->get_property(name));
    }
}

void GenericActuator::callMethod(const Callback& method, const Params* params) {
    if (!method) return;
    // Copies: the call may replace the callback and its parameters.
    Callback call = method;
    // Null parameters pass an empty set.
    const Params arguments = params ? *params : Params{};
    call(arguments);
}

void GenericActuator::change() {
    if (onUpdate_) callMethod(onUpdate_, &onUpdateParams_);
}

void GenericActuator::complete(bool sendEvent) {
    // Held: leaving the library may drop the last other reference.
    auto self = shared_from_this();
    // Without events no callback runs, but the actuator still unloads.
    if (sendEvent) {
        change();
        if (onComplete_) callMethod(onComplete_, &onCompleteParams_);
    }
    Animate::unload(self);
    // Dropping the strong reference stops an ended actuator from keeping its target alive.
    target_ = nullptr;
}

Target GenericActuator::target() const {
    // Null once the actuator has completed and the owner has released the target.
    return target_ ? target_ : weak_target_.lock();
}

}  // namespace kiln::tween::actuators
