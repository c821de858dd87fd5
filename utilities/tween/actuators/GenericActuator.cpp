#include "utilities/tween/actuators/GenericActuator.h"

#include "utilities/tween/Animate.h"

namespace kiln::tween::actuators {

namespace {

// A value read for interpolation; anything but a number or a flag counts as 0.
double as_number(const loom::types::Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    return 0;
}

}  // namespace

GenericActuator::GenericActuator(std::shared_ptr<NamedValues> target, double duration,
                                 loom::types::Json properties)
    : target_(std::move(target)), duration_(duration), properties_(std::move(properties)) {}

void GenericActuator::update(double time) {
    if (!active_) return;
    // Held: completing unloads it from its library, which may own it alone.
    auto self = shared_from_this();
    if (!initialized_) {
        initialized_ = true;
        if (properties_.is_object()) {
            for (const auto& [name, end] : properties_.items()) {
                double start = as_number(target_->get_property(name));
                details_.push_back({name, {start, as_number(end) - start}});
            }
        }
    }
    double p = time / duration_;
    if (p > 1) p = 1;
    const double eased = ease_ ? ease_(p) : p;
    for (const auto& [name, motion] : details_) {
        target_->set_property(name, motion.first + motion.second * eased);
    }
    // Copies: a callback may set new ones.
    if (auto on_update = on_update_) on_update();
    if (p == 1) {
        complete();
        if (auto on_complete = on_complete_) on_complete();
    }
}

void GenericActuator::advance(double delta) {
    if (!active_) return;
    elapsed_ += delta;
    update(elapsed_);
}

std::shared_ptr<GenericActuator> GenericActuator::onComplete(std::function<void()> handler) {
    on_complete_ = std::move(handler);
    return shared_from_this();
}

std::shared_ptr<GenericActuator> GenericActuator::ease(easing::Easing easing) {
    ease_ = std::move(easing);
    return shared_from_this();
}

std::shared_ptr<GenericActuator> GenericActuator::onUpdate(std::function<void()> handler) {
    on_update_ = std::move(handler);
    return shared_from_this();
}

void GenericActuator::stop(const loom::types::Json& properties) {
    if (!active_) return;
    if (!properties.is_null()) {
        bool shared = false;
        if (properties.is_object() && properties_.is_object()) {
            for (const auto& item : properties.items())
                shared = shared || properties_.contains(item.key());
        }
        if (!shared) return;
    }
    complete();
}

void GenericActuator::apply() {
    if (!properties_.is_object()) return;
    for (const auto& [name, end] : properties_.items()) target_->set_property(name, end);
}

void GenericActuator::complete() {
    active_ = false;
    Animate::unload(shared_from_this());
}

}  // namespace kiln::tween::actuators
