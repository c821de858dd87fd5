#pragma once

#include <functional>

namespace pigment {

// The change callback of one field of a watched value (vector, quaternion,
// rectangle): it receives the field's new value.
using Listener = std::function<void(double)>;

// Calls `listener` with `value` unless it is empty or `ignored`. The call runs
// on a copy, since a callback may replace the listener it runs from.
template <class Callback, class Value>
void notify(const Callback& listener, bool ignored, const Value& value) {
    if (!listener || ignored) return;
    Callback call = listener;
    call(value);
}

// Stores `value` in `field`, notifies, and returns the field's value after the
// callback (which may have changed it).
inline double store_and_notify(double& field, const Listener& listener, bool ignored,
                               double value) {
    field = value;
    notify(listener, ignored, field);
    return field;
}

}  // namespace pigment
