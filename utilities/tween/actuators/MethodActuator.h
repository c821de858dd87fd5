#pragma once

#include <memory>

#include "utilities/tween/Function.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/actuators/SimpleActuator.h"

namespace kiln::tween::actuators {

// Tweens the arguments of a function call and calls the function (its target, a
// `kiln::tween::Function`) with the current arguments at every frame. Its properties hold a
// `start` and an `end` list of arguments; arguments that are not numbers keep their start.
class MethodActuator : public SimpleActuator {
public:
    static ActuatorPtr create(Target target, double duration,
                              std::shared_ptr<NamedValues> properties);
    MethodActuator(Target target, double duration, std::shared_ptr<NamedValues> properties);

    // Calls the function once with the end list.
    void apply() override;
    // Calls the function with the current arguments, then completes.
    void complete(bool sendEvent = true) override;
    void initialize() override;
    void update(double time) override;

    Function::Arguments currentParameters;
    // The current value of each argument, under "param" and its index.
    RecordPtr tweenProperties = std::make_shared<Record>();

private:
    void call_with_current();

    loom::types::Json start_;
    loom::types::Json end_;
};

}  // namespace kiln::tween::actuators
