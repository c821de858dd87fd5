#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "utilities/tween/NamedValues.h"
#include "platform/types/Json.h"

namespace kiln::tween {
class Record;
}
namespace kiln::tween::actuators {
class GenericActuator;
}

namespace pigment {

class Color;
class ColorHSL;
class ColorHSV;
using ColorPtr = std::shared_ptr<Color>;

// An RGBA colour of four doubles, nominally 0 to 1 but never clamped, shared by
// identity. r, g and b are written only through their setters, so that the
// hue-based subclasses stay in step; a is a plain field.
class Color : public kiln::tween::NamedValues, public std::enable_shared_from_this<Color> {
    // Declared together: a reader of all four touches one cache line.
    double r_ = 1;
    double g_ = 1;
    double b_ = 1;

public:
    using Actuator = std::shared_ptr<kiln::tween::actuators::GenericActuator>;
    // What a tween moves toward: another colour, or a record of end values.
    using TweenDestination = std::variant<ColorPtr, loom::types::Json>;

    static ColorPtr create(double r = 1, double g = 1, double b = 1, double a = 1);
    // Uniform channels in [0, 1); alpha 1 unless `include_alpha`.
    static ColorPtr random(bool include_alpha = false);

    Color(const Color&) = delete;
    Color& operator=(const Color&) = delete;
    ~Color() override = default;

    double r() const { return r_; }
    double g() const { return g_; }
    double b() const { return b_; }
    double a = 1;

    // True for a colour of this class itself (made by `create`, `random` or `clone`), not of a
    // subclass: its four channels and flags are all there is to it.
    bool is_plain() const;

    bool is_hsl() const { return is_hsl_; }
    bool is_hsv() const { return is_hsv_; }
    // True while a subclass writes r, g and b from its own components.
    bool refreshing() const { return refreshing_; }

    // Each stores its channel and returns the value it was given.
    double set_r(double value);
    double set_g(double value);
    double set_b(double value);

    // An absent argument keeps its channel; r, g and b go through the setters.
    virtual Color& set(std::optional<double> r = {}, std::optional<double> g = {},
                       std::optional<double> b = {}, std::optional<double> a = {});

    // A NaN channel makes both NaN.
    double maxRGB() const;
    double minRGB() const;

    Color& rgb(int32_t hex = 0xffffff);
    // Unpacks 0xRRGGBB; red is not masked, so bits above the 24th reach it.
    void from_int(int32_t value);

    virtual Color& fromColorHSL(ColorHSL& hsl);
    // A NaN hue leaves r, g and b as they are.
    void fromColorHSV(const ColorHSV& hsv);
    virtual std::shared_ptr<ColorHSL> toColorHSL();
    std::shared_ptr<ColorHSV> toColorHSV();

    virtual ColorPtr clone() const;

    // Animates r, g, b and a toward `dest` (0.5 seconds unless given). A null
    // destination throws " Warning: Color.tween passed a null destination ".
    virtual Actuator tween(std::optional<double> duration, const TweenDestination& dest,
                           std::optional<bool> overwrite = {});

    // "{ r:1 , g:1 , b:1 , a:1 }"
    virtual std::string toString() const;

    // "r", "g", "b", "a", "is_hsl", "is_hsv" and "refreshing".
    loom::types::Json get_property(std::string_view name) const override;
    void set_property(std::string_view name, const loom::types::Json& value) override;

protected:
    Color(double r, double g, double b, double a);

    // A value written by name: a number, or a flag as 1 or 0.
    static double number_of(const loom::types::Json& value, std::string_view name);

    // The record of end values that `dest` holds under `names`, read by name;
    // a name whose value is null does not contribute.
    static std::shared_ptr<kiln::tween::Record> end_values(
        const TweenDestination& dest, std::initializer_list<std::string_view> names);

    // The pointer that owns this colour; a subclass kept inside a larger object hands out one
    // that shares that object's ownership.
    virtual ColorPtr self();

    Actuator start_tween(std::optional<double> duration,
                         std::shared_ptr<kiln::tween::Record> end_values,
                         std::optional<bool> overwrite);

    // "{ n1:v1 , n2:v2 , ... }"
    static std::string text_form(std::initializer_list<std::pair<std::string_view, double>> fields);

    bool is_hsl_ = false;
    bool is_hsv_ = false;
    bool refreshing_ = false;

private:
    double set_channel(double& channel, double value);
    // After a channel write: a hue-based colour derives its components again.
    void rederive();
};

}  // namespace pigment
