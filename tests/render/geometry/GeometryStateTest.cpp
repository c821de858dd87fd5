/*
 * Checks GeometryState, which holds a geometry's primitive type, texture, shader, depth, clip flag
 * and clip rectangle next to a dirty flag. Setters other than set_depth mark the state dirty
 * without comparing values. update copies every value from another state and sets dirty when
 * anything other than depth differs, comparing texture and shader as objects. clone_onto copies
 * everything and leaves the target dirty, and when log is set, str traces one line per value
 * through Debug's trace hook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "render/geometry/GeometryKey.h"
#include "render/geometry/GeometryState.h"
#include "tests/render/CameraFixture.h"
#include "tests/render/geometry/StateResources.h"

namespace {

using cellarnix::test::state_shader;
using cellarnix::test::state_texture;
using pigment::geometry::GeometryKey;
using pigment::geometry::GeometryState;
using pigment::geometry::GeometryStatePtr;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Textures and shaders need the engine's renderer, even without a GL context.
class GeometryStateTest : public testing::Test {
protected:
    void SetUp() override { cellarnix::test::install_camera_services(800, 600); }
};

void expect_values(const GeometryState& s, const GeometryState& expected) {
    EXPECT_EQ(s.primitive_type(), expected.primitive_type());
    EXPECT_EQ(s.texture(), expected.texture());
    EXPECT_EQ(s.shader(), expected.shader());
    // When the expected depth is NaN, isnan is used instead of equality, since NaN never equals
    // itself.
    if (std::isnan(expected.depth())) {
        EXPECT_TRUE(std::isnan(s.depth()));
    } else {
        EXPECT_EQ(s.depth(), expected.depth());
    }
    EXPECT_EQ(s.clip(), expected.clip());
    EXPECT_EQ(s.clip_x(), expected.clip_x());
    EXPECT_EQ(s.clip_y(), expected.clip_y());
    EXPECT_EQ(s.clip_w(), expected.clip_w());
    EXPECT_EQ(s.clip_h(), expected.clip_h());
}

TEST_F(GeometryStateTest, ANewStateAndKeyAreAllZero) {
    auto s = GeometryState::create();
    EXPECT_FALSE(s->dirty);
    EXPECT_FALSE(s->log);
    expect_values(*s, *GeometryState::create());
    EXPECT_EQ(s->primitive_type(), 0);
    EXPECT_EQ(s->texture(), nullptr);
    EXPECT_EQ(s->shader(), nullptr);
    EXPECT_EQ(s->depth(), 0);
    EXPECT_FALSE(s->clip());
    EXPECT_EQ(s->clip_h(), 0);

    GeometryKey key;
    EXPECT_EQ(key.timestamp, 0);
    EXPECT_EQ(key.sequence, 0);
    EXPECT_EQ(key.uuid, "");
    EXPECT_EQ(key.primitive_type, 0);
    EXPECT_EQ(key.texture, nullptr);
    EXPECT_EQ(key.shader, nullptr);
    EXPECT_EQ(key.depth, 0);
    EXPECT_FALSE(key.clip);
}

// set_depth returns its value without marking the state dirty. set_clip_w(0) and
// set_texture(nullptr) both mark it dirty even though they store values it already holds, and
// clean clears the flag.
TEST_F(GeometryStateTest, SettersMarkDirtyWithoutComparingExceptDepth) {
    auto s = GeometryState::create();
    EXPECT_EQ(s->set_depth(3), 3);
    EXPECT_FALSE(s->dirty);
    EXPECT_EQ(s->set_clip_w(0), 0);
    EXPECT_TRUE(s->dirty);
    s->clean();
    EXPECT_FALSE(s->dirty);
    s->set_texture(nullptr);
    EXPECT_TRUE(s->dirty);
}

// One state that differs from a base state in one value at a time, and
// whether `update` from it must set `dirty`.
struct UpdateCase {
    const char* name;
    void (*change)(GeometryState&);
    bool dirty;
};

// Each case starts from two fresh states and changes one value in the second. A change of depth,
// even to NaN, never sets dirty, while a change to any other field does, and all values end up
// copied.
TEST_F(GeometryStateTest, UpdateTakesEveryValueAndFlagsAllButDepth) {
    const UpdateCase cases[] = {
        {"depth", [](GeometryState& s) { s.set_depth(5); }, false},
        {"NaN depth", [](GeometryState& s) { s.set_depth(nan); }, false},
        {"texture", [](GeometryState& s) { s.set_texture(state_texture("a")); }, true},
        {"shader", [](GeometryState& s) { s.set_shader(state_shader("a")); }, true},
        {"primitive", [](GeometryState& s) { s.set_primitive_type(4); }, true},
        {"clip", [](GeometryState& s) { s.set_clip(true); }, true},
        {"clip x", [](GeometryState& s) { s.set_clip_x(1); }, true},
        {"clip y", [](GeometryState& s) { s.set_clip_y(1); }, true},
        {"clip w", [](GeometryState& s) { s.set_clip_w(1); }, true},
        {"clip h", [](GeometryState& s) { s.set_clip_h(1); }, true},
    };
    for (const UpdateCase& c : cases) {
        auto running = GeometryState::create();
        auto other = GeometryState::create();
        c.change(*other);
        running->update(*other);
        EXPECT_EQ(running->dirty, c.dirty) << c.name;
        expect_values(*running, *other);
    }
}

// Two textures made from the same name are separate objects, so update flags the texture even
// though the shader is the same object. A fresh shader of the same name then flags the state
// again.
TEST_F(GeometryStateTest, UpdateComparesTexturesAndShadersAsObjects) {
    auto running = GeometryState::create();
    running->set_texture(state_texture("same"));
    running->set_shader(state_shader("same"));
    running->clean();

    auto other = GeometryState::create();
    other->set_shader(running->shader());
    other->set_texture(state_texture("same"));
    running->update(*other);
    EXPECT_TRUE(running->dirty);
    EXPECT_EQ(running->texture(), other->texture());

    running->clean();
    other->set_shader(state_shader("same"));
    running->update(*other);
    EXPECT_TRUE(running->dirty);
    EXPECT_EQ(running->shader(), other->shader());
}

// update only ever sets dirty. With no differences it leaves a cleaned state clean, and it leaves
// a flag set by hand still set.
TEST_F(GeometryStateTest, UpdateFromAnIdenticalStateKeepsTheFlagAsItWas) {
    auto texture = state_texture("t");
    auto running = GeometryState::create();
    auto other = GeometryState::create();
    for (const GeometryStatePtr& s : {running, other}) {
        s->set_texture(texture);
        s->set_primitive_type(1);
        s->set_clip_x(2);
    }
    running->clean();
    running->update(*other);
    EXPECT_FALSE(running->dirty);
    running->dirty = true;
    running->update(*other);
    EXPECT_TRUE(running->dirty);
}

// The source is cleaned first, so the target's dirty flag comes from clone_onto alone and the
// source is left clean.
TEST_F(GeometryStateTest, CloneOntoCopiesEverythingAndLeavesTheTargetDirty) {
    auto source = GeometryState::create();
    source->set_texture(state_texture("t"));
    source->set_shader(state_shader("s"));
    source->set_depth(2);
    source->set_primitive_type(5);
    source->set_clip(true);
    source->set_clip_x(1);
    source->set_clip_y(2);
    source->set_clip_w(3);
    source->set_clip_h(4);
    source->clean();

    auto target = GeometryState::create();
    source->clone_onto(*target);
    EXPECT_TRUE(target->dirty);
    EXPECT_FALSE(source->dirty);
    expect_values(*target, *source);
}

class GeometryStateText : public GeometryStateTest {
protected:
    // Collects each traced line instead of printing it, so the tests can compare the text.
    void SetUp() override {
        GeometryStateTest::SetUp();
        loom::api::Debug::set_trace(
            [this](const std::string& line, const loom::api::TracePosition&) {
                lines.push_back(line);
            });
    }

    std::vector<std::string> lines;
};

TEST_F(GeometryStateText, NothingIsTracedWithoutLog) {
    GeometryState::create()->str();
    EXPECT_TRUE(lines.empty());
}

// The texture prints its name followed by an indented line for its GL texture. The clip rect lists
// x, y, w and h, giving 10,0,-0.5,0 from the clip_x and clip_w set here with y and h left at 0.
TEST_F(GeometryStateText, EveryValueIsTracedOnALineOfItsOwn) {
    auto s = GeometryState::create();
    s->log = true;
    s->set_texture(state_texture("wall.png"));
    s->set_depth(1.5);
    s->set_primitive_type(4);
    s->set_clip_x(10);
    s->set_clip_w(-0.5);
    s->str();
    const std::vector<std::string> expected = {
        "\t+ GEOMETRYSTATE true", "\t\tdepth - 1.5",
        "\t\ttexture - wall.png", "\t\t\t GLTexture(0)",
        "\t\tshader - null",      "\t\tprimitive_type - 4",
        "\t\tclip - false",       "\t\tclip rect - 10,0,-0.5,0",
        "\t- GEOMETRYSTATE",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
