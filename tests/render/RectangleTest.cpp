/*
 * Checks the rectangle: containment of points with the edges counted inside, overlap that needs a
 * true intersection, equality, the text form, clone, and the four per-field callbacks. Watched
 * hooks a logging recorder to each callback, so a test can read back which callbacks ran, in what
 * order and with which value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/Rectangle.h"
#include "tests/render/CallLog.h"

namespace {

using cellarnix::test::Call;
using cellarnix::test::CallLog;
using pigment::Rectangle;
using pigment::RectanglePtr;
using pigment::Vector;

// A rectangle whose four callbacks log their calls.
struct Watched {
    RectanglePtr r;
    CallLog log;

    Watched(double x, double y, double w, double h) : r(Rectangle::create(x, y, w, h)) {
        r->listen_x = log.recorder("x");
        r->listen_y = log.recorder("y");
        r->listen_w = log.recorder("w");
        r->listen_h = log.recorder("h");
    }
};

// Edges count as inside, so (10, 10) is in, while 10.0001 or -0.0001 past an edge is out.
TEST(Rectangle, PointInsideCountsEdges) {
    RectanglePtr r = Rectangle::create(0, 0, 10, 10);
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {0, 0, true},   {10, 10, true},      {10, 0, true},
        {5, 5, true},   {10.0001, 5, false}, {5, -0.0001, false},
        {-1, 5, false}, {5, 11, false},      {std::nan(""), 5, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(r->point_inside(*Vector::create(c.x, c.y)), c.inside) << c.x << ", " << c.y;
}

TEST(Rectangle, OverlapNeedsATrueIntersection) {
    RectanglePtr r = Rectangle::create(0, 0, 10, 10);
    EXPECT_FALSE(r->overlaps(Rectangle::create(10, 0, 5, 5)));   // shared edge
    EXPECT_FALSE(r->overlaps(Rectangle::create(10, 10, 5, 5)));  // shared corner
    EXPECT_TRUE(r->overlaps(Rectangle::create(9.5, 9.5, 1, 1)));
    EXPECT_TRUE(r->overlaps(Rectangle::create(2, 2, 1, 1)));     // contained
    EXPECT_TRUE(r->overlaps(Rectangle::create(5, -5, 0, 20)));   // a line strictly inside
    EXPECT_FALSE(r->overlaps(Rectangle::create(0, -5, 0, 20)));  // a line on the edge
    EXPECT_FALSE(r->overlaps(nullptr));
    EXPECT_FALSE(r->equal(nullptr));
    EXPECT_TRUE(r->equal(Rectangle::create(0, 0, 10, 10)));
    EXPECT_FALSE(r->equal(Rectangle::create(0, 0, 10, 11)));
    RectanglePtr n = Rectangle::create(std::nan(""));
    // A NaN field makes a rectangle unequal even to itself, since NaN never compares equal.
    EXPECT_FALSE(n->equal(n));
}

TEST(Rectangle, SetCallsAllFourCallbacksOneByOne) {
    Watched t(1, 2, 3, 4);
    // The empty arguments keep x and y, yet all four callbacks still run, each with the field's
    // value after the call: 1, 2, 30, 4.
    t.r->set({}, {}, 30);
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"x", 1}, {"y", 2}, {"w", 30}, {"h", 4}}));
}

TEST(Rectangle, ACallbackSeesTheFollowingFieldsStillOld) {
    Watched t(0, 0, 5, 5);
    std::vector<double> seen_w;
    // The fields are set in the order x, y, w, h, each followed by its callback, so the x callback
    // still reads the old width of 5.
    t.r->listen_x = [&](double) { seen_w.push_back(t.r->w()); };
    t.r->copy_from(*Rectangle::create(1, 2, 3, 4));
    EXPECT_EQ(seen_w, (std::vector<double>{5}));
    // There is no x entry because the recorder on listen_x was replaced above.
    EXPECT_EQ(t.log.calls, (std::vector<Call>{{"y", 2}, {"w", 3}, {"h", 4}}));
    EXPECT_EQ(t.r->toString(), "{ x:1, y:2, w:3, h:4 }");
}

TEST(Rectangle, SettersAndFlags) {
    Watched t(0, 0, 0, 0);
    // With ignore_listeners set, a setter changes the field without calling back.
    t.r->ignore_listeners = true;
    EXPECT_EQ(t.r->set_x(5), 5);
    EXPECT_TRUE(t.log.calls.empty());
    t.r->ignore_listeners = false;

    // A setter returns the value after its callback.
    t.r->listen_h = [&](double) {
        t.r->ignore_listeners = true;
        t.r->set_h(9);
        t.r->ignore_listeners = false;
    };
    // The callback resets h to 9 with listeners off, and set_h returns that 9, not the 1 it was
    // given.
    EXPECT_EQ(t.r->set_h(1), 9);

    CallLog log;
    // listen puts the same callback on all four fields.
    Rectangle::listen(*t.r, log.recorder("any"));
    t.r->set(1, 2, 3, 4);
    EXPECT_EQ(log.calls, (std::vector<Call>{{"any", 1}, {"any", 2}, {"any", 3}, {"any", 4}}));
}

TEST(Rectangle, ConstructionCloneAndText) {
    RectanglePtr empty = Rectangle::create();
    EXPECT_EQ(empty->toString(), "{ x:0, y:0, w:0, h:0 }");
    EXPECT_EQ(Rectangle::create(1, 2, 3.5, 4)->toString(), "{ x:1, y:2, w:3.5, h:4 }");

    Watched t(1, 2, 3, 4);
    t.r->ignore_listeners = true;
    RectanglePtr copy = t.r->clone();
    EXPECT_NE(copy, t.r);
    EXPECT_TRUE(copy->equal(t.r));
    // clone copies the four values only: it has no callbacks and a cleared ignore_listeners flag.
    EXPECT_FALSE(copy->listen_x || copy->listen_y || copy->listen_w || copy->listen_h);
    EXPECT_FALSE(copy->ignore_listeners);
}

}  // namespace
