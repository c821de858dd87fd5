/*
 * Makes HSL colours and converts them both ways: fromColor derives hue, saturation and lightness
 * from any colour's channels and alpha, and _refresh writes r, g and b back from h, s and l
 * through Color::fromColorHSL inside refresh_with.
 */
#include "render/ColorHSL.h"

namespace pigment {

std::shared_ptr<ColorHSL> ColorHSL::create(double h, double s, double l, double a) {
    return std::shared_ptr<ColorHSL>(new ColorHSL(h, s, l, a));
}

ColorHSL::ColorHSL(double h, double s, double l, double a) : HueColor("l", 0, 1, 1) {
    is_hsl_ = true;
    construct(h, s, l, a);
}

ColorHSL& ColorHSL::_refresh() {
    refresh_with([this] { Color::fromColorHSL(*this); });
    return *this;
}

ColorHSL& ColorHSL::fromColor(const Color& c) {
    double max = c.maxRGB(), min = c.minRGB(), d = max - min;
    double hue = hue_of(c);
    double l = (max + min) * 0.5;
    // For r 1, g 0.5, b 0: max is 1, min 0, l = 0.5 and s = 1 / 1 = 1; a grey gets s 0.
    double s = max == min ? 0 : (l <= 0.5 ? d / (max + min) : d / (2 - max - min));
    double alpha = c.a;
    set_h(hue);
    set_s(s);
    set_l(l);
    a = alpha;
    return *this;
}

ColorPtr ColorHSL::clone() const {
    return create(h(), s(), l(), a);
}

}  // namespace pigment
