/*
 * Tests the plain RGB colour: construction, unpacking of packed integers, partial set, channel max
 * and min, conversion from HSV and HSL components, random colours, cloning and access by property
 * name. The HSV and HSL conversions are checked twice: against hand-picked table cases, and
 * against textbook formulas written in this file over hues up to three turns either way. Channels
 * are compared through r(), g() and b() within kTolerance, and alpha exactly, since it is copied
 * and not computed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "platform/TextError.h"
#include "platform/text/Number.h"
#include "render/Color.h"
#include "render/ColorHSL.h"
#include "render/ColorHSV.h"

namespace {

using pigment::Color;
using pigment::ColorHSL;
using pigment::ColorHSV;
using Json = loom::types::Json;

constexpr double kTolerance = 1e-12;

struct Rgb {
    double r, g, b;
};

void expect_rgb(const Color& c, Rgb want) {
    EXPECT_NEAR(c.r(), want.r, kTolerance);
    EXPECT_NEAR(c.g(), want.g, kTolerance);
    EXPECT_NEAR(c.b(), want.b, kTolerance);
}

TEST(Color, StartsWhite) {
    auto c = Color::create();
    expect_rgb(*c, {1, 1, 1});
    EXPECT_EQ(c->a, 1);
    EXPECT_FALSE(c->is_hsl());
    EXPECT_FALSE(c->is_hsv());
    EXPECT_FALSE(c->refreshing());
    EXPECT_EQ(c->toString(), "{ r:1 , g:1 , b:1 , a:1 }");
    // create takes the channels as given, with no clamping to 0..1.
    EXPECT_EQ(Color::create(0.25, -2, 1.5, 0)->toString(), "{ r:0.25 , g:-2 , b:1.5 , a:0 }");
}

// from_int takes red from the bits above 16 without masking, and green and blue from masked bytes.
// So 1 << 24 gives red 256 / 255, and -1 gives red -1 / 255 through the sign, with green and blue
// 255 / 255. Alpha keeps whatever the colour had.
TEST(Color, UnpacksPackedIntegers) {
    struct Case {
        int32_t value;
        Rgb rgb;
    } cases[] = {
        {0xff0000, {1, 0, 0}},
        {0x00ff00, {0, 1, 0}},
        {0x1a1a1a, {26 / 255.0, 26 / 255.0, 26 / 255.0}},
        {1 << 24, {256 / 255.0, 0, 0}},  // red is not masked
        {-1, {-1 / 255.0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto color = Color::create(0.5, 0.5, 0.5, 0.25);
        color->from_int(c.value);
        expect_rgb(*color, c.rgb);
        EXPECT_EQ(color->a, 0.25);
    }
    auto color = Color::create(0, 0, 0, 0.5);
    // rgb(int) returns the receiver so calls can chain; called with no value, it makes the colour
    // white.
    EXPECT_EQ(&color->rgb(0x1a1a1a), color.get());
    EXPECT_EQ(loom::text::number(color->r()), "0.101960784313725");
    EXPECT_EQ(color->a, 0.5);
    expect_rgb(color->rgb(), {1, 1, 1});
    color->from_int(1 << 24);
    // number prints 15 significant digits, so 256 / 255 shows as 1.00392156862745.
    EXPECT_EQ(loom::text::number(color->r()), "1.00392156862745");
}

TEST(Color, SetKeepsAbsentChannels) {
    auto c = Color::create(0.1, 0.2, 0.3, 0.4);
    // An empty optional leaves its channel as it was, and alpha is not given, so it stays 0.4.
    c->set({}, 0.5);
    expect_rgb(*c, {0.1, 0.5, 0.3});
    EXPECT_EQ(c->a, 0.4);
    c->set(1, 1, 1, 1);
    EXPECT_EQ(c->toString(), "{ r:1 , g:1 , b:1 , a:1 }");
}

TEST(Color, MaxAndMinOfTheChannels) {
    auto c = Color::create(0.2, 0.9, 0.4);
    EXPECT_EQ(c->maxRGB(), 0.9);
    EXPECT_EQ(c->minRGB(), 0.2);
    // A NaN in any one of the three positions makes both max and min NaN, whichever order the
    // channels are compared in.
    for (int channel = 0; channel < 3; ++channel) {
        double v[3] = {0.2, 0.9, 0.4};
        v[channel] = std::nan("");
        auto with_nan = Color::create(v[0], v[1], v[2]);
        EXPECT_TRUE(std::isnan(with_nan->maxRGB())) << channel;
        EXPECT_TRUE(std::isnan(with_nan->minRGB())) << channel;
    }
}

TEST(Color, FromHsv) {
    struct Case {
        double h, s, v;
        Rgb rgb;
    } cases[] = {
        {0, 1, 1, {1, 0, 0}},       {120, 1, 1, {0, 1, 0}},        {-120, 1, 1, {0, 0, 1}},
        {360, 1, 1, {1, 0, 0}},     {240, 1, 1, {0, 0, 1}},        {60, 1, 0.5, {0.5, 0.5, 0}},
        {300, 0.5, 1, {1, 0.5, 1}}, {77, 0, 0.3, {0.3, 0.3, 0.3}},
    };
    // Hues wrap by 360 in both directions, so -120 is 240 (blue) and 360 is 0 (red). Zero
    // saturation gives grey at the value, whatever the hue.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.v);
        auto hsv = ColorHSV::create(c.h, c.s, c.v, 0.5);
        auto color = Color::create();
        color->fromColorHSV(*hsv);
        expect_rgb(*color, c.rgb);
        EXPECT_EQ(color->a, 0.5);
    }
}

TEST(Color, FromHsvWithoutAHueKeepsTheChannels) {
    // A non-finite hue leaves the channels untouched, but alpha is still copied from the HSV
    // colour, 0.25.
    for (double h : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        auto hsv = ColorHSV::create(0, 1, 1, 0.25);
        hsv->set_h(h);
        auto color = Color::create(0.1, 0.2, 0.3, 1);
        color->fromColorHSV(*hsv);
        expect_rgb(*color, {0.1, 0.2, 0.3});
        EXPECT_EQ(color->a, 0.25);
    }
}

TEST(Color, FromHsl) {
    struct Case {
        double h, s, l;
        Rgb rgb;
    } cases[] = {
        {0, 1, 0.5, {1, 0, 0}},    {120, 1, 0.5, {0, 1, 0}},     {240, 1, 0.5, {0, 0, 1}},
        {-120, 1, 0.5, {0, 0, 1}}, {480, 1, 0.5, {0, 1, 0}},     {33, 0, 0.7, {0.7, 0.7, 0.7}},
        {200, 0.8, 1, {1, 1, 1}},  {60, 1, 0.25, {0.5, 0.5, 0}},
    };
    // 480 wraps to 120 (green), lightness 1 is white at any saturation, and hue 60 at lightness
    // 0.25 is (0.5, 0.5, 0).
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.l);
        auto hsl = ColorHSL::create(c.h, c.s, c.l, 0.75);
        auto color = Color::create();
        EXPECT_EQ(&color->fromColorHSL(*hsl), color.get());
        expect_rgb(*color, c.rgb);
        EXPECT_EQ(color->a, 0.75);
    }
}

// The textbook conversions, written apart from the code: each channel is a function of the
// hue's place on a wheel of 12 (HSL) or 6 (HSV) steps, the place taken by the floored modulo.
double floored_mod(double value, double span) {
    return value - span * std::floor(value / span);
}

// For h 120, s 1, l 0.5, a is 0.5. Red has k = 4, so the clamp gives 1 and red is 0. Green has k =
// 12 mod 12 = 0, so the clamp gives -1 and green is 1.
Rgb textbook_hsl(double h, double s, double l) {
    double a = s * std::min(l, 1 - l);
    auto f = [&](double n) {
        double k = floored_mod(n + h / 30, 12);
        return l - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return {f(0), f(8), f(4)};
}

// For h 120, s 1, v 1, red has k = (5 + 2) mod 6 = 1, so red is 0. Green has k = 5, where the
// clamp reaches 0, so green is 1.
Rgb textbook_hsv(double h, double s, double v) {
    auto f = [&](double n) {
        double k = floored_mod(n + h / 60, 6);
        return v - v * s * std::max(0.0, std::min({k, 4 - k, 1.0}));
    };
    return {f(5), f(3), f(1)};
}

// Hues of any size and sign, in steps that land between the sectors' edges and on them.
TEST(Color, HuesOfAnySizeGiveTheTextbookChannels) {
    // Each pair is a saturation and the third component, used as lightness for HSL and as value
    // for HSV.
    const std::pair<double, double> saturations_and_thirds[] = {
        {1, 0.5}, {0.3, 0.2}, {0.8, 0.8}, {0, 0.4}};
    int wrong = 0;
    // Steps of 1/8 degree run from -1080 to 1080, three turns each way, for 17281 hues. The sector
    // edges every 30 or 60 degrees fall on whole steps.
    for (int step = -1080 * 8; step <= 1080 * 8; ++step) {
        const double h = step / 8.0;
        for (const auto& [s, third] : saturations_and_thirds) {
            auto hsl = ColorHSL::create(h, s, third, 1);
            auto hsv = ColorHSV::create(h, s, third, 1);
            auto from_hsl = Color::create();
            auto from_hsv = Color::create();
            from_hsl->fromColorHSL(*hsl);
            from_hsv->fromColorHSV(*hsv);
            const Rgb want_hsl = textbook_hsl(h, s, third);
            const Rgb want_hsv = textbook_hsv(h, s, third);
            const Rgb got_hsl = {from_hsl->r(), from_hsl->g(), from_hsl->b()};
            const Rgb got_hsv = {from_hsv->r(), from_hsv->g(), from_hsv->b()};
            for (const auto& [form, got, want] :
                 {std::tuple{"hsl", got_hsl, want_hsl}, std::tuple{"hsv", got_hsv, want_hsv}}) {
                const bool off = std::abs(got.r - want.r) > kTolerance ||
                                 std::abs(got.g - want.g) > kTolerance ||
                                 std::abs(got.b - want.b) > kTolerance;
                // Reported a few at a time: a wrong sector is wrong for a whole run of hues.
                if (off && ++wrong <= 8) {
                    ADD_FAILURE() << form << " (" << h << ", " << s << ", " << third
                                  << ") gives (" << got.r << ", " << got.g << ", " << got.b
                                  << "), the textbook (" << want.r << ", " << want.g << ", "
                                  << want.b << ")";
                }
            }
        }
    }
    // This counts every mismatch, including those not printed.
    EXPECT_EQ(wrong, 0);
}

TEST(Color, RandomChannels) {
    // random alone keeps alpha at 1, while random(true) draws alpha too. Over 200 draws, each
    // value must lie in [0, 1).
    for (int i = 0; i < 200; ++i) {
        auto opaque = Color::random();
        EXPECT_EQ(opaque->a, 1);
        auto any = Color::random(true);
        for (double v :
             {opaque->r(), opaque->g(), opaque->b(), any->r(), any->g(), any->b(), any->a}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 1);
        }
    }
}

TEST(Color, CloneIsANewColourWithTheSameChannels) {
    auto c = Color::create(0.1, 0.2, 0.3, 0.4);
    // The copy is a separate object, so writing its red leaves the source at 0.1.
    auto copy = c->clone();
    EXPECT_NE(copy, c);
    EXPECT_EQ(copy->toString(), c->toString());
    copy->set_r(1);
    EXPECT_EQ(c->r(), 0.1);
}

TEST(Color, ValuesByName) {
    auto c = Color::create(0.1, 0.2, 0.3, 0.4);
    // get_property returns Json: numbers for channels and alpha, a bool for is_hsl, and null for a
    // name the plain colour lacks.
    EXPECT_EQ(c->get_property("g"), 0.2);
    EXPECT_EQ(c->get_property("a"), 0.4);
    EXPECT_EQ(c->get_property("is_hsl"), false);
    EXPECT_TRUE(c->get_property("h").is_null());
    c->set_property("r", 0.5);
    c->set_property("a", 1);
    EXPECT_EQ(c->r(), 0.5);
    EXPECT_EQ(c->a, 1);
    // A plain colour flagged as HSL by name has nothing to derive.
    c->set_property("is_hsl", true);
    EXPECT_TRUE(c->is_hsl());
    c->set_g(0.7);
    EXPECT_EQ(c->g(), 0.7);

    // set_property throws TextError for a name the colour lacks, and also for a value that is not
    // a number, in which case red stays 0.5.
    try {
        c->set_property("h", 1);
        FAIL() << "no error";
    } catch (const loom::TextError& e) {
        EXPECT_EQ(e.text(), "Invalid field:h");
    }
    EXPECT_THROW(c->set_property("r", "red"), loom::TextError);
    EXPECT_EQ(c->r(), 0.5);
}

}  // namespace
