/*
 * Tweens the arguments of a function call. The constructor fixes the start and end lists from the
 * properties and fills in any that are missing. initialize creates one tweened entry for each
 * numeric start argument, kept in its own record. Each update, and the completion, copies every
 * argument back out of that record and calls the target function with the list. apply skips the
 * tween and calls once with the end list.
 */
#include "utilities/tween/actuators/MethodActuator.h"

#include <string>

namespace kiln::tween::actuators {

using loom::types::Json;

namespace {

// Names the record entry for an argument index: index 2 gives "param2".
std::string param(size_t index) {
    return "param" + std::to_string(index);
}

// Anything that is not an array counts as an empty list, so a scalar start or end yields no
// arguments.
size_t count(const Json& list) {
    return list.is_array() ? list.size() : 0;
}

}  // namespace

ActuatorPtr MethodActuator::create(Target target, double duration,
                                   std::shared_ptr<NamedValues> properties) {
    return std::make_shared<MethodActuator>(std::move(target), duration, std::move(properties));
}

MethodActuator::MethodActuator(Target target, double duration,
                               std::shared_ptr<NamedValues> properties)
    : SimpleActuator(std::move(target), duration, std::move(properties)) {
    if (!this->properties) this->properties = std::make_shared<Record>();
    if (!this->properties->has("start")) this->properties->set_property("start", Json::array());
    // A missing end copies start, so every argument stays where it began; with neither given, both
    // are empty arrays.
    if (!this->properties->has("end")) {
        this->properties->set_property("end", this->properties->get_property("start"));
    }
    start_ = this->properties->get_property("start");
    end_ = this->properties->get_property("end");
    // One slot per start argument; call_with_current fills every slot before each call.
    currentParameters.assign(count(start_), nullptr);
}

void MethodActuator::initialize() {
    for (size_t i = 0; i < count(start_); ++i) {
        const std::string name = param(i);
        const Json& s = start_[i];
        tweenProperties->set_property(name, s);
        if (!s.is_number()) continue;
        const double from = s.get<double>();
        // A missing end entry targets 0, and a non-numeric one goes through as_number: start [10]
        // with end [] moves from 10 to 0.
        const double to = i < count(end_) ? as_number(end_[i]) : 0;
        propertyDetails.push_back(
            std::make_unique<PropertyDetails>(tweenProperties.get(), name, from, to - from, true));
        // Puts back the given end so the last frame lands exactly on it.
        propertyDetails.back()->end = to;
    }
    detailsLength = static_cast<int32_t>(propertyDetails.size());
    initialized = true;
}

void MethodActuator::call_with_current() {
    for (size_t i = 0; i < count(start_); ++i) {
        currentParameters[i] = tweenProperties->get_property(param(i));
    }
    auto* function = dynamic_cast<Function*>(target_.get());
    if (function != nullptr && function->call) {
        // A copy: the call may replace the function it came from.
        const auto call = function->call;
        call(currentParameters);
    }
}

void MethodActuator::update(double time) {
    // Kept alive across the step, whose completion may drop the last other reference.
    auto self = shared_from_this();
    SimpleActuator::update(time);
    // A step that completed has already called through complete, so only an active tween calls
    // here.
    if (active) call_with_current();
}

void MethodActuator::complete(bool sendEvent) {
    call_with_current();
    SimpleActuator::complete(sendEvent);
}

void MethodActuator::apply() {
    auto* function = dynamic_cast<Function*>(target_.get());
    if (function == nullptr || !function->call) return;
    const auto call = function->call;
    // A non-array end gives an empty argument list.
    call(end_.is_array() ? Function::Arguments(end_.begin(), end_.end()) : Function::Arguments{});
}

}  // namespace kiln::tween::actuators
