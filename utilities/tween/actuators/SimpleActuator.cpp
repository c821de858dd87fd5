/*
 * Runs tweens against a shared clock. move appends an actuator to the static list. At each tick
 * start the clock calls update on every active entry whose offset has passed. update reads the
 * start values on its first run, eases the progress and writes each value, then either completes
 * or begins the next cycle. The constructor subscribes the clock once per engine generation, and
 * the reset hook wipes all static state.
 */
#include "utilities/tween/actuators/SimpleActuator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Loom.h"
#include "platform/ProcessState.h"
#include "utilities/tween/TickSource.h"

namespace kiln::tween::actuators {

using loom::types::Json;

std::vector<SimpleActuatorPtr> SimpleActuator::actuators;
int32_t SimpleActuator::actuatorsLength = 0;
bool SimpleActuator::addedEvent = false;
double SimpleActuator::update_timer = 0;
double SimpleActuator::current_time = 0;

namespace {

// The engine the clock listens to, counted by its tick source.
uint64_t subscribed_generation = 0;

// The comma yields true, so the reset hook is registered during static initialization.
const bool registered = (loom::ProcessState::on_reset([] {
                             SimpleActuator::actuators.clear();
                             SimpleActuator::actuatorsLength = 0;
                             SimpleActuator::addedEvent = false;
                             SimpleActuator::update_timer = 0;
                             SimpleActuator::current_time = 0;
                             subscribed_generation = 0;
                         }),
                         true);

void subscribe_clock() {
    const TickSource& source = TickSource::current();
    // A second subscription is skipped unless the engine was replaced since, which shows as a new
    // generation.
    if (SimpleActuator::addedEvent && subscribed_generation == TickSource::generation()) return;
    // Without a subscribe hook, addedEvent stays false, so the next constructor tries again.
    if (!source.subscribe) return;
    SimpleActuator::addedEvent = true;
    subscribed_generation = TickSource::generation();
    source.subscribe(&SimpleActuator::on_internal_update);
}

bool is_true(const Json& value) {
    // Only a JSON true counts; 1 or "true" do not.
    return value.is_boolean() && value.get<bool>();
}

bool is_rotation(const std::string& name) {
    return name == "rotation" || name == "rotationX" || name == "rotationY" || name == "rotationZ";
}

}  // namespace

double as_number(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    return 0;
}

int32_t snap(double value) {
    // Rounds half up: 2.5 gives 3, and -2.5 gives -2.
    const double rounded = std::floor(value + 0.5);
    if (std::isnan(rounded)) return 0;
    // Clamping comes before the cast, because converting a double outside the int32 range is
    // undefined.
    if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

ActuatorPtr SimpleActuator::create(Target target, double duration,
                                   std::shared_ptr<NamedValues> properties) {
    return std::make_shared<SimpleActuator>(std::move(target), duration, std::move(properties));
}

SimpleActuator::SimpleActuator(Target target, double duration,
                               std::shared_ptr<NamedValues> properties)
    : GenericActuator(std::move(target), duration, std::move(properties)),
      startTime(loom::Loom::get_timestamp()) {
    subscribe_clock();
}

void SimpleActuator::on_internal_update() {
    const TickSource& source = TickSource::current();
    // update_timer advances only when the source reports a frame delta.
    if (source.frame_delta) update_timer += source.frame_delta();
    current_time = loom::Loom::get_timestamp();
    // The actuators listed when the tick began. An ended one leaves an empty place, and the
    // list closes up once after the walk, however many ended.
    const size_t n = static_cast<size_t>(std::max(actuatorsLength, 0));
    bool emptied = false;
    // Actuators moved during this walk sit past n and first run on the next tick.
    for (size_t i = 0; i < n && i < actuators.size(); ++i) {
        SimpleActuatorPtr actuator = actuators[i];
        if (!actuator) continue;
        if (!actuator->active) {
            actuators[i] = nullptr;
            emptied = true;
            continue;
        }
        const double time = actuator->timescaled ? update_timer : current_time;
        // A timescaled actuator's startTime was a platform timestamp, so on its first tick it
        // restarts on the accumulated delta.
        if (actuator->timescaled && !actuator->has_timescaled_starttime) {
            actuator->has_timescaled_starttime = true;
            actuator->startTime = update_timer;
            // A delay set before this first tick still holds.
            actuator->timeOffset = update_timer + actuator->delay_;
        }
        // Strictly after the offset: with an offset of 10.5, a time of 10.5 still waits.
        if (time > actuator->timeOffset) actuator->update(time);
    }
    if (emptied) {
        // Closes up the gaps in one pass and keeps the count in step with the list.
        std::erase_if(actuators, [](const SimpleActuatorPtr& actuator) { return !actuator; });
        actuatorsLength = static_cast<int32_t>(actuators.size());
    }
}

ActuatorPtr SimpleActuator::autoVisible(bool flag) {
    autoVisible_ = flag;
    if (!flag) {
        // Turning the flag off restores the visibility that move cached, if move forced the target
        // visible.
        toggleVisible = false;
        if (setVisible) setField(target_.get(), "visible", cacheVisible);
    }
    return shared_from_this();
}

ActuatorPtr SimpleActuator::delay(double seconds) {
    delay_ = seconds;
    // Measured from startTime: a start of 10 with 0.5 seconds gives an offset of 10.5.
    timeOffset = startTime + seconds;
    return shared_from_this();
}

ActuatorPtr SimpleActuator::onUpdate(Callback handler, std::optional<Params> params) {
    auto self = GenericActuator::onUpdate(std::move(handler), std::move(params));
    // With sendChange set, update calls change after each step that does not complete.
    sendChange = true;
    return self;
}

void SimpleActuator::move() {
    // Visibility is handled only when both alpha and visible are tweened.
    toggleVisible = properties && properties->has("alpha") && properties->has("visible");
    if (toggleVisible) {
        const Json alpha = properties->get_property("alpha");
        // A fade to exactly 0 leaves visibility alone; otherwise a hidden target is shown for the
        // tween.
        const bool faded_out = alpha.is_number() && alpha.get<double>() == 0;
        if (!faded_out && !is_true(getField(target_.get(), "visible"))) {
            setVisible = true;
            cacheVisible = is_true(getField(target_.get(), "visible"));
            setField(target_.get(), "visible", true);
        }
    }
    timeOffset = startTime;
    // The clock list holds the actuator from here until the tick after it ends.
    actuators.push_back(std::static_pointer_cast<SimpleActuator>(shared_from_this()));
    actuatorsLength = static_cast<int32_t>(actuators.size());
}

void SimpleActuator::pause() {
    paused = true;
    // Read on the actuator's own clock, so a timescaled tween measures its pause in accumulated
    // delta.
    pauseTime = clock_time();
}

void SimpleActuator::resume() {
    if (!paused) return;
    paused = false;
    // Shifts the offset by the paused span: paused at 4 and resumed at 6 moves the offset 2 later,
    // so progress resumes where it stopped.
    timeOffset += clock_time() - pauseTime;
}

void SimpleActuator::stop(const std::shared_ptr<NamedValues>& names, bool complete,
                          bool sendEvent) {
    if (!active) return;
    // With names given, the tween stops only if it tweens one of them; null names stop it
    // unconditionally.
    if (names) {
        bool shared = false;
        for (const std::string& name : names->names()) {
            if (properties && properties->has(name)) {
                shared = true;
                break;
            }
        }
        if (!shared) return;
    }
    // Marked inactive first, so the clock and update treat it as ended.
    active = false;
    // Jumps every value to its end before completing.
    if (complete) apply();
    this->complete(sendEvent);
}

Json SimpleActuator::getField(const NamedValues* target, std::string_view name) {
    return target ? target->get_property(name) : Json();
}

void SimpleActuator::setField(NamedValues* target, std::string_view name, const Json& value) {
    // Writes to a null or gone target are dropped.
    if (writable(target)) target->set_property(name, value);
}

void SimpleActuator::setProperty(const PropertyDetails& details, const Json& value) {
    setField(details.target, details.propertyName, value);
}

void SimpleActuator::initialize() {
    if (properties) {
        for (const std::string& name : properties->names()) {
            const bool isField = target_ && target_->has(name);
            const double start = as_number(getField(target_.get(), name));
            // A target x of 10 with a property x of 50 gives start 10, change 40 and end 50.
            const double end = as_number(getField(properties.get(), name));
            propertyDetails.push_back(std::make_unique<PropertyDetails>(target_.get(), name, start,
                                                                        end - start, isField));
            // Puts back the given end so the last frame lands exactly on it.
            propertyDetails.back()->end = end;
        }
    }
    detailsLength = static_cast<int32_t>(propertyDetails.size());
    initialized = true;
}

bool SimpleActuator::end_if_target_gone() {
    // With no target there is nothing to be gone, so the tween keeps running.
    if (!target_ || !target_->gone()) return false;
    active = false;
    // false sends no update or completion event.
    complete(false);
    return true;
}

void SimpleActuator::hide_if_faded_out() {
    if (!toggleVisible) return;
    const Json alpha = getField(target_.get(), "alpha");
    if (alpha.is_number() && alpha.get<double>() == 0) setField(target_.get(), "visible", false);
}

bool SimpleActuator::end_cycle(double time) {
    // A count of 0 means no cycles are left.
    if (repeat_ == 0) {
        active = false;
        hide_if_faded_out();
        complete(true);
        return false;
    }
    if (onRepeat_) {
        callMethod(onRepeat_, &onRepeatParams_);
        // The callback stopped this tween: it has completed, and this step ends with it.
        if (!active) return false;
    }
    // Each cycle flips direction; update reads reverse_ only when special is set.
    if (reflect_) reverse_ = !reverse_;
    startTime = time;
    timeOffset = time + delay_;
    // Negative counts never decrease, so they repeat forever; a count of 2 runs three cycles in
    // all.
    if (repeat_ > 0) --repeat_;
    return true;
}

double SimpleActuator::value_at(const PropertyDetails& d, double e) const {
    // Takes the shorter turn: a change of 270 gives -90, and a change of -300 gives 60.
    if (special && smartRotation_ && is_rotation(d.propertyName)) {
        double turn = std::fmod(d.change, 360);
        if (turn > 180) {
            turn -= 360;
        } else if (turn < -180) {
            turn += 360;
        }
        return d.start + turn * e;
    }
    // At e of exactly 1 the given end is written, so rounding in start + change cannot miss it.
    return e == 1 ? d.end : d.start + d.change * e;
}

void SimpleActuator::update(double time) {
    // Held: completing unloads it from its library, which may hold it alone.
    auto self = shared_from_this();
    if (end_if_target_gone() || paused) return;
    // The clock steps only past the offset, so p is positive; with a duration of 0 it is infinite,
    // is clamped to 1, and the tween ends on its first step.
    double p = (time - timeOffset) / duration;
    if (p > 1) p = 1;
    // Start values are read on the first step, not at creation.
    if (!initialized) initialize();
    // Reverse is honoured only when special is set.
    const double e = ease_->calculate(special && reverse_ ? 1 - p : p);
    const bool snapped = special && snapping_;
    for (int32_t k = 0; k < detailsLength; ++k) {
        const PropertyDetails& d = *propertyDetails[static_cast<size_t>(k)];
        const double v = value_at(d, e);
        if (snapped) {
            setProperty(d, snap(v));
        } else {
            setProperty(d, v);
        }
        // A write may reach code that stops this tween, which then completed and let go of its
        // target: the step ends there, writing nothing more.
        if (!active) return;
    }
    // false means the tween completed, so no change event follows the completion.
    if (p == 1 && !end_cycle(time)) return;
    if (sendChange) change();
}

}  // namespace kiln::tween::actuators
