#pragma once

#include <memory>

#include "render/detail/HueColor.h"

namespace pigment {

// A colour held by hue (degrees), saturation and lightness; r, g and b follow.
class ColorHSL : public detail::HueColor {
public:
    static std::shared_ptr<ColorHSL> create(double h = 0, double s = 1, double l = 1, double a = 1);

    double l() const { return third(); }
    double set_l(double value) { return set_third(value); }

    ColorHSL& _refresh() override;

    // h, s and l from c's r, g and b, and c's alpha; c may be the receiver.
    ColorHSL& fromColor(const Color& c);

    ColorPtr clone() const override;

protected:
    ColorHSL(double h, double s, double l, double a);
};

}  // namespace pigment
