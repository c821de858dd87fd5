/*
 * Implements the RGBA colour and its links to the hue-based subclasses. Plain colours come from a
 * private final subclass. r, g and b are only stored through set_channel, which calls rederive so
 * that a ColorHSL or ColorHSV receiver derives its components again from the new channels. The
 * conversions from HSL and HSV write the channels, and the conversions to HSL and HSV make a new
 * colour from them. A tween builds a record of end values by reading its destination by name, then
 * hands that record and the owning pointer to Animate; get_property and set_property give access
 * by name to the channels and flags.
 */
#include "render/Color.h"

#include <cmath>
#include <random>
#include <typeinfo>

#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"
#include "platform/TextError.h"
#include "platform/text/Number.h"
#include "render/ColorHSL.h"
#include "render/ColorHSV.h"

namespace pigment {

using loom::types::Json;

namespace {

// [0, 1) from the top 53 bits, so that 1 itself never comes out.
double uniform() {
    // One generator serves the whole program, seeded once from std::random_device on first use.
    static std::mt19937_64 generator{std::random_device{}()};
    return static_cast<double>(generator() >> 11) * 0x1.0p-53;
}

// NaN wins either comparison.
double max_of(double p, double q) {
    return p > q || std::isnan(p) ? p : q;
}
double min_of(double p, double q) {
    return p < q || std::isnan(p) ? p : q;
}

// One channel of the HSL conversion, t being the hue shifted for the channel.
double hue_channel(double p, double q, double t) {
    // t is brought back into [0, 1] by at most one turn. The result then ramps from p up to q over
    // the first sixth, holds q until one half, ramps back down until two thirds and is p after
    // that. For p = 0, q = 1, t = 1/12 it is 0 + 1 × 6 × 1/12 = 0.5.
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6.0) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3.0) return p + (q - p) * 6 * (2.0 / 3.0 - t);
    return p;
}

// A new hue-based colour of class C, derived from c's channels.
template <class C>
std::shared_ptr<C> converted(const Color& c) {
    auto out = C::create();
    out->fromColor(c);
    return out;
}

}  // namespace

namespace {

// A colour of the class itself, in one allocation with its count.
struct PlainColor final : Color {
    PlainColor(double r, double g, double b, double a) : Color(r, g, b, a) {}
};

}  // namespace

ColorPtr Color::create(double r, double g, double b, double a) {
    // Color's constructor is protected, so make_shared builds the final PlainColor, whose type is
    // what is_plain tests for.
    return std::make_shared<PlainColor>(r, g, b, a);
}

bool Color::is_plain() const {
    return typeid(*this) == typeid(PlainColor);
}

ColorPtr Color::self() {
    return shared_from_this();
}

ColorPtr Color::random(bool include_alpha) {
    // The three draws are separate statements so that red, green and blue take the generator's
    // values in that order; as call arguments their order would be unspecified.
    double r = uniform();
    double g = uniform();
    double b = uniform();
    return create(r, g, b, include_alpha ? uniform() : 1);
}

Color::Color(double r, double g, double b, double a) {
    // The hue flags are still false while Color itself is being constructed, so these setters only
    // store.
    set_r(r);
    set_g(g);
    set_b(b);
    this->a = a;
}

double Color::set_r(double value) {
    return set_channel(r_, value);
}

double Color::set_g(double value) {
    return set_channel(g_, value);
}

double Color::set_b(double value) {
    return set_channel(b_, value);
}

double Color::set_channel(double& channel, double value) {
    channel = value;
    rederive();
    return value;
}

void Color::rederive() {
    // refreshing_ is set while a subclass writes r, g and b from its own components, and then the
    // channels must not be turned back into components.
    if (refreshing_) return;
    // The flags can be written by name, so the class is checked as well.
    if (is_hsl_) {
        if (auto* hsl = dynamic_cast<ColorHSL*>(this)) hsl->fromColor(*this);
    } else if (is_hsv_) {
        if (auto* hsv = dynamic_cast<ColorHSV*>(this)) hsv->fromColor(*this);
    }
}

Color& Color::set(std::optional<double> r, std::optional<double> g, std::optional<double> b,
                  std::optional<double> a) {
    // All four values are taken before the first setter runs, so an absent argument keeps the
    // value its channel had when the call was made.
    double nr = r.value_or(r_);
    double ng = g.value_or(g_);
    double nb = b.value_or(b_);
    double na = a.value_or(this->a);
    set_r(nr);
    set_g(ng);
    set_b(nb);
    this->a = na;
    return *this;
}

double Color::maxRGB() const {
    return max_of(r_, max_of(g_, b_));
}

double Color::minRGB() const {
    return min_of(r_, min_of(g_, b_));
}

Color& Color::rgb(int32_t hex) {
    from_int(hex);
    return *this;
}

void Color::from_int(int32_t value) {
    // For 0x336699: red is 0x33 / 255 = 0.2, green 0x66 / 255 = 0.4 and blue 0x99 / 255 = 0.6.
    set_r((value >> 16) / 255.0);
    set_g(((value >> 8) & 255) / 255.0);
    set_b((value & 255) / 255.0);
}

Color& Color::fromColorHSL(ColorHSL& hsl) {
    // Everything is read from hsl before any channel is written, because hsl may be the receiver
    // itself, as when ColorHSL::_refresh calls this.
    double h = hsl.h(), s = hsl.s(), l = hsl.l(), alpha = hsl.a;
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    double p = 2 * l - q;
    // The channels are formed from the hue's place on the wheel, in [0, 360): each of them
    // is moved by at most one turn below, which leaves a hue far below 0 off the wheel.
    double hue = std::fmod(h, 360.0);
    if (hue < 0) hue += 360.0;
    double k = hue / 360.0;
    // For h 120, s 1, l 0.5: q = 1, p = 0 and k = 1/3. Red takes t = 2/3 and gets p = 0, green
    // takes t = 1/3 and gets q = 1, and blue takes t = 0 and gets 0, which is pure green.
    double r = hue_channel(p, q, k + 1.0 / 3.0);
    double g = hue_channel(p, q, k);
    double b = hue_channel(p, q, k - 1.0 / 3.0);
    set_r(r);
    set_g(g);
    set_b(b);
    a = alpha;
    return *this;
}

void Color::fromColorHSV(const ColorHSV& hsv) {
    // Read first because hsv may be the receiver, as when ColorHSV::_refresh passes itself.
    double s = hsv.s(), v = hsv.v(), alpha = hsv.a;
    double x = std::fmod(hsv.h(), 360.0) / 60.0;
    if (x < 0) x += 6;
    // A NaN hue (or an infinite one) selects no sector.
    if (!std::isnan(x)) {
        // For h 210, s 1, v 1: x = 3.5, i = 3, f = 0.5, p = 0 and q = 0.5, so sector 3 gives (0,
        // 0.5, 1).
        int32_t i = loom::text::to_int32(std::floor(x));
        double f = x - i;
        double p = v * (1 - s);
        double q = v * (1 - f * s);
        double t = v * (1 - (1 - f) * s);
        const double sectors[6][3] = {{v, t, p}, {q, v, p}, {p, v, t},
                                      {p, q, v}, {t, p, v}, {v, p, q}};
        // A hue just below zero can round up to exactly x = 6 after the wrap; folding i into 0 to
        // 5 sends it to sector 0 instead of past the table.
        const double* rgb = sectors[(i % 6 + 6) % 6];
        set_r(rgb[0]);
        set_g(rgb[1]);
        set_b(rgb[2]);
    }
    a = alpha;
}

std::shared_ptr<ColorHSL> Color::toColorHSL() {
    return converted<ColorHSL>(*this);
}

std::shared_ptr<ColorHSV> Color::toColorHSV() {
    return converted<ColorHSV>(*this);
}

ColorPtr Color::clone() const {
    // The result is a plain colour: neither the hue flags nor the class are carried over, which is
    // why the hue-based subclasses override this.
    return create(r_, g_, b_, a);
}

Color::Actuator Color::tween(std::optional<double> duration, const TweenDestination& dest,
                             std::optional<bool> overwrite) {
    // Both forms of null are refused up front. Any other record, even one that is not a JSON
    // object, goes on and contributes only the names it holds.
    bool null_color = std::holds_alternative<ColorPtr>(dest) && std::get<ColorPtr>(dest) == nullptr;
    bool null_record = std::holds_alternative<Json>(dest) && std::get<Json>(dest).is_null();
    if (null_color || null_record) {
        throw loom::TextError(" Warning: Color.tween passed a null destination ");
    }
    return start_tween(duration, end_values(dest, {"r", "g", "b", "a"}), overwrite);
}

Color::Actuator Color::start_tween(std::optional<double> duration,
                                   kiln::tween::RecordPtr end_values,
                                   std::optional<bool> overwrite) {
    // The tween animates the pointer that owns the colour, taken from self(). It runs 0.5 seconds
    // and overwrites unless told otherwise.
    return kiln::tween::Animate::tween(self(), duration.value_or(0.5),
                                       std::move(end_values), overwrite.value_or(true));
}

kiln::tween::RecordPtr Color::end_values(const TweenDestination& dest,
                                         std::initializer_list<std::string_view> names) {
    auto record = std::make_shared<kiln::tween::Record>();
    for (std::string_view name : names) {
        Json value;
        // A colour destination is read by name through get_property. A record is searched only
        // when it is a JSON object, and a name it lacks stays null and is skipped.
        if (const auto* color = std::get_if<ColorPtr>(&dest)) {
            value = (*color)->get_property(name);
        } else if (const auto& fields = std::get<Json>(dest); fields.is_object()) {
            auto found = fields.find(name);
            if (found != fields.end()) value = *found;
        }
        // number_of throws for a value that is neither a number nor a boolean, so a record holding
        // a string under "r" stops the tween before it starts.
        if (!value.is_null()) record->set_property(name, number_of(value, name));
    }
    return record;
}

std::string Color::toString() const {
    return text_form({{"r", r_}, {"g", g_}, {"b", b_}, {"a", a}});
}

std::string Color::text_form(std::initializer_list<std::pair<std::string_view, double>> fields) {
    std::string out = "{";
    // The first field follows "{" after a single space, and later ones follow " , ".
    const char* separator = " ";
    for (const auto& [name, value] : fields) {
        out += separator;
        out += name;
        out += ":" + loom::text::number(value);
        separator = " , ";
    }
    return out + " }";
}

Json Color::get_property(std::string_view name) const {
    if (name == "r") return r_;
    if (name == "g") return g_;
    if (name == "b") return b_;
    if (name == "a") return a;
    if (name == "is_hsl") return is_hsl_;
    if (name == "is_hsv") return is_hsv_;
    if (name == "refreshing") return refreshing_;
    // An unknown name yields null, which end_values treats as not given.
    return nullptr;
}

void Color::set_property(std::string_view name, const Json& value) {
    if (name == "r") {
        set_r(number_of(value, name));
    } else if (name == "g") {
        set_g(number_of(value, name));
    } else if (name == "b") {
        set_b(number_of(value, name));
    } else if (name == "a") {
        // Alpha is a plain field, so writing it triggers no rederive.
        a = number_of(value, name);
    } else if (name == "is_hsl") {
        // The flags accept any number, with nonzero meaning true; rederive still checks the class
        // before acting on them.
        is_hsl_ = number_of(value, name) != 0;
    } else if (name == "is_hsv") {
        is_hsv_ = number_of(value, name) != 0;
    } else if (name == "refreshing") {
        refreshing_ = number_of(value, name) != 0;
    } else {
        invalid_field(name);
    }
}

double Color::number_of(const Json& value, std::string_view name) {
    if (value.is_number()) return value.get<double>();
    // Booleans count as 1 or 0. Anything else is rejected with the field's name and the value as
    // JSON text.
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    throw loom::TextError("Invalid value for field:" + std::string(name) + " (" +
                          loom::types::json_text(value) + ")");
}

}  // namespace pigment
