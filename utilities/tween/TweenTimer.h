/*
 * Single-field target for a timer tween; a second instance also carries its end value, since the
 * timer's properties use this class too.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types/Json.h"
#include "utilities/tween/NamedValues.h"

namespace kiln::tween {

// Target and properties of a timer tween: its one field is the progress.
class TweenTimer : public NamedValues {
public:
    explicit TweenTimer(double progress) : progress(progress) {}

    loom::types::Json get_property(std::string_view name) const override {
        // Every other name reads as null.
        return name == "progress" ? loom::types::Json(progress) : loom::types::Json();
    }
    void set_property(std::string_view name, const loom::types::Json& value) override {
        if (name != "progress") invalid_field(name);
        // Any name but progress throws; a non-number value is ignored and progress keeps its
        // value.
        if (value.is_number()) progress = value.get<double>();
    }
    std::vector<std::string> names() const override { return {"progress"}; }

    double progress;
};

}  // namespace kiln::tween
