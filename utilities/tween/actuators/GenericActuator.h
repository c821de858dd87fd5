#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "utilities/tween/NamedValues.h"
#include "utilities/tween/easing/Quad.h"
#include "platform/types/Json.h"

namespace kiln::tween::actuators {

// Stand-in for the tweening subsystem's actuator: moves the named values of
// one target in a straight line from where they stand at its first update to
// the end values of its properties record.
class GenericActuator : public std::enable_shared_from_this<GenericActuator> {
public:
    GenericActuator(std::shared_ptr<NamedValues> target, double duration,
                    loom::types::Json properties);

    const std::shared_ptr<NamedValues>& target() const { return target_; }
    double duration() const { return duration_; }
    const loom::types::Json& properties() const { return properties_; }
    bool active() const { return active_; }

    // The callback of the completion, the easing of the progress and the
    // callback after every step; each returns the actuator.
    std::shared_ptr<GenericActuator> onComplete(std::function<void()> handler);
    std::shared_ptr<GenericActuator> ease(easing::Easing easing);
    std::shared_ptr<GenericActuator> onUpdate(std::function<void()> handler);

    // Writes the values as they stand `time` seconds after the start, then
    // calls the update callback; from `duration` on, the end values, and the
    // actuator completes and calls the completion callback.
    void update(double time);

    // Moves the actuator's own clock on by `delta` seconds and updates it.
    void advance(double delta);

    // Stops when `properties` is null or names one of this actuator's values;
    // the values stay where they are.
    void stop(const loom::types::Json& properties);

    // Writes every end value at once.
    void apply();

private:
    void complete();

    std::shared_ptr<NamedValues> target_;
    double duration_;
    loom::types::Json properties_;
    bool active_ = true;
    bool initialized_ = false;
    double elapsed_ = 0;
    std::function<void()> on_complete_;
    std::function<void()> on_update_;
    easing::Easing ease_;
    // Name, start value and change, read at the first update.
    std::vector<std::pair<std::string, std::pair<double, double>>> details_;
};

}  // namespace kiln::tween::actuators
