#pragma once

#include <memory>

#include "render/detail/HueColor.h"

namespace pigment {

// A colour held by hue (degrees), saturation and value; r, g and b follow.
class ColorHSV : public detail::HueColor {
public:
    static std::shared_ptr<ColorHSV> create(double h = 0, double s = 0, double v = 1, double a = 1);

    double v() const { return third(); }
    double set_v(double value) { return set_third(value); }

    ColorHSV& _refresh() override;

    // h, s and v from c's r, g and b, and c's alpha; c may be the receiver.
    ColorHSV& fromColor(const Color& c);

    // Refreshes first, so that the conversion starts from the components.
    std::shared_ptr<ColorHSL> toColorHSL() override;
    // Refreshes hsl first, so that its r, g and b match its components.
    Color& fromColorHSL(ColorHSL& hsl) override;

    ColorPtr clone() const override;

protected:
    ColorHSV(double h, double s, double v, double a);
};

}  // namespace pigment
