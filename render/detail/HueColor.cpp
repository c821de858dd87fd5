/*
 * Keeps a hue, a saturation and a named third component beside a Color's channels; each write goes
 * through set_component, which stores it and calls the subclass's _refresh to derive r, g and b
 * again. set and construct use those setters, then write alpha and refresh once more. hue_of goes
 * the other way, from channels to degrees.
 */
#include "render/detail/HueColor.h"

#include <cmath>
#include <memory>
#include <utility>

namespace pigment::detail {

using loom::types::Json;

// Stores the components without refreshing, so r, g and b stay 1 until construct or a setter runs.
HueColor::HueColor(std::string_view third_name, double h, double s, double third)
    : Color(1, 1, 1, 1), third_name_(third_name), h_(h), s_(s), third_(third) {}

void HueColor::construct(double h, double s, double third, double a) {
    set_h(h);
    set_s(s);
    set_third(third);
    this->a = a;
    _refresh();
}

double HueColor::set_h(double value) {
    return set_component(h_, value);
}

double HueColor::set_s(double value) {
    return set_component(s_, value);
}

double HueColor::set_third(double value) {
    return set_component(third_, value);
}

double HueColor::set_component(double& component, double value) {
    component = value;
    _refresh();
    return value;
}

Color& HueColor::set(std::optional<double> h, std::optional<double> s, std::optional<double> third,
                     std::optional<double> a) {
    // Every absent value is read before the first setter runs.
    double nh = h.value_or(h_);
    double ns = s.value_or(s_);
    double nt = third.value_or(third_);
    double na = a.value_or(this->a);
    set_h(nh);
    set_s(ns);
    set_third(nt);
    this->a = na;
    _refresh();
    return *this;
}

ColorPtr HueColor::toColor() {
    _refresh();
    return shared_from_this();
}

Color::Actuator HueColor::tween(std::optional<double> duration, const TweenDestination& dest,
                                std::optional<bool> overwrite) {
    Color::tween(duration, dest, overwrite);
    return start_tween(duration, end_values(dest, {"h", "s", third_name_, "a"}), overwrite);
}

std::string HueColor::toString() const {
    return text_form({{"h", h_}, {"s", s_}, {third_name_, third_}, {"a", a}});
}

Json HueColor::get_property(std::string_view name) const {
    if (name == "h") return h_;
    if (name == "s") return s_;
    if (name == third_name_) return third_;
    return Color::get_property(name);
}

void HueColor::set_property(std::string_view name, const Json& value) {
    if (name == "h") {
        set_h(number_of(value, name));
    } else if (name == "s") {
        set_s(number_of(value, name));
    } else if (name == third_name_) {
        set_third(number_of(value, name));
    } else {
        Color::set_property(name, value);
    }
}

// Example: r 1, g 0.5, b 0 gives d 1 and (0.5 · 60 / 1 + 360) mod 360 = 30; r 1, g 0, b 0.5 gives
// 330, the +360 lifting the negative.
double HueColor::hue_of(const Color& c) {
    double max = c.maxRGB(), min = c.minRGB(), d = max - min;
    // Exact tests in this order: when red and green share the maximum, red wins.
    if (max == min) return 0;
    if (max == c.r()) return std::fmod((c.g() - c.b()) * 60 / d + 360, 360);
    if (max == c.g()) return (c.b() - c.r()) * 60 / d + 120;
    if (max == c.b()) return (c.r() - c.g()) * 60 / d + 240;
    // Reached only when max equals no channel, as when it is NaN.
    return 0;
}

}  // namespace pigment::detail
