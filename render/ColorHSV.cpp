/*
 * Makes HSV colours and converts them: fromColor takes value as the largest channel and saturation
 * from the smallest, and _refresh writes r, g and b back through fromColorHSV.
 */
#include "render/ColorHSV.h"

#include "render/ColorHSL.h"

namespace pigment {

std::shared_ptr<ColorHSV> ColorHSV::create(double h, double s, double v, double a) {
    return std::shared_ptr<ColorHSV>(new ColorHSV(h, s, v, a));
}

ColorHSV::ColorHSV(double h, double s, double v, double a) : HueColor("v", 0, 0, 1) {
    is_hsv_ = true;
    construct(h, s, v, a);
}

ColorHSV& ColorHSV::_refresh() {
    refresh_with([this] { fromColorHSV(*this); });
    return *this;
}

ColorHSV& ColorHSV::fromColor(const Color& c) {
    double max = c.maxRGB(), min = c.minRGB();
    double hue = hue_of(c);
    // Black has max 0 and gets saturation 0, which avoids a division by zero. For r 0.8, g 0.4, b
    // 0.2 the result is s 0.75, v 0.8.
    double s = max == 0 ? 0 : 1 - min / max;
    double alpha = c.a;
    set_h(hue);
    set_s(s);
    set_v(max);
    a = alpha;
    return *this;
}

std::shared_ptr<ColorHSL> ColorHSV::toColorHSL() {
    // Brings r, g and b in line with h, s and v first, since the conversion reads the channels.
    _refresh();
    return Color::toColorHSL();
}

Color& ColorHSV::fromColorHSL(ColorHSL& hsl) {
    hsl._refresh();
    fromColor(hsl);
    return *this;
}

ColorPtr ColorHSV::clone() const {
    return create(h(), s(), v(), a);
}

}  // namespace pigment
