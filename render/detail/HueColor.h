#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "render/Color.h"

namespace pigment::detail {

// What ColorHSL and ColorHSV share: a hue in degrees, a saturation and a third
// component (lightness or value), kept in step with r, g and b both ways.
// Writing a component refreshes r, g and b; writing r, g or b derives the
// components again.
class HueColor : public Color {
public:
    double h() const { return h_; }
    double s() const { return s_; }

    // Each stores its component, refreshes r, g and b and returns the value.
    double set_h(double value);
    double set_s(double value);

    // The hue, saturation, third component and alpha; an absent one is kept.
    Color& set(std::optional<double> h = {}, std::optional<double> s = {},
               std::optional<double> third = {}, std::optional<double> a = {}) override;

    // r, g and b from the components.
    virtual HueColor& _refresh() = 0;

    // The receiver itself, refreshed; no copy is made.
    ColorPtr toColor();

    // Starts the base tween on r, g, b and a, then one on the components and
    // a; with overwrite, the second stops the first whenever both name "a".
    Actuator tween(std::optional<double> duration, const TweenDestination& dest,
                   std::optional<bool> overwrite = {}) override;

    // "{ h:0 , s:1 , l:1 , a:1 }"
    std::string toString() const override;

    loom::types::Json get_property(std::string_view name) const override;
    void set_property(std::string_view name, const loom::types::Json& value) override;

protected:
    HueColor(std::string_view third_name, double h, double s, double third);

    // The subclass constructor's steps after the flag: the components through
    // their setters, then a, then one more refresh.
    void construct(double h, double s, double third, double a);

    double third() const { return third_; }
    double set_third(double value);

    // The hue of c's r, g and b in degrees: 0 for grey and NaN channels.
    static double hue_of(const Color& c);

    // Runs `convert` with `refreshing` set, so that its channel writes only store.
    template <class Convert>
    HueColor& refresh_with(Convert convert) {
        refreshing_ = true;
        convert();
        refreshing_ = false;
        return *this;
    }

private:
    double set_component(double& component, double value);

    std::string third_name_;
    double h_;
    double s_;
    double third_;
};

}  // namespace pigment::detail
