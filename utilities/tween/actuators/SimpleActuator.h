#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types/Json.h"
#include "utilities/tween/actuators/GenericActuator.h"
#include "utilities/tween/actuators/PropertyDetails.h"

namespace kiln::tween::actuators {

class SimpleActuator;
using SimpleActuatorPtr = std::shared_ptr<SimpleActuator>;

// The default actuator: moves numeric named values of one target from where they stand when
// the tween begins to the end values of its properties, along its easing, once per engine tick.
// Its static part is the tween clock, which advances every moved actuator at each tick start.
class SimpleActuator : public GenericActuator {
public:
    static ActuatorPtr create(Target target, double duration,
                              std::shared_ptr<NamedValues> properties);

    SimpleActuator(Target target, double duration, std::shared_ptr<NamedValues> properties);

    ActuatorPtr autoVisible(bool flag = true) override;
    ActuatorPtr delay(double seconds) override;
    using GenericActuator::onUpdate;
    ActuatorPtr onUpdate(Callback handler, std::optional<Params> params = std::nullopt) override;
    void move() override;
    void pause() override;
    void resume() override;
    void stop(const std::shared_ptr<NamedValues>& properties, bool complete,
              bool sendEvent) override;

    // Reads plainly when the object holds the name, else through its getter.
    static loom::types::Json getField(const NamedValues* target, std::string_view name);
    static void setField(NamedValues* target, std::string_view name,
                         const loom::types::Json& value);
    static void setProperty(const PropertyDetails& details, const loom::types::Json& value);
    // Reads the start values; run by the first update.
    virtual void initialize();
    // Writes the values at the clock time `time`.
    virtual void update(double time);

    double timeOffset = 0;
    bool active = true;
    bool cacheVisible = false;
    int32_t detailsLength = 0;
    bool initialized = false;
    bool paused = false;
    double pauseTime = 0;
    std::vector<std::unique_ptr<PropertyDetails>> propertyDetails;
    bool sendChange = false;
    bool setVisible = false;
    double startTime;
    bool toggleVisible = false;
    bool has_timescaled_starttime = false;

    // The clock: every moved actuator not dropped yet, in the order of their moves.
    static std::vector<SimpleActuatorPtr> actuators;
    static int32_t actuatorsLength;
    // Whether the clock listens to the current engine's tick start.
    static bool addedEvent;
    // The sum of the engine's frame deltas, unscaled, since the clock first listened.
    static double update_timer;
    // The platform time read at the latest tick start.
    static double current_time;
    // The step run at every tick start.
    static void on_internal_update();

protected:
    // The clock time this actuator runs on, as of the latest tick.
    double clock_time() const { return timescaled ? update_timer : current_time; }
    // Whether the target was destroyed by its owner; the tween then ends, writing nothing.
    bool end_if_target_gone();
    // The value of one entry at the eased progress e.
    virtual double value_at(const PropertyDetails& d, double e) const;
    // At progress 1: the last cycle's completion, or the start of the next cycle. False when
    // the actuator completed.
    bool end_cycle(double time);
    // The visibility handling at the end of a fade.
    void hide_if_faded_out();
};

// A value read for interpolation; a flag counts as 1 or 0, anything else that is not a number
// as 0.
double as_number(const loom::types::Json& value);

// floor(v + 0.5) as a 32-bit integer; values beyond the range are clamped to its ends, and NaN
// gives 0.
int32_t snap(double value);

}  // namespace kiln::tween::actuators
