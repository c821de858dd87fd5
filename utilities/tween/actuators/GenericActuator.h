#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types/Json.h"
#include "utilities/tween/NamedValues.h"
#include "utilities/tween/easing/IEasing.h"

namespace kiln::tween::actuators {

class GenericActuator;
using ActuatorPtr = std::shared_ptr<GenericActuator>;

// The base of every actuator: what a tween was asked to do (target, duration, properties), the
// options a caller sets through chained builders, the callbacks and the completion. The
// builders return the actuator itself, so calls chain.
class GenericActuator : public std::enable_shared_from_this<GenericActuator> {
public:
    using Params = std::vector<loom::types::Json>;
    using Callback = std::function<void(const Params&)>;

    GenericActuator(Target target, double duration, std::shared_ptr<NamedValues> properties);
    virtual ~GenericActuator() = default;
    GenericActuator(const GenericActuator&) = delete;
    GenericActuator& operator=(const GenericActuator&) = delete;

    // The builders.
    virtual ActuatorPtr autoVisible(bool flag = true);
    virtual ActuatorPtr delay(double seconds);
    // A null easing keeps the one the actuator has: an actuator cannot run without one.
    ActuatorPtr ease(easing::EasingPtr easing);
    // When the duration is exactly 0 the completion runs at once.
    ActuatorPtr onComplete(Callback handler, std::optional<Params> params = std::nullopt);
    ActuatorPtr onComplete(std::function<void()> handler);
    ActuatorPtr onRepeat(Callback handler, std::optional<Params> params = std::nullopt);
    ActuatorPtr onRepeat(std::function<void()> handler);
    virtual ActuatorPtr onUpdate(Callback handler, std::optional<Params> params = std::nullopt);
    ActuatorPtr onUpdate(std::function<void()> handler);
    ActuatorPtr reflect(bool flag = true);
    // A negative count repeats for ever.
    ActuatorPtr repeat(int32_t times = -1);
    ActuatorPtr reverse(bool flag = true);
    ActuatorPtr timescale(bool flag = true);
    ActuatorPtr smartRotation(bool flag = true);
    ActuatorPtr snapping(bool flag = true);

    // Writes every end value of the properties at once, in their order.
    virtual void apply();
    void callMethod(const Callback& method, const Params* params = nullptr);
    // The update callback, when there is one.
    void change();
    // With events: the update callback, then the completion callback; in every case the
    // actuator then leaves its target's library and lets go of its target.
    virtual void complete(bool sendEvent = true);
    virtual void move() {}
    virtual void pause() {}
    virtual void resume() {}
    virtual void stop(const std::shared_ptr<NamedValues>& /*properties*/, bool /*complete*/,
                      bool /*sendEvent*/) {}

    // The target while the tween runs; once it has ended, the target only while something
    // else keeps it.
    Target target() const;
    // The target's identity, which outlives the hold on it.
    const NamedValues* target_key() const { return target_key_; }

    double duration;
    std::string id;
    std::shared_ptr<NamedValues> properties;
    bool autoVisible_ = true;
    double delay_ = 0;
    easing::EasingPtr ease_;
    Callback onComplete_;
    Params onCompleteParams_;
    Callback onRepeat_;
    Params onRepeatParams_;
    Callback onUpdate_;
    Params onUpdateParams_;
    bool reflect_ = false;
    int32_t repeat_ = 0;
    bool reverse_ = false;
    bool smartRotation_ = false;
    bool snapping_ = false;
    bool special = false;
    bool timescaled = false;

protected:
    // Writes go nowhere once the target is gone (or when there is none).
    static bool writable(const NamedValues* target) { return target != nullptr && !target->gone(); }

    Target target_;

private:
    std::weak_ptr<NamedValues> weak_target_;
    const NamedValues* target_key_;
};

}  // namespace kiln::tween::actuators
