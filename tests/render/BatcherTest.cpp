/*
 * Tests the batcher's ordering of geometry keys and its bookkeeping. One table of key pairs runs
 * through compare_rule and geometry_compare, and the rule numbers are checked against their texts.
 * The harness-based tests then cover each step of a batcher's life against the services renderer's
 * list and each geometry's list of batchers: creating it, adding and removing geometry, emptying,
 * pruning, layering and destroying. Geometry made with a batcher option starts out in that
 * batcher's tree, and the harness's manual clock fixes the timestamps its keys get.
 */
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/Emitter.h"
#include "platform/buffers/Float32Array.h"
#include "render/Batcher.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/GeometryKey.h"
#include "render/opengl/GLCalls.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/geometry/StateResources.h"

namespace {

using cellarnix::test::state_shader;
using cellarnix::test::state_texture;
using pigment::Batcher;
using pigment::BatcherPtr;
using pigment::geometry::GeometryKey;
using pigment::geometry::GeometryPtr;

// NaN and infinity depths and timestamps check that ordering stays total: NaN sorts after every
// number, infinity included.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Two keys of different geometry that tie on everything but the sequence,
// where a was made first; each case changes them.
struct Pair {
    // Both keys share timestamp 1, so when nothing else differs, sequence 0 against 1 leaves a
    // first.
    GeometryKey a{.timestamp = 1, .sequence = 0, .uuid = "a"};
    GeometryKey b{.timestamp = 1, .sequence = 1, .uuid = "b"};
};

// One row of the comparison table: change edits a default Pair, rule is the number compare_rule
// must report, and result is the sign geometry_compare must return for (a, b).
struct CompareCase {
    const char* name;
    void (*change)(Pair&);
    int32_t rule;
    int32_t result;
};

// Rules are checked in order (uuid, depth, shader, texture, primitive type, clip, timestamp,
// sequence), and each row changes only enough to make its rule the first that differs.
const CompareCase compare_cases[] = {
    {"same uuid",
     [](Pair& p) {
         // The same uuid counts as the same geometry, so the differing depth is ignored and rule 0
         // gives 0.
         p.b.uuid = "a";
         p.b.depth = 5;
     },
     0, 0},
    {"lower depth",
     [](Pair& p) {
         p.a.depth = 1;
         p.b.depth = 2;
     },
     1, -1},
    {"higher depth",
     [](Pair& p) {
         p.a.depth = 2;
         p.b.depth = 1;
     },
     2, 1},
    {"NaN depth after a number",
     [](Pair& p) {
         // NaN is ranked above 5, so a sorts after b under rule 2 rather than the pair falling
         // through as unordered.
         p.a.depth = nan;
         p.b.depth = 5;
     },
     2, 1},
    {"a number before NaN depth", [](Pair& p) { p.b.depth = nan; }, 1, -1},
    {"infinity before NaN",
     [](Pair& p) {
         p.a.depth = inf;
         p.b.depth = nan;
     },
     1, -1},
    {"two NaN depths tie",
     [](Pair& p) {
         // Two NaN depths count as equal. The pair falls all the way to the timestamp, which ties,
         // and sequence 0 before 1 gives -1. The rule still reads 17.
         p.a.depth = nan;
         p.b.depth = nan;
     },
     17, -1},
    {"depth before shader",
     [](Pair& p) {
         // Depth is checked before shader, so b's depth of 1 decides against a's default depth
         // whatever a's shader is.
         p.a.shader = state_shader("z");
         p.b.depth = 1;
     },
     1, -1},
    {"lower shader id",
     [](Pair& p) {
         p.a.shader = state_shader("a");
         p.b.shader = state_shader("b");
     },
     3, -1},
    {"higher shader id",
     [](Pair& p) {
         p.a.shader = state_shader("b");
         p.b.shader = state_shader("a");
     },
     4, 1},
    {"a prefix first",
     [](Pair& p) {
         // The longer id "ab" sorts after its prefix "a", so a gets 1.
         p.a.shader = state_shader("ab");
         p.b.shader = state_shader("a");
     },
     4, 1},
    {"bytes compare unsigned",
     [](Pair& p) {
         // The case name says shader id bytes are compared as unsigned values; with these two ids,
         // a sorts after b.
         p.a.shader = state_shader("\xc3\xa9");
         p.b.shader = state_shader("z");
     },
     4, 1},
    {"only a has a shader", [](Pair& p) { p.a.shader = state_shader("a"); }, 5, 1},
    {"only b has a shader", [](Pair& p) { p.b.shader = state_shader("a"); }, 6, -1},
    {"equal shader ids tie",
     [](Pair& p) {
         p.a.shader = state_shader("s");
         p.b.shader = state_shader("s");
         // With equal shader ids the texture decides. Only a has one, and that sorts it after b
         // under rule 9.
         p.a.texture = state_texture("t");
     },
     9, 1},
    {"lower texture id",
     [](Pair& p) {
         p.a.texture = state_texture("a");
         p.b.texture = state_texture("b");
     },
     7, -1},
    {"higher texture id",
     [](Pair& p) {
         p.a.texture = state_texture("b");
         p.b.texture = state_texture("a");
     },
     8, 1},
    {"only a has a texture", [](Pair& p) { p.a.texture = state_texture("a"); }, 9, 1},
    {"only b has a texture", [](Pair& p) { p.b.texture = state_texture("a"); }, 10, -1},
    {"lines before triangles",
     [](Pair& p) {
         // Primitive types compare as numbers: 1 before 4.
         p.a.primitive_type = 1;
         p.b.primitive_type = 4;
     },
     11, -1},
    {"triangles after lines",
     [](Pair& p) {
         p.a.primitive_type = 4;
         p.b.primitive_type = 1;
     },
     12, 1},
    {"unclipped after clipped", [](Pair& p) { p.b.clip = true; }, 13, 1},
    {"clipped before unclipped", [](Pair& p) { p.a.clip = true; }, 14, -1},
    {"older first",
     [](Pair& p) {
         p.a.timestamp = 2;
         p.b.timestamp = 3;
         // a's larger sequence is set to show that a differing timestamp decides before sequence
         // is looked at.
         p.a.sequence = 5;
     },
     15, -1},
    {"newer after",
     [](Pair& p) {
         p.a.timestamp = 3;
         p.b.timestamp = 2;
     },
     16, 1},
    {"NaN timestamp after a number", [](Pair& p) { p.a.timestamp = nan; }, 16, 1},
    {"a number before a NaN timestamp",
     [](Pair& p) {
         p.b.timestamp = nan;
         // b's NaN timestamp sorts after a's number even though a's sequence is now higher.
         p.a.sequence = 5;
     },
     15, -1},
    {"equal timestamps, lower sequence", [](Pair&) {}, 17, -1},
    {"equal timestamps, higher sequence", [](Pair& p) { p.a.sequence = 2; }, 17, 1},
    {"two NaN timestamps tie",
     [](Pair& p) {
         p.a.timestamp = nan;
         p.b.timestamp = nan;
     },
     17, -1},
};

// Keys name textures and shaders, which need the engine's renderer.
class BatcherOrder : public testing::Test {
protected:
    // The table's keys make shaders and textures, which need the installed services; no batcher is
    // created here.
    void SetUp() override { cellarnix::test::install_camera_services(800, 600); }
};

// Each row is checked in both directions: swapping the keys must negate the result, so the order
// stays antisymmetric for the tree.
TEST_F(BatcherOrder, EachPairIsDecidedByItsRule) {
    for (const CompareCase& c : compare_cases) {
        Pair p;
        c.change(p);
        EXPECT_EQ(Batcher::compare_rule(p.a, p.b), c.rule) << c.name;
        EXPECT_EQ(Batcher::geometry_compare(p.a, p.b), c.result) << c.name;
        // The order is consistent: swapping the keys swaps the result.
        EXPECT_EQ(Batcher::geometry_compare(p.b, p.a), -c.result) << c.name;
    }
}

// With timestamps and sequences both equal, a still sorts after b. The rule reported stays 17
// rather than a sequence or fallback rule.
TEST_F(BatcherOrder, EqualSequencesFallBackToTheSecondKey) {
    Pair p;
    p.b.sequence = 0;
    EXPECT_EQ(Batcher::compare_rule(p.a, p.b), 17);
    EXPECT_EQ(Batcher::geometry_compare(p.a, p.b), 1);
}

// Rules without a text of their own, such as 21 and negative numbers, all map to "unknown".
TEST_F(BatcherOrder, RulesHaveTexts) {
    struct Case {
        int32_t rule;
        const char* text;
    };
    const Case cases[] = {{0, "same"},         {1, "depth <"},       {5, "shader s._ >"},
                          {6, "shader _.s <"}, {9, "texture t._ >"}, {10, "texture _.t <"},
                          {13, "unclipped"},   {14, "clipped"},      {17, "timestamp =="},
                          {18, "sequence <"},  {19, "sequence >"},   {20, "fallback"},
                          {21, "unknown"},     {-1, "unknown"}};
    // Each rule number must map to exactly the text in its row.
    for (const Case& c : cases) EXPECT_EQ(Batcher::compare_rule_to_string(c.rule), c.text);
}

// Uses the harness: services renderer with a camera, clock at 1.
class BatcherTest : public cellarnix::test::BatcherHarness {};

TEST_F(BatcherTest, ConstructionSetsUpStreamsAndIdentity) {
    // The GL call counter is global, so the count is read before any batcher is made and only the
    // increase is checked.
    uint64_t enabled = opengl::GLCalls::calls(opengl::GLCalls::Entry::EnableVertexAttribArray);
    BatcherPtr first = batcher();
    BatcherPtr named = Batcher::create(renderer.get(), "world", 100);

    // Sequences follow creation order within the test: first gets 0, named gets 1.
    EXPECT_EQ(first->sequence, 0);
    EXPECT_EQ(named->sequence, 1);
    EXPECT_FALSE(first->name.empty());
    // An unnamed batcher still gets a non-empty name that differs from its id.
    EXPECT_NE(first->name, first->id);
    EXPECT_EQ(named->name, "world");
    EXPECT_EQ(named->toString(), "Batcher(world)");
    EXPECT_EQ(first->view, renderer->camera);
    EXPECT_EQ(first->renderer, renderer.get());
    EXPECT_TRUE(first->enabled);
    EXPECT_EQ(first->get_layer(), 0);
    EXPECT_EQ(first->state, nullptr);
    EXPECT_EQ(first->geometry->size(), 0);

    EXPECT_EQ(first->max_verts, 16384);
    EXPECT_EQ(first->max_floats, 65536);
    EXPECT_EQ(named->max_verts, 100);
    // Four floats per vertex: 100 vertices give 400 floats, and the default 16384 gives 65536.
    EXPECT_EQ(named->max_floats, 400);
    for (const auto& list : {named->pos_list, named->tcoord_list, named->color_list}) {
        EXPECT_EQ(list->length, 400);
    }
    EXPECT_EQ(named->normal_list, nullptr);
    // A negative vertex count leaves the position list with length 0.
    EXPECT_EQ(Batcher::create(renderer.get(), "", -1)->pos_list->length, 0);
    // Attributes 0, 1 and 2 for each batcher.
    EXPECT_EQ(opengl::GLCalls::calls(opengl::GLCalls::Entry::EnableVertexAttribArray), enabled + 9);
}

// A second plain add of geometry already in the tree changes nothing. A forced add marks the tree
// changed but still keeps one tree entry and one batcher link.
TEST_F(BatcherTest, AddingTwiceKeepsOneEntryUnlessForced) {
    BatcherPtr b = batcher();
    GeometryPtr g = geometry();
    b->add(g);
    EXPECT_TRUE(g->added);
    EXPECT_TRUE(b->tree_changed);
    ASSERT_EQ(g->batchers.size(), 1u);
    EXPECT_EQ(g->batchers[0].lock(), b);

    b->tree_changed = false;
    b->add(g);
    EXPECT_FALSE(b->tree_changed);
    b->add(g, true);
    EXPECT_TRUE(b->tree_changed);
    EXPECT_EQ(b->geometry->size(), 1);
    EXPECT_EQ(g->batchers.size(), 1u);
}

TEST_F(BatcherTest, RemovalDetachesUnlessAskedNotTo) {
    BatcherPtr a = batcher();
    BatcherPtr b = batcher();
    // The batcher option puts g into a's tree at creation, so after b->add it lists two batchers.
    GeometryPtr g = geometry({.batcher = a});
    b->add(g);

    // Passing false takes g out of b's tree but leaves b in g's batcher list and g still added.
    b->remove(g, false);
    EXPECT_EQ(b->geometry->size(), 0);
    EXPECT_EQ(g->batchers.size(), 2u);
    EXPECT_TRUE(g->added);

    // Removing from a unlinks a. g stays added because b is still listed.
    a->remove(g);
    EXPECT_EQ(a->geometry->size(), 0);
    ASSERT_EQ(g->batchers.size(), 1u);
    EXPECT_EQ(g->batchers[0].lock(), b);
    EXPECT_TRUE(g->added);

    // Not in b's tree any more: only the list and the flag change.
    b->tree_changed = false;
    // g was already out of b's tree, yet this remove still clears the last link, resets added and
    // marks b's tree changed.
    b->remove(g);
    EXPECT_TRUE(g->batchers.empty());
    EXPECT_FALSE(g->added);
    EXPECT_TRUE(b->tree_changed);
}

// all[2] is also in other's tree, and dropping it through a's empty takes it out of other too, so
// both trees end up empty.
TEST_F(BatcherTest, EmptyingDropsEveryGeometry) {
    BatcherPtr a = batcher();
    BatcherPtr other = batcher();
    std::vector<GeometryPtr> all;
    for (int i = 0; i < 5; ++i) all.push_back(geometry({.depth = 4.0 - i, .batcher = a}));
    other->add(all[2]);

    a->empty();
    EXPECT_EQ(a->geometry->size(), 0);
    EXPECT_EQ(other->geometry->size(), 0);
    for (const GeometryPtr& g : all) EXPECT_TRUE(g->dropped);
}

// empty(false) clears a's tree only; each geometry keeps its link to a and stays added.
TEST_F(BatcherTest, EmptyingWithoutDropLeavesTheGeometryAlone) {
    BatcherPtr a = batcher();
    std::vector<GeometryPtr> all;
    for (int i = 0; i < 3; ++i) all.push_back(geometry({.batcher = a}));

    a->empty(false);
    EXPECT_EQ(a->geometry->size(), 0);
    for (const GeometryPtr& g : all) {
        EXPECT_FALSE(g->dropped);
        EXPECT_TRUE(g->added);
        ASSERT_EQ(g->batchers.size(), 1u);
        EXPECT_EQ(g->batchers[0].lock(), a);
    }
}

// Each geometry gets a clock tick later than the one before, so timestamps run 1 to 8 in array
// order and break ties between equal depths.
TEST_F(BatcherTest, NaNKeysKeepTheTreeConsistent) {
    BatcherPtr b = batcher();
    const double depths[] = {nan, 1, nan, -inf, inf, 0, nan, 2};
    std::vector<GeometryPtr> all;
    for (double depth : depths) {
        all.push_back(geometry({.depth = depth, .batcher = b}));
        clock.advance(1);
    }
    // A NaN timestamp too, set while the geometry is in no tree.
    all.push_back(geometry({.depth = 1}));
    // The timestamp is changed before the add, while no tree holds the geometry, so no tree is
    // left sorted on a stale key.
    all.back()->key->timestamp = nan;
    b->add(all.back());

    // Traced: -inf, 0, then the two depth-1 keys (timestamp 2 before NaN), 2, inf, then the three
    // NaN depths by timestamp 1, 3, 7.
    std::vector<GeometryPtr> expected = {all[3], all[5], all[1], all[8], all[7],
                                         all[4], all[0], all[2], all[6]};
    EXPECT_EQ(order(*b), expected);
    for (const GeometryPtr& g : all) {
        // Every key must be found through the tree's own comparison, NaNs included, and each
        // removal must succeed so the tree ends empty.
        EXPECT_EQ(b->geometry->find(g->key), g);
        b->remove(g);
    }
    EXPECT_EQ(b->geometry->size(), 0);
}

// set_layer returns the new layer and re-sorts the renderer's list in ascending layer order.
TEST_F(BatcherTest, LayersSortTheRenderersList) {
    BatcherPtr a = batcher();
    BatcherPtr b = batcher();
    BatcherPtr c = batcher();
    renderer->batchers = {a, b, c};

    EXPECT_EQ(a->set_layer(2), 2);
    EXPECT_EQ(renderer->batchers, (std::vector<BatcherPtr>{b, c, a}));
    c->set_layer(-1);
    EXPECT_EQ(renderer->batchers, (std::vector<BatcherPtr>{c, b, a}));
    // Equal layers keep the creation order.
    b->set_layer(2);
    // a and b both sit at layer 2; a, made first, stays ahead.
    EXPECT_EQ(renderer->batchers, (std::vector<BatcherPtr>{c, a, b}));

    // compare looks at layers alone here: a and b, both at 2, give 0.
    EXPECT_EQ(a->compare(*b), 0);
    EXPECT_EQ(c->compare(*a), -1);
    EXPECT_EQ(a->compare(*c), 1);
}

TEST_F(BatcherTest, DestroyLeavesTheRendererAndTakesNoMoreGeometry) {
    BatcherPtr b = batcher();
    BatcherPtr kept = batcher();
    renderer->batchers = {b, kept};
    GeometryPtr g = geometry({.batcher = b});

    // destroy(false) takes the batcher out of the renderer's list and clears its tree, emitter,
    // streams, renderer, view and sizes.
    b->destroy(false);
    EXPECT_EQ(renderer->batchers, std::vector<BatcherPtr>{kept});
    EXPECT_EQ(b->geometry, nullptr);
    EXPECT_EQ(b->emitter, nullptr);
    EXPECT_EQ(b->pos_list, nullptr);
    EXPECT_EQ(b->renderer, nullptr);
    EXPECT_EQ(b->view, nullptr);
    EXPECT_EQ(b->max_verts, 0);
    EXPECT_EQ(b->max_floats, 0);

    // The geometry still lists the batcher; a key change must not reach a tree
    // that is gone, nor put the geometry back into it.
    ASSERT_EQ(g->batchers.size(), 1u);
    // The key still changes, but the destroyed batcher has no tree to re-sort.
    g->set_depth(3);
    EXPECT_EQ(g->key->depth, 3);
    // Adding to a destroyed batcher and destroying it again must go through without failing;
    // remove still unlinks g.
    b->add(geometry());
    b->destroy();
    b->remove(g);
    EXPECT_TRUE(g->batchers.empty());
    EXPECT_FALSE(g->added);
}

// Geometry queued in dropped is dropped by prune and the queue cleared, while geometry that was
// never queued stays in the tree.
TEST_F(BatcherTest, PruneDropsTheQueuedGeometry) {
    BatcherPtr b = batcher();
    GeometryPtr queued = geometry({.immediate = true, .batcher = b});
    GeometryPtr stays = geometry({.batcher = b});
    b->dropped.push_back(queued);

    b->prune();
    EXPECT_TRUE(queued->dropped);
    EXPECT_TRUE(b->dropped.empty());
    EXPECT_EQ(order(*b), std::vector<GeometryPtr>{stays});
}

TEST_F(BatcherTest, HandlersBindToTheBatchersEmitter) {
    BatcherPtr b = batcher();
    int calls = 0;
    loom::api::Emitter::EventHandler handler([&calls](const std::any&) { ++calls; });
    // off reports whether a handler was bound, so it is false before on.
    EXPECT_FALSE(b->off(Batcher::event_before_draw, handler));
    b->on(Batcher::event_before_draw, handler);
    b->emitter->emit(Batcher::event_before_draw, b);
    EXPECT_EQ(calls, 1);
    // After off, a second emit no longer reaches the handler and the count stays at 1.
    EXPECT_TRUE(b->off(Batcher::event_before_draw, handler));
    b->emitter->emit(Batcher::event_before_draw, b);
    EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// A renderer separate from the services renderer, to show that a batcher reaches only its own.
class BatcherOwnRenderer : public cellarnix::test::BatcherHarness {};

TEST_F(BatcherOwnRenderer, TheViewportGoesToTheBatchersRenderer) {
    auto other = std::make_shared<pigment::Renderer>();
    // The batcher's renderer needs its own render state, since update_view records the viewport
    // there.
    other->state = std::make_shared<pigment::RenderState>(*other);
    other->camera = pigment::Camera::create();
    pigment::BatcherPtr b = pigment::Batcher::create(other.get(), "other");
    pigment::CameraOptions options{.viewport = pigment::Rectangle::create(5, 6, 70, 80)};
    b->view = pigment::Camera::create(options);
    b->update_view();
    EXPECT_EQ(other->state->last_viewport().x(), 5);
    EXPECT_EQ(other->state->last_viewport().h(), 80);
    // The services renderer's viewport must not have taken the width of 70.
    EXPECT_NE(renderer->state->last_viewport().w(), 70);
}

}  // namespace
