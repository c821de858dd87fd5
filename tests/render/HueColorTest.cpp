/*
 * Tests the hue forms ColorHSL and ColorHSV, which are Colors that hold both RGB channels and
 * their own components and keep the two in step. The checks go both ways: components set through
 * create or setters must give the channels, and channels set through rgb(int), fromColor or set_r
 * must give the components back. Text forms, cloning that keeps the dynamic type, conversion
 * between the two forms and access by property name are checked too.
 */
#include <gtest/gtest.h>

#include "platform/TextError.h"
#include "render/Color.h"
#include "render/ColorHSL.h"
#include "render/ColorHSV.h"

namespace {

using pigment::Color;
using pigment::ColorHSL;
using pigment::ColorHSV;

constexpr double kTolerance = 1e-12;

void expect_rgb(const Color& c, double r, double g, double b) {
    EXPECT_NEAR(c.r(), r, kTolerance);
    EXPECT_NEAR(c.g(), g, kTolerance);
    EXPECT_NEAR(c.b(), b, kTolerance);
}

// Hue is compared within 1e-9, looser than the other components. The third component is lightness
// for HSL and value for HSV.
template <class C>
void expect_components(const C& c, double h, double s, double third) {
    EXPECT_NEAR(c.h(), h, 1e-9);
    EXPECT_NEAR(c.s(), s, kTolerance);
    if constexpr (std::is_same_v<C, ColorHSL>) {
        EXPECT_NEAR(c.l(), third, kTolerance);
    } else {
        EXPECT_NEAR(c.v(), third, kTolerance);
    }
}

TEST(ColorHSL, DefaultsAndTextForms) {
    // The defaults differ: HSL is (0, 1, 1) and HSV is (0, 0, 1). Both are white, since lightness
    // 1, or saturation 0 at value 1, leaves no hue.
    auto hsl = ColorHSL::create();
    expect_components(*hsl, 0, 1, 1);
    EXPECT_EQ(hsl->a, 1);
    expect_rgb(*hsl, 1, 1, 1);
    EXPECT_TRUE(hsl->is_hsl());
    EXPECT_FALSE(hsl->is_hsv());
    EXPECT_EQ(hsl->toString(), "{ h:0 , s:1 , l:1 , a:1 }");

    auto hsv = ColorHSV::create();
    expect_components(*hsv, 0, 0, 1);
    expect_rgb(*hsv, 1, 1, 1);
    EXPECT_TRUE(hsv->is_hsv());
    EXPECT_FALSE(hsv->is_hsl());
    EXPECT_EQ(ColorHSV::create(240, 1, 1)->toString(), "{ h:240 , s:1 , v:1 , a:1 }");
}

TEST(ColorHSL, ComponentsGiveTheChannels) {
    expect_rgb(*ColorHSL::create(0, 1, 0.5), 1, 0, 0);
    expect_rgb(*ColorHSL::create(120, 1, 0.5), 0, 1, 0);
    expect_rgb(*ColorHSV::create(240, 1, 1), 0, 0, 1);
    // A negative hue wraps, so -120 gives the same blue as 240.
    expect_rgb(*ColorHSV::create(-120, 1, 1), 0, 0, 1);
    EXPECT_EQ(ColorHSL::create(0, 1, 0.5, 0.3)->a, 0.3);
}

TEST(ColorHSL, ConversionFromChannels) {
    struct Case {
        double r, g, b;
        double hsl_h, hsl_s, hsl_l;
        double hsv_h, hsv_s, hsv_v;
    } cases[] = {
        {0.2, 0.4, 0.6, 210, 0.5, 0.4, 210, 2.0 / 3.0, 0.6},
        {0.9, 0.8, 0.7, 30, 0.5, 0.8, 30, 1 - 0.7 / 0.9, 0.9},
        {1, 0, 0.5, 330, 1, 0.5, 330, 1, 1},
        {1, 1, 0, 60, 1, 0.5, 60, 1, 1},  // red and green share the maximum: red's formula
        {0.5, 0.5, 0.5, 0, 0, 0.5, 0, 0, 0.5},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // Take (0.2, 0.4, 0.6). Max 0.6 and min 0.2 give l 0.4 and a spread of 0.4, so HSL s is 0.4 /
    // (1 - |2 * 0.4 - 1|) = 0.5. Blue is the max, so h = 60 * ((0.2 - 0.4) / 0.4 + 4) = 210. HSV s
    // is 0.4 / 0.6 and v is 0.6. Grey and black have no spread and get h 0 and s 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        auto color = Color::create(c.r, c.g, c.b, 0.6);
        auto hsl = color->toColorHSL();
        expect_components(*hsl, c.hsl_h, c.hsl_s, c.hsl_l);
        EXPECT_EQ(hsl->a, 0.6);
        auto hsv = color->toColorHSV();
        expect_components(*hsv, c.hsv_h, c.hsv_s, c.hsv_v);
        EXPECT_EQ(hsv->a, 0.6);
        // Back to the channels the components came from.
        expect_rgb(*hsl, c.r, c.g, c.b);
        expect_rgb(*hsv, c.r, c.g, c.b);
    }
}

// fromColor sets the components from the source alone, so two HSL colours with different earlier
// components come out the same.
TEST(ColorHSL, FromColorIgnoresTheComponentsItHadBefore) {
    auto source = Color::create(0.2, 0.4, 0.6);
    auto light = ColorHSL::create(10, 0.3, 0.9);
    auto dark = ColorHSL::create(300, 0.7, 0.1);
    light->fromColor(*source);
    dark->fromColor(*source);
    EXPECT_EQ(light->toString(), dark->toString());
}

TEST(ColorHSL, ChannelsAndComponentsStayInStep) {
    auto hsl = ColorHSL::create(0, 1, 0.5);
    // Setting red to 0.5 on pure red gives (0.5, 0, 0), which reads back as h 0, s 1, l 0.25. A
    // hue of 120 then moves that lightness to green, (0, 0.5, 0).
    hsl->set_r(0.5);
    EXPECT_NEAR(hsl->r(), 0.5, kTolerance);
    expect_components(*hsl, 0, 1, 0.25);
    hsl->set_h(120);
    expect_rgb(*hsl, 0, 0.5, 0);

    auto hsv = ColorHSV::create(0, 1, 1);
    // rgb(int) on an HSV colour derives the components, so pure blue reads as (240, 1, 1).
    hsv->rgb(0x0000ff);
    expect_components(*hsv, 240, 1, 1);
    hsv->set_s(0);
    expect_rgb(*hsv, 1, 1, 1);

    // The hue forms' set writes components, also through a plain colour pointer.
    std::shared_ptr<Color> as_color = ColorHSL::create();
    // set on a hue form takes components, also through a Color pointer. An empty optional keeps
    // that component, so only l changes to 1.
    as_color->set(240, 1, 0.5, 0.2);
    expect_rgb(*as_color, 0, 0, 1);
    EXPECT_EQ(as_color->a, 0.2);
    as_color->set({}, {}, 1);
    expect_rgb(*as_color, 1, 1, 1);
    EXPECT_EQ(as_color->toString(), "{ h:240 , s:1 , l:1 , a:0.2 }");
}

TEST(ColorHSL, ToColorIsTheReceiver) {
    auto hsl = ColorHSL::create(0, 1, 0.5);
    // toColor returns the same object, so later component writes show through it.
    auto color = hsl->toColor();
    EXPECT_EQ(color.get(), hsl.get());
    hsl->set_h(120);
    expect_rgb(*color, 0, 1, 0);
}

TEST(ColorHSL, CloneKeepsTheClass) {
    auto hsv = ColorHSV::create(200, 0.5, 0.8, 0.3);
    // clone keeps the dynamic type, checked by casting the copy back.
    auto copy = std::dynamic_pointer_cast<ColorHSV>(hsv->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, hsv);
    EXPECT_EQ(copy->toString(), hsv->toString());

    auto hsl = ColorHSL::create(20, 0.5, 0.8, 0.3);
    auto hsl_copy = std::dynamic_pointer_cast<ColorHSL>(hsl->clone());
    ASSERT_NE(hsl_copy, nullptr);
    EXPECT_EQ(hsl_copy->toString(), hsl->toString());
}

TEST(ColorHSV, ConvertsToAndFromHsl) {
    auto hsv = ColorHSV::create(240, 1, 1);
    // (240, 1, 1) in HSV is blue, which is lightness 0.5 in HSL.
    auto hsl = hsv->toColorHSL();
    expect_components(*hsl, 240, 1, 0.5);

    auto from = ColorHSV::create();
    // (120, 1, 0.25) in HSL gives v = 0.25 + 1 * min(0.25, 0.75) = 0.5 and HSV s = 2 * (1 - 0.25 /
    // 0.5) = 1. fromColorHSL returns the receiver and copies alpha.
    EXPECT_EQ(&from->fromColorHSL(*ColorHSL::create(120, 1, 0.25, 0.5)), from.get());
    expect_components(*from, 120, 1, 0.5);
    EXPECT_EQ(from->a, 0.5);
}

TEST(ColorHSL, ValuesByName) {
    auto hsl = ColorHSL::create(0, 1, 0.5);
    EXPECT_EQ(hsl->get_property("l"), 0.5);
    EXPECT_EQ(hsl->get_property("r"), 1.0);
    // A named component write derives the channels as the setter does: h 240 gives blue, then l 1
    // gives white.
    hsl->set_property("h", 240);
    expect_rgb(*hsl, 0, 0, 1);
    hsl->set_property("l", 1);
    expect_rgb(*hsl, 1, 1, 1);

    auto hsv = ColorHSV::create();
    // An HSV colour has no l, so reading it gives null and writing it throws TextError.
    EXPECT_TRUE(hsv->get_property("l").is_null());
    EXPECT_EQ(hsv->get_property("v"), 1.0);
    EXPECT_THROW(hsv->set_property("l", 1), loom::TextError);
}

}  // namespace
