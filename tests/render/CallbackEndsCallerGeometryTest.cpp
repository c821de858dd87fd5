/*
 * Every row names a setter and what its callback ends, and carries a body that builds an object,
 * hands a handler or listener a raw pointer to it, calls the setter and checks what is left. Raw
 * pointers let a callback end the object without holding a reference that would keep it alive. The
 * fixture gives the batcher harness default shaders backed by state shaders, and a bitmap font of
 * one glyph on a 64 by 32 page, so text geometries can be laid out without files. A single
 * parameterized test runs each row under a trace of its site and what it ends, and names it with
 * the row's name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/BitmapFont.h"
#include "render/DefaultShaders.h"
#include "render/Rectangle.h"
#include "render/Spatial.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/geometry/PackedQuadOptions.h"
#include "render/geometry/QuadGeometry.h"
#include "render/geometry/QuadPackGeometry.h"
#include "render/geometry/RectangleGeometry.h"
#include "render/geometry/TextGeometry.h"
#include "tests/render/BatcherHarness.h"
#include "tests/render/geometry/StateResources.h"
#include "tests/support/CallOutRow.h"

// The renderer's setters that reach code they do not control through what they write: a
// transform's handlers, a watched value's listeners (a vertex's position, a rectangle). That
// code ends the setter's object, its owner or the entry it writes; the setter reads nothing it
// lost (the sanitizer build reports any read of freed memory) and stops where it was ended.
namespace {

using pigment::Rectangle;
using pigment::Transform;
using pigment::TransformPtr;
using pigment::Vector;
using pigment::VectorPtr;
using pigment::geometry::GeometryPtr;
using pigment::geometry::PackedQuadOptions;
using pigment::geometry::QuadGeometry;
using pigment::geometry::QuadGeometryOptions;
using pigment::geometry::QuadPackGeometry;
using pigment::geometry::TextGeometry;
using pigment::geometry::TextGeometryOptions;

// A geometry that only the caller holds; its transform only the geometry.
GeometryPtr plain() {
    // Empty options; only the returned pointer owns the geometry.
    return pigment::geometry::Geometry::create({});
}

std::shared_ptr<QuadGeometry> quad() {
    return QuadGeometry::create(QuadGeometryOptions{.x = 0, .y = 0, .w = 8, .h = 8});
}

std::shared_ptr<TextGeometry> text(const std::string& value) {
    return TextGeometry::create(TextGeometryOptions{.text = value, .point_size = 10});
}

// A handler of the transform that drops `g`; the transform then has no other owner.
Transform::VectorHandler dropping(pigment::geometry::Geometry* g) {
    // The handler captures a raw pointer, so it adds no owner of its own to the geometry.
    return Transform::VectorHandler([g](const VectorPtr&) { g->drop(); });
}

using Row = cellarnix::test::CallOutRow;

class CallbackEndsCallerGeometry : public cellarnix::test::BatcherHarness,
                                   public testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        BatcherHarness::SetUp();
        // Text geometries draw with the bitmapfont shader and quads with the textured one, so both
        // slots are filled before any geometry is made.
        renderer->shaders = std::make_shared<pigment::DefaultShaders>();
        renderer->shaders->textured.shader = cellarnix::test::state_shader("textured");
        renderer->shaders->bitmapfont.shader = cellarnix::test::state_shader("bitmapfont");
        auto page = cellarnix::test::state_texture("page");
        // The page's real size is set because the page is a state texture, not a loaded image.
        page->width_actual = 64;
        page->height_actual = 32;
        // "A" at point size 10: 6 x 8, advancing 5.
        renderer->font = pigment::BitmapFont::create(
            {.id = "fixture.fnt",
             .font_data = "info face=fixture size=10\ncommon lineHeight=12 base=8\n"
                          "page id=0 file=\"page.png\"\n"
                          "char id=65 x=0 y=0 width=6 height=8 xoffset=1 yoffset=2 xadvance=5 "
                          "page=0\n",
             .pages = std::vector<pigment::TexturePtr>{page}});
    }
};

const Row rows[] = {
    {"OriginHandlerDropsTheGeometry", "Transform::set_origin, its origin handler",
     "the transform, destroyed and let go of",
     [] {
         GeometryPtr g = plain();
         g->transform->listen_origin(dropping(g.get()));
         // set_origin returns null here because its handler ended the transform during the call.
         EXPECT_EQ(g->transform->set_origin(Vector::create(1, 1)), nullptr);
         EXPECT_TRUE(g->dropped);
     }},
    {"OriginDirtyHandlerDropsTheGeometry", "Transform::set_origin, its dirty handler",
     "the transform, destroyed and let go of",
     [] {
         GeometryPtr g = plain();
         pigment::geometry::Geometry* raw = g.get();
         g->transform->listen_dirty(
             Transform::TransformHandler([raw](const TransformPtr&) { raw->drop(); }));
         // set_origin also marks the transform dirty, so the dirty handler runs inside it.
         EXPECT_EQ(g->transform->set_origin(Vector::create(1, 1)), nullptr);
         EXPECT_TRUE(g->dropped);
     }},
    {"DirtyHandlerDropsTheGeometry", "Transform::set_dirty, its dirty handler",
     "the transform, destroyed and let go of",
     [] {
         GeometryPtr g = plain();
         pigment::geometry::Geometry* raw = g.get();
         g->transform->listen_dirty(
             Transform::TransformHandler([raw](const TransformPtr&) { raw->drop(); }));
         g->transform->set_dirty(true);
         EXPECT_TRUE(g->dropped);
     }},
    {"ParentHandlerDropsTheGeometry", "Transform::set_parent, its parent handler",
     "the transform, destroyed and let go of",
     [] {
         GeometryPtr g = plain();
         GeometryPtr parent = plain();
         pigment::geometry::Geometry* raw = g.get();
         g->transform->listen_parent(
             Transform::TransformHandler([raw](const TransformPtr&) { raw->drop(); }));
         // Setting the parent fires the parent handler, which drops the child.
         g->transform->set_parent(parent->transform);
         EXPECT_TRUE(g->dropped);
         // The parent has no clean handler left for a child that is gone: cleaning it
         // marks nothing.
         parent->transform->set_dirty(true);
         EXPECT_NE(parent->transform->get_world(), nullptr);
     }},
    {"LocalDirtyHandlerDropsTheGeometry", "Transform::set_local, its dirty handler",
     "the transform, destroyed and let go of",
     [] {
         GeometryPtr g = plain();
         pigment::geometry::Geometry* raw = g.get();
         g->transform->listen_dirty(
             Transform::TransformHandler([raw](const TransformPtr&) { raw->drop(); }));
         EXPECT_EQ(g->transform->set_local(pigment::Spatial::create()), nullptr);
         EXPECT_TRUE(g->dropped);
     }},
    {"WorldSplitReportDestroysTheTransform",
     "Transform::get_world, the world spatial's split report",
     "the transform, destroyed and let go of",
     [] {
         TransformPtr t = Transform::create();
         pigment::SpatialPtr world = t->get_world();
         // With auto_decompose on, the world spatial splits itself and reports each part, starting
         // with the position.
         world->auto_decompose = true;
         world->pos_changed = [&t](const VectorPtr&) {
             t->destroy();
             t = nullptr;
         };
         t->get_pos()->set_x(3);
         // The raw pointer is taken before get_world, because the split report that get_world
         // triggers clears t, the only owner.
         Transform* raw = t.get();
         EXPECT_EQ(raw->get_world(), nullptr);
         EXPECT_EQ(t, nullptr);
         // Nothing of the split after the report that ended it.
         EXPECT_EQ(world->rotation(), nullptr);
     }},
    {"QuadVertexListenerDropsTheQuad", "QuadGeometry::set_xywh, a vertex position's listener",
     "the quad, dropped",
     [] {
         auto q = quad();
         QuadGeometry* raw = q.get();
         // set_xywh moves vertex 0, whose listener drops the quad in the middle of the call.
         q->vertices[0]->pos->listen_x = [raw](double) { raw->drop(); };
         q->set_xywh(4, 4, 16, 16);
         EXPECT_TRUE(q->dropped);
         // A dropped quad no longer has a transform.
         EXPECT_EQ(q->transform, nullptr);
     }},
    {"RectangleVertexListenerDropsTheOutline",
     "RectangleGeometry::set_xywh, a vertex position's listener", "the outline, dropped",
     [] {
         auto r = pigment::geometry::RectangleGeometry::create(
             pigment::geometry::RectangleGeometryOptions{.w = 8, .h = 8});
         pigment::geometry::Geometry* raw = r.get();
         // Vertex 3 is the one listened to, so the outline is dropped after earlier vertices have
         // already moved.
         r->vertices[3]->pos->listen_y = [raw](double) { raw->drop(); };
         r->set_xywh(4, 4, 16, 16);
         EXPECT_TRUE(r->dropped);
     }},
    {"ViewPositionListenerLetsGoOfTheCamera",
     "pigment::Camera::set_pos, its transform position's listener",
     "the camera, let go of by its last owner",
     [] {
         pigment::CameraPtr view = pigment::Camera::create();
         pigment::Camera* raw = view.get();
         // The listener releases the only owner; raw still names the camera for the call below.
         view->transform->get_pos()->listen_x = [&view](double) { view = nullptr; };
         const VectorPtr at = Vector::create(5, 5);
         // set_pos still returns the vector it was given.
         EXPECT_EQ(raw->set_pos(at), at);
         EXPECT_EQ(view, nullptr);
     }},
    {"QuadPositionListenerDropsTheQuad", "QuadGeometry::set_xywh, its position's listener",
     "the quad, dropped",
     [] {
         auto q = quad();
         QuadGeometry* raw = q.get();
         q->transform->get_pos()->listen_x = [raw](double) { raw->drop(); };
         q->set_xywh(4, 4, 16, 16);
         EXPECT_TRUE(q->dropped);
     }},
    {"TextPositionListenerDropsTheText", "TextGeometry::set_bounds, its position's listener",
     "the text, dropped",
     [] {
         auto t = text("A");
         TextGeometry* raw = t.get();
         t->transform->get_pos()->listen_x = [raw](double) { raw->drop(); };
         // New bounds move the text's position to 5, 5, which fires the listener.
         t->set_bounds(Rectangle::create(5, 5, 100, 100));
         EXPECT_TRUE(t->dropped);
         // Dropping the text clears its vertices.
         EXPECT_TRUE(t->vertices.empty());
     }},
    {"LetterListenerDropsTheText", "TextGeometry's layout, a letter's vertex position listener",
     "the text, dropped",
     [] {
         auto t = text("AA");
         TextGeometry* raw = t.get();
         t->vertices[0]->pos->listen_x = [raw](double) { raw->drop(); };
         // A new point size lays the text out again and moves each letter's vertices.
         t->set_point_size(20);
         EXPECT_TRUE(t->dropped);
         EXPECT_TRUE(t->vertices.empty());
     }},
    {"LetterListenerLaysTheTextOutAgain",
     "TextGeometry's layout, a letter's vertex position listener",
     "the layout, begun again on a longer text",
     [] {
         auto t = text("AA");
         TextGeometry* raw = t.get();
         bool once = false;
         t->vertices[0]->pos->listen_x = [raw, &once](double) {
             // std::exchange lets only the first call through, so the nested set_text does not set
             // the text again when its own layout moves vertex 0.
             if (std::exchange(once, true)) return;
             raw->set_text(std::string(40, 'A'));
         };
         t->set_point_size(20);
         // The later layout stands; the one it ended added nothing after it.
         EXPECT_EQ(t->text, std::string(40, 'A'));
         // Forty letters of six vertices each, 240 in all; the nested layout stands and the outer
         // one added nothing after it.
         EXPECT_EQ(t->vertices.size(), 40u * 6);
     }},
    {"PackVertexListenerRemovesTheQuad", "QuadPackGeometry::quad_pos, a vertex position's listener",
     "the quad, removed",
     [] {
         auto pack = QuadPackGeometry::create({});
         // A second quad is added so that the removal leaves six vertices, the second quad's.
         const int32_t uid = pack->quad_add(PackedQuadOptions{.w = 8, .h = 8});
         pack->quad_add(PackedQuadOptions{.w = 8, .h = 8});
         QuadPackGeometry* raw = pack.get();
         pack->quads.at(uid).verts[0]->pos->listen_x = [raw, uid](double) {
             raw->quad_remove(uid);
         };
         // Moving the quad writes vertex 0, whose listener removes that very quad during the move.
         pack->quad_pos(uid, *Vector::create(10, 10));
         EXPECT_FALSE(pack->quads.contains(uid));
         EXPECT_EQ(pack->vertices.size(), 6u);
     }},
    {"PackUvListenerRemovesTheQuad",
     "QuadPackGeometry::quad_uv_space, the quad's uv rectangle's listener", "the quad, removed",
     [] {
         auto pack = QuadPackGeometry::create({});
         const int32_t uid = pack->quad_add(PackedQuadOptions{.w = 8, .h = 8});
         QuadPackGeometry* raw = pack.get();
         // The listener is on the quad's cached uv rectangle, which quad_uv_space writes.
         Rectangle::listen(*pack->quads.at(uid).uv_cache,
                           [raw, uid](double) { raw->quad_remove(uid); });
         pack->quad_uv_space(uid, *Rectangle::create(0, 0, 0.5, 0.5));
         EXPECT_FALSE(pack->quads.contains(uid));
         EXPECT_TRUE(pack->vertices.empty());
     }},
};

TEST_P(CallbackEndsCallerGeometry, ASetterLeavesWhatItsCalleeEnded) {
    const Row& row = GetParam();
    // The trace gives each failure its setter and what was ended, since all rows share this one
    // test body.
    SCOPED_TRACE(std::string(row.site) + " ends " + row.ends);
    row.run();
}

// call_out_row_name turns each row into its test name.
INSTANTIATE_TEST_SUITE_P(Rows, CallbackEndsCallerGeometry, testing::ValuesIn(rows),
                         cellarnix::test::call_out_row_name);

}  // namespace
