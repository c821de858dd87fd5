/*
 * Each row builds one visual, sprite, text, nine-slice or camera held by a single local
 * `shared_ptr`, hooks a change callback that destroys the object and clears that pointer, and then
 * calls a setter through a raw pointer taken beforehand. The object is therefore freed while the
 * setter is still running. The row checks that the holder was cleared, together with any return
 * value or state the setter leaves. The test body traces the row's site and what it ends, and the
 * instantiation names each test with `call_out_row_name`.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/NineSlice.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Visual.h"
#include "render/Rectangle.h"
#include "render/Texture.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/geometry/QuadGeometry.h"
#include "tests/engine/VisualHarness.h"
#include "tests/support/CallOutRow.h"

// The setters of visuals and the camera reach game code through what they write: the entity's
// transform (its components' change hooks), the visual's own records (rotation, bounds, size
// factor), its geometry's vertices and transform. That code destroys the visual and lets go of
// its last hold on it; the setter reads nothing it lost (the sanitizer build reports any read of
// freed memory), raises no error for the state it finds and stops there.
namespace {

using kiln::Entity;
using pigment::Vector;
using pigment::VectorPtr;

// Runs `act` from the entity change hook it names.
class EndingComponent : public kiln::Component {
public:
    // One action per entity change hook; an empty action does nothing.
    std::function<void()> on_rotation, on_origin, on_pos;

    void entity_rotation_change(const pigment::QuaternionPtr&) override { call(on_rotation); }
    void entity_origin_change(const VectorPtr&) override { call(on_origin); }
    void entity_pos_change(const VectorPtr&) override { call(on_pos); }

private:
    // Calls a copy, because the action destroys the entity, which can free this component and the
    // very field being called.
    static void call(const std::function<void()>& act) {
        if (std::function<void()> copy = act) copy();
    }
};

// Destroys the entity `held` holds alone and lets go of it: it is freed once the code that
// called out lets go too.
template <class T>
std::function<void()> ending(std::shared_ptr<T>& held) {
    // Captures the holder by reference, so the row's local must outlive the callback. A later call
    // finds the holder null and returns, so repeated notifications end the object only once.
    return [&held] {
        if (!held) return;
        held->destroy();
        held = nullptr;
    };
}
template <class T>
std::function<void(double)> ending_on_change(std::shared_ptr<T>& held) {
    // Adapts `ending` to listeners that pass the new value as a double, which is ignored.
    return [end = ending(held)](double) { end(); };
}

// Attaches a new component and returns it, so the row can set the one hook it needs.
std::shared_ptr<EndingComponent> component_of(Entity& entity) {
    auto c = std::make_shared<EndingComponent>();
    entity.add(c);
    return c;
}

// A sprite over a 32 by 32 texture, so that it has a quad with vertices to listen to.
kiln::SpritePtr sprite() {
    return kiln::Sprite::create(kiln::SpriteOptions{
        .visual = {.texture = pigment::Texture::create({.id = "t", .width = 32, .height = 32})}});
}

using Row = cellarnix::test::CallOutRow;

class CallbackEndsCallerVisuals : public cellarnix::test::VisualHarness,
                                  public testing::WithParamInterface<Row> {};

const Row rows[] = {
    {"RotationHookDestroysTheVisual",
     "Visual::set_rotation_z, a component's entity_rotation_change", "the visual",
     [] {
         // The setter is called through `raw`, so the call itself holds no strong pointer and `v`
         // is the only owner.
         kiln::VisualPtr v = kiln::Visual::create(kiln::VisualOptions{});
         component_of(*v)->on_rotation = ending(v);
         kiln::Visual* raw = v.get();
         raw->set_rotation_z(90);
         EXPECT_EQ(v, nullptr);
     }},
    {"RotationRecordListenerDestroysTheVisual",
     "Visual::set_radians, the rotation record's listener", "the visual",
     [] {
         kiln::VisualPtr v = kiln::Visual::create(kiln::VisualOptions{});
         kiln::Visual* raw = v.get();
         // The rotation record is kept in a local, so the listener's owner outlives the visual it
         // ends.
         const VectorPtr euler = v->rotation_euler;
         euler->listen_z = ending_on_change(v);
         EXPECT_EQ(raw->set_radians(1), 0) << "an ended visual keeps the angle it had";
         EXPECT_EQ(v, nullptr);
     }},
    {"RotationFromTransformListenerDestroysTheVisual",
     "Visual's rotation from its transform, the rotation record's listener", "the visual",
     [] {
         kiln::VisualPtr v = kiln::Visual::create(kiln::VisualOptions{});
         const VectorPtr euler = v->rotation_euler;
         // Installs the ending listener on the record's changes; the change here comes from the
         // visual's rotation rather than from a setter of the record.
         Vector::Listen(*euler, ending_on_change(v));
         v->get_rotation()->set_z(0.5);
         EXPECT_EQ(v, nullptr);
     }},
    {"GeometryDirtyHandlerDestroysTheVisual",
     "Visual::set_geometry, the new geometry's transform dirty handler", "the visual",
     [] {
         kiln::VisualPtr v = kiln::Visual::create(kiln::VisualOptions{});
         kiln::Visual* raw = v.get();
         auto quad = pigment::geometry::QuadGeometry::create(
             pigment::geometry::QuadGeometryOptions{.w = 8, .h = 8});
         // The quad's transform handler fires during `set_geometry`. The setter must return null
         // for the ended visual, and the destroy must mark the quad as dropped.
         quad->transform->listen_dirty(pigment::Transform::TransformHandler(
             [end = ending(v)](const pigment::TransformPtr&) { end(); }));
         EXPECT_EQ(raw->set_geometry(quad), nullptr);
         EXPECT_TRUE(quad->dropped) << "the destroy let go of it";
     }},
    {"QuadVertexListenerDestroysTheSprite",
     "Sprite::set_size, a vertex position's listener on its quad", "the sprite",
     [] {
         kiln::SpritePtr s = sprite();
         kiln::Sprite* raw = s.get();
         // The listener sits on the x of one vertex position of the sprite's quad, which
         // `set_size` rewrites.
         s->geometry_quad->vertices[2]->pos->listen_x = ending_on_change(s);
         raw->set_size(Vector::create(16, 16));
         EXPECT_EQ(s, nullptr);
     }},
    {"OriginHookDestroysTheSprite", "Sprite::set_centered, a component's entity_origin_change",
     "the sprite",
     [] {
         kiln::SpritePtr s = sprite();
         kiln::Sprite* raw = s.get();
         component_of(*s)->on_origin = ending(s);
         raw->set_centered(false);
         EXPECT_EQ(s, nullptr);
     }},
    {"BoundsListenerDestroysTheText", "Text's move, its bounds rectangle's listener", "the text",
     [] {
         kiln::TextPtr text = kiln::Text::create(kiln::TextOptions{.text = "A"});
         pigment::Rectangle::listen(*text->text_bounds, ending_on_change(text));
         text->get_pos()->set_x(5);
         EXPECT_EQ(text, nullptr);
     }},
    {"SlicePositionListenerDestroysTheNineSlice",
     "NineSlice::set_size, a slice position's listener", "the nine-slice",
     [] {
         kiln::NineSlicePtr nine = kiln::NineSlice::create(
             kiln::NineSliceOptions{.visual = {.texture = pigment::Texture::create(
                                                   {.id = "frame", .width = 128, .height = 128})}});
         kiln::NineSlice* raw = nine.get();
         // Builds the slices at the origin, 100 by 80, so that the slices exist before a listener
         // is put on slice 4.
         nine->create(Vector::create(), 100, 80);
         nine->slices[4].pos->listen_x = ending_on_change(nine);
         raw->set_size(Vector::create(120, 90));
         EXPECT_EQ(nine, nullptr);
     }},
    {"PositionHookDestroysTheCamera", "Camera::set_center, a component's entity_pos_change",
     "the camera",
     [] {
         kiln::CameraPtr camera = kiln::Camera::create(kiln::CameraOptions{.name = "c"});
         kiln::Camera* raw = camera.get();
         // The view and its center are held locally, so the view can still be read once the camera
         // is freed; its x must not move.
         const pigment::CameraPtr view = camera->view;
         const VectorPtr center = view->get_center();
         const double x = center->x();
         component_of(*camera)->on_pos = ending(camera);
         EXPECT_EQ(raw->set_center(Vector::create(x + 10, 20)), nullptr);
         EXPECT_EQ(view->get_center()->x(), x) << "the view of an ended camera stays put";
     }},
    {"SizeFactorListenerDestroysTheCamera", "Camera::set_size, its size factor's listener",
     "the camera",
     [] {
         kiln::CameraPtr camera = kiln::Camera::create(kiln::CameraOptions{.name = "c"});
         kiln::Camera* raw = camera.get();
         // `set_size` changes the size factor, whose x listener ends the camera.
         camera->size_factor->listen_x = ending_on_change(camera);
         raw->set_size(Vector::create(400, 300));
         EXPECT_EQ(camera, nullptr);
     }},
};

// The trace names both the site and what it ends, so a failure points to its row.
TEST_P(CallbackEndsCallerVisuals, ASetterLeavesTheVisualItsCalleeEnded) {
    const Row& row = GetParam();
    SCOPED_TRACE(std::string(row.site) + " ends " + row.ends);
    row.run();
}

// `call_out_row_name` turns each row into the test's name.
INSTANTIATE_TEST_SUITE_P(Rows, CallbackEndsCallerVisuals, testing::ValuesIn(rows),
                         cellarnix::test::call_out_row_name);

}  // namespace
