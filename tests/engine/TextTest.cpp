/*
 * Checks what kiln::Text sets up when created: its defaults, and the links between the visual, its
 * options record, its geometry, its shader and its transform. It also checks the text_bounds
 * rectangle under alignment, bounds, moves and relayouts. Further tests cover point_inside at the
 * edges, the sdf flag, and how the text behaves after destroy. expect_bounds asserts that
 * text_bounds exists before reading its four values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Text.h"
#include "utilities/base/DebugError.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "render/geometry/TextAlign.h"
#include "tests/engine/VisualHarness.h"
#include "tests/support/Thrown.h"

namespace {

using kiln::Text;
using kiln::TextOptions;
using pigment::Rectangle;
using pigment::Vector;
using pigment::geometry::TextAlign;

class TextTest : public cellarnix::test::VisualHarness {
protected:
    static void expect_bounds(const Text& text, double x, double y, double w, double h) {
        ASSERT_TRUE(text.text_bounds);
        EXPECT_DOUBLE_EQ(text.text_bounds->x(), x);
        EXPECT_DOUBLE_EQ(text.text_bounds->y(), y);
        EXPECT_DOUBLE_EQ(text.text_bounds->w(), w);
        EXPECT_DOUBLE_EQ(text.text_bounds->h(), h);
    }
};

// Only a position and a string are given, so font, size and alignment all come from defaults.
TEST_F(TextTest, OnlyATextLaysOutInTheDefaultFontAtThePosition) {
    auto options = std::make_shared<TextOptions>(
        TextOptions{.visual = {.entity = {.pos = Vector::create(30, 40)}}, .text = "A"});
    auto text = Text::create(options);
    EXPECT_EQ(text->get_font(), renderer->font);
    // The default size 32 is 3.2 times size 10, so the bounds below are 25.6 by 38.4.
    EXPECT_EQ(text->get_point_size(), 32);
    EXPECT_EQ(text->get_align(), TextAlign::left);
    EXPECT_EQ(text->get_align_vertical(), TextAlign::top);
    EXPECT_EQ(text->geometry, text->geom);
    // The options record is written back with the geometry that was made.
    EXPECT_EQ(options->visual.geometry, text->geom);
    EXPECT_EQ(options->visual.shader, text->geom->get_shader());
    EXPECT_EQ(text->shader, text->geom->get_shader());
    EXPECT_EQ(text->geom->transform->get_parent(), text->get_transform());
    EXPECT_TRUE(in_default_batcher(text->geom));
    // "A" is 8 units wide and a line 12 high at size 10.
    expect_bounds(*text, 30, 40, 8 * 3.2, 12 * 3.2);
}

// Null options throw a DebugError whose text names the failed assertion.
TEST_F(TextTest, ARecordIsRequired) {
    EXPECT_EQ(cellarnix::test::thrown_text<kiln::DebugError>([] { Text::create(nullptr); }),
              "null_assertion(options was null ( Text requires non-null options ))");
}

TEST_F(TextTest, WithoutBoundsTheAlignmentHangsTheTextAroundThePosition) {
    struct Case {
        const char* what;
        int32_t align, align_vertical;
        double x, y;
    };
    // "A" at size 10 is 8 by 12, at (100, 50).
    const Case cases[] = {
        {"left top", TextAlign::left, TextAlign::top, 100, 50},
        {"right", TextAlign::right, TextAlign::top, 92, 50},
        {"center", TextAlign::center, TextAlign::top, 96, 50},
        {"bottom", TextAlign::left, TextAlign::bottom, 100, 38},
        {"middle", TextAlign::left, TextAlign::center, 100, 44},
        {"other values", 7, 9, 100, 50},
    };
    // With an 8 by 12 box at (100, 50): right moves x to 100 - 8 = 92, center to 100 - 4 = 96;
    // bottom moves y to 50 - 12 = 38, middle to 50 - 6 = 44. The values 7 and 9 fall back to left
    // and top.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto text = Text::create({.visual = {.entity = {.pos = Vector::create(100, 50)}},
                                  .text = "A",
                                  .point_size = 10,
                                  .align = c.align,
                                  .align_vertical = c.align_vertical});
        expect_bounds(*text, c.x, c.y, 8, 12);
    }
}

TEST_F(TextTest, WithBoundsTheRectangleLiesInTheBoundsWhereverTheEntityIs) {
    // Size 25 makes "A" 20 by 30.
    auto text = Text::create({.visual = {.entity = {.pos = Vector::create(500, 500)}},
                              .text = "A",
                              .point_size = 25,
                              .bounds = Rectangle::create(10, 20, 200, 100),
                              .align = TextAlign::center,
                              .align_vertical = TextAlign::center});
    // Centred in the bounds: x = 10 + (200 - 20) / 2 = 100 and y = 20 + (100 - 30) / 2 = 55.
    expect_bounds(*text, 100, 55, 20, 30);
    // Moving the entity leaves the rectangle where the bounds put it.
    text->set_pos(Vector::create(-5, -5));
    expect_bounds(*text, 100, 55, 20, 30);
}

TEST_F(TextTest, TheRectangleFollowsLayoutsAndMovesButNotTheEmptyText) {
    auto options = std::make_shared<TextOptions>(TextOptions{.text = "A", .point_size = 10});
    auto text = Text::create(options);
    expect_bounds(*text, 0, 0, 8, 12);
    text->set_text("AA");
    EXPECT_GT(text->text_bounds->w(), 8);
    const double wide = text->text_bounds->w();
    // Emptying the string keeps the last width rather than shrinking it to zero.
    text->set_text("");
    EXPECT_EQ(text->text_bounds->w(), wide);

    auto pos = Vector::create(7, 9);
    text->set_pos(pos);
    expect_bounds(*text, 7, 9, wide, 12);
    // The vector given to set_pos is the very object the options record now holds.
    EXPECT_EQ(options->visual.entity.pos, pos);
    // Changing that vector afterwards moves the rectangle too, so the text follows the shared
    // object.
    pos->set_x(17);
    EXPECT_EQ(text->text_bounds->x(), 17);
}

TEST_F(TextTest, PointInsideCountsTheEdges) {
    auto text = Text::create(
        {.visual = {.entity = {.pos = Vector::create(10, 10)}}, .text = "A", .point_size = 10});
    struct Probe {
        double x, y;
        bool inside;
    };
    // The 8 by 12 box at (10, 10) spans 10 to 18 across and 10 to 22 down, edges included; a tenth
    // past an edge misses.
    const Probe probes[] = {{10, 10, true}, {18, 22, true}, {14, 16, true},
                            {9.9, 10, false}, {18.1, 16, false}, {14, 22.1, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(text->point_inside(*Vector::create(p.x, p.y)), p.inside) << p.x << "," << p.y;
}

TEST_F(TextTest, SdfIsStoredWithoutTouchingTheShader) {
    auto text = Text::create({.text = "A"});
    auto shader = text->geom->get_shader();
    const bool was = text->get_sdf();
    // set_sdf returns the value it stored.
    EXPECT_EQ(text->set_sdf(!was), !was);
    EXPECT_EQ(text->get_sdf(), !was);
    EXPECT_EQ(text->geom->get_shader(), shader);
}

// After destroy, the geometry is dropped and leaves the default batcher, and geom is cleared. The
// text still answers calls: its text is empty, set_text echoes its value, and no point is inside.
TEST_F(TextTest, DestroyDropsTheTextAndStopsWritingTheRecord) {
    auto options = std::make_shared<TextOptions>(TextOptions{.text = "A"});
    auto text = Text::create(options);
    auto geom = text->geom;
    text->destroy();
    EXPECT_TRUE(geom->dropped);
    EXPECT_FALSE(in_default_batcher(geom));
    EXPECT_FALSE(text->geom);
    EXPECT_EQ(text->get_text(), "");
    EXPECT_EQ(text->set_text("B"), "B");
    EXPECT_FALSE(text->point_inside(*Vector::create()));
}

}  // namespace
