#include <GL/glew.h>
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "platform/api/Debug.h"
#include "render/BatcherOptions.h"
#include "render/Camera.h"
#include "render/RendererStats.h"
#include "render/Transform.h"
#include "render/geometry/TextGeometry.h"
#include "render/geometry/Vertex.h"
#include "tests/render/RendererFixture.h"

// Every place where the renderer calls out to code it does not control, and what that code
// ends from there: the caller itself, its owner, or the container the caller walks. Each row
// ends it and checks that the caller reads nothing it lost (the sanitizer build reports any
// read of freed memory), raises no error for it and leaves no half-done step: what is left
// draws as if it had been ended between two calls.

namespace {

using cellarnix::test::near;
using cellarnix::test::RGBA;
using pigment::Batcher;
using pigment::BatcherOptions;
using pigment::BatcherPtr;
using pigment::Color;
using pigment::Transform;
using pigment::geometry::GeometryPtr;
using Handler = loom::api::Emitter::EventHandler;

constexpr RGBA background{26, 26, 26, 255};
constexpr RGBA red{255, 0, 0, 255};
constexpr RGBA blue{0, 0, 255, 255};

class CallbackEndsCallerRender : public cellarnix::test::RendererTest {
protected:
    // The world as a row finds it: a batcher of its own (eight vertices a batch, so that a
    // strip of nine is too large) holding a red quad at (0, 0) and a blue one at (16, 0), in
    // that order, drawn into a cleared target.
    struct World {
        BatcherPtr batcher;
        GeometryPtr first;   // red
        GeometryPtr second;  // blue
        pigment::RenderTexturePtr target;
        // What the walk draws and counts, read after the row's act.
        int32_t draw_calls() const { return batcher->draw_calls; }
        int32_t vert_count() const { return batcher->vert_count; }
    };

    World world() {
        World w;
        if (!target_) target_ = screen_target();
        w.target = target_;
        renderer().set_target(w.target);
        renderer().process();  // clears the target
        w.batcher = renderer().create_batcher(
            BatcherOptions{.name = "walked", .max_verts = 8, .no_add = true});
        w.first = quad(0, 0, 8, 8, Color::create(1, 0, 0, 1), w.batcher);
        w.second = quad(16, 0, 8, 8, Color::create(0, 0, 1, 1), w.batcher);
        return w;
    }

    // Draws the world with a strip of nine vertices last, too large for the batcher: the walk
    // locks it and writes its warning to the trace output, whose first line runs `act` on the
    // batcher and the strip. Answers the strip.
    static GeometryPtr draw_with_warning(
        const World& w, std::function<void(Batcher&, pigment::geometry::Geometry&)> act) {
        auto big = pigment::geometry::Geometry::create(pigment::geometry::GeometryOptions{
            .primitive_type = GL_TRIANGLES, .batcher = w.batcher});
        for (int i = 0; i < 9; ++i)
            big->add(pigment::geometry::Vertex::create(pigment::Vector::create(40, 40)));
        loom::api::Debug::set_trace([act = std::move(act), b = w.batcher.get(), g = big.get(),
                                     done = false](const std::string&, const auto&) mutable {
            if (done) return;
            done = true;
            act(*b, *g);
        });
        w.batcher->draw();
        loom::api::Debug::reset_trace();
        return big;
    }

    // A clean handler on the geometry's transform, run while the walk reads its world matrix.
    // The transform is left dirty, so that the walk cleans it.
    static void on_clean(const GeometryPtr& g, std::function<void()> act) {
        g->transform->listen(Transform::TransformHandler(
            [act = std::move(act)](const pigment::TransformPtr&) { act(); }));
        g->transform->set_dirty(true);
    }

    pigment::RenderTexturePtr target_;

    void TearDown() override {
        loom::api::Debug::reset_trace();
        RendererTest::TearDown();
    }
};

struct Row {
    const char* site;
    const char* ends;
    std::function<void()> run;
};

TEST_P(CallbackEndsCallerRender, TheRendererLeavesWhatItsCalleeEnded) {
    const Row rows[] = {
        {"the batcher's after-draw handler", "its batcher, destroyed",
         [this] {
             auto w = world();
             Batcher* raw = w.batcher.get();
             int later = 0;
             w.batcher->on(Batcher::event_after_draw,
                           Handler([raw](const std::any&) { raw->destroy(false); }));
             w.batcher->on(Batcher::event_after_draw,
                           Handler([&later](const std::any&) { ++later; }));
             w.batcher->draw();
             EXPECT_FALSE(w.batcher->geometry);
             EXPECT_FALSE(w.batcher->emitter);
             // The emitter went with the batcher, and its dispatch with it.
             EXPECT_EQ(later, 0);
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
             EXPECT_TRUE(near(at(w.target, 20, 4), blue));
         }},
        {"the batcher's after-draw handler", "its owner's last hold of it",
         [this] {
             auto w = world();
             std::weak_ptr<Batcher> gone = w.batcher;
             BatcherPtr owner = std::exchange(w.batcher, nullptr);
             owner->on(Batcher::event_after_draw,
                       Handler([&owner](const std::any&) { owner = nullptr; }));
             owner->draw();
             EXPECT_TRUE(gone.expired());
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
         }},
        {"the batcher's before-draw handler", "its batcher, destroyed",
         [this] {
             auto w = world();
             Batcher* raw = w.batcher.get();
             int after = 0;
             w.batcher->on(Batcher::event_before_draw,
                           Handler([raw](const std::any&) { raw->destroy(); }));
             w.batcher->on(Batcher::event_after_draw,
                           Handler([&after](const std::any&) { ++after; }));
             // Nothing is drawn and no error is raised for the view the batcher let go of.
             w.batcher->draw();
             EXPECT_EQ(w.draw_calls(), 0);
             EXPECT_EQ(after, 0);
             EXPECT_TRUE(near(at(w.target, 4, 4), background));
         }},
        {"the camera's transform clean handler, as the batcher brings its view up to date",
         "the batcher, destroyed with its camera",
         [this] {
             auto w = world();
             Batcher* raw = w.batcher.get();
             const pigment::TransformPtr& moved = w.batcher->view->transform;
             moved->listen(Transform::TransformHandler(
                 [raw](const pigment::TransformPtr&) { raw->destroy(); }));
             moved->set_dirty(true);
             w.batcher->draw();
             EXPECT_FALSE(w.batcher->geometry);
             EXPECT_FALSE(w.batcher->view);
             EXPECT_EQ(w.draw_calls(), 0);
             EXPECT_TRUE(near(at(w.target, 4, 4), background));
         }},
        {"the render path's walk over the renderer's batchers", "the next batcher, destroyed",
         [this] {
             auto w = world();
             renderer().add_batch(w.batcher);
             auto later = renderer().create_batcher(BatcherOptions{.name = "later"});
             later->set_layer(w.batcher->get_layer() + 1);
             quad(40, 40, 8, 8, Color::create(0, 1, 0, 1), later);
             Batcher* raw = later.get();
             w.batcher->on(Batcher::event_after_draw,
                           Handler([raw](const std::any&) { raw->destroy(); }));
             later = nullptr;
             renderer().process();
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
             EXPECT_TRUE(near(at(w.target, 44, 44), background));
             renderer().remove_batch(w.batcher);
         }},
        {"the transform's clean handler, as the walk reads the world matrix",
         "its geometry, dropped",
         [this] {
             auto w = world();
             pigment::geometry::Geometry* raw = w.second.get();
             on_clean(w.second, [raw] { raw->drop(); });
             w.batcher->draw();
             EXPECT_TRUE(w.second->dropped);
             EXPECT_EQ(w.vert_count(), 6);
             EXPECT_EQ(w.batcher->dynamic_batched_count, 1);
             EXPECT_EQ(w.batcher->visible_count, 1);
             EXPECT_EQ(w.draw_calls(), 1);
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
             EXPECT_TRUE(near(at(w.target, 20, 4), background));
         }},
        {"the parent transform's clean handler, as the walk reads the world matrix",
         "the child's geometry, dropped",
         [this] {
             auto w = world();
             auto parent = Transform::create();
             w.second->transform->set_parent(parent);
             pigment::geometry::Geometry* raw = w.second.get();
             parent->listen(
                 Transform::TransformHandler([raw](const pigment::TransformPtr&) { raw->drop(); }));
             w.batcher->draw();
             EXPECT_TRUE(w.second->dropped);
             EXPECT_EQ(w.vert_count(), 6);
             EXPECT_EQ(w.draw_calls(), 1);
             EXPECT_TRUE(near(at(w.target, 20, 4), background));
         }},
        {"the transform's clean handler, as the walk reads the world matrix",
         "the batcher's tree, emptied",
         [this] {
             auto w = world();
             Batcher* raw = w.batcher.get();
             on_clean(w.second, [raw] { raw->empty(); });
             w.batcher->draw();
             EXPECT_TRUE(w.first->dropped);
             EXPECT_TRUE(w.second->dropped);
             EXPECT_EQ(w.batcher->geometry->size(), 0);
             // The red quad was taken in before the tree went: it is drawn with the walk.
             EXPECT_EQ(w.vert_count(), 6);
             EXPECT_EQ(w.draw_calls(), 1);
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
             EXPECT_TRUE(near(at(w.target, 20, 4), background));
         }},
        {"the transform's clean handler, as the walk reads the world matrix",
         "the batcher, destroyed",
         [this] {
             auto w = world();
             Batcher* raw = w.batcher.get();
             on_clean(w.second, [raw] { raw->destroy(false); });
             w.batcher->draw();
             EXPECT_FALSE(w.batcher->geometry);
             EXPECT_FALSE(w.second->dropped);
             EXPECT_FALSE(w.batcher->state);
             // The red quad filled the batch and was drawn before the blue one was taken in.
             EXPECT_EQ(w.draw_calls(), 1);
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
             EXPECT_TRUE(near(at(w.target, 20, 4), background));
         }},
        {"the transform's clean handler, as a locked geometry refills its buffers",
         "its geometry, dropped",
         [this] {
             auto w = world();
             w.second->set_locked(true);
             pigment::geometry::Geometry* raw = w.second.get();
             on_clean(w.second, [raw] { raw->drop(); });
             w.batcher->draw();
             EXPECT_TRUE(w.second->dropped);
             EXPECT_EQ(w.batcher->static_batched_count, 0);
             EXPECT_EQ(w.vert_count(), 6);
             EXPECT_EQ(w.draw_calls(), 1);
             EXPECT_TRUE(near(at(w.target, 20, 4), background));
         }},
        {"the walk's too-large warning, in the trace output", "the last geometry, dropped",
         [this] {
             auto w = world();
             auto big = draw_with_warning(w, [](Batcher&, auto& big) { big.drop(); });
             EXPECT_TRUE(big->dropped);
             EXPECT_EQ(w.vert_count(), 12);
             EXPECT_EQ(w.batcher->visible_count, 2);
             // The red quad filled a batch; the blue one is drawn by the final flush.
             EXPECT_EQ(w.draw_calls(), 2);
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
             EXPECT_TRUE(near(at(w.target, 20, 4), blue));
         }},
        {"the walk's too-large warning, in the trace output", "the batcher's tree, emptied",
         [this] {
             auto w = world();
             auto big = draw_with_warning(w, [](Batcher& b, auto&) { b.empty(); });
             EXPECT_TRUE(big->dropped);
             EXPECT_EQ(w.batcher->geometry->size(), 0);
             // Both quads were taken in before the tree went: they are drawn with the walk.
             EXPECT_EQ(w.vert_count(), 12);
             EXPECT_EQ(w.draw_calls(), 2);
             EXPECT_TRUE(near(at(w.target, 20, 4), blue));
         }},
        {"the walk's too-large warning, in the trace output",
         "the batcher, destroyed, keeping its geometry",
         [this] {
             auto w = world();
             auto big = draw_with_warning(w, [](Batcher& b, auto&) { b.destroy(false); });
             EXPECT_FALSE(w.batcher->geometry);
             EXPECT_FALSE(big->dropped);
             // The blue quad waited in the streams, which went with the batcher.
             EXPECT_EQ(w.draw_calls(), 1);
             EXPECT_TRUE(near(at(w.target, 4, 4), red));
             EXPECT_TRUE(near(at(w.target, 20, 4), background));
         }},
        {"the walk's too-large warning, in the trace output",
         "the batcher, destroyed with its geometry",
         [this] {
             auto w = world();
             auto big = draw_with_warning(w, [](Batcher& b, auto&) { b.destroy(); });
             EXPECT_TRUE(big->dropped);
             EXPECT_TRUE(w.first->dropped);
             EXPECT_EQ(w.draw_calls(), 1);
             EXPECT_TRUE(near(at(w.target, 20, 4), background));
         }},
        {"the text geometry's laid-out event", "the text geometry, dropped",
         [this] {
             auto w = world();
             auto text = pigment::geometry::TextGeometry::create(
                 pigment::geometry::TextGeometryOptions{.text = "A"});
             pigment::geometry::TextGeometry* raw = text.get();
             text->emitter->on(pigment::geometry::TextGeometry::event_laid_out,
                               Handler([raw](const std::any&) { raw->drop(); }));
             EXPECT_EQ(text->set_text("AB"), "");
             EXPECT_TRUE(text->dropped);
             EXPECT_FALSE(text->emitter);
         }},
        {"the text geometry's laid-out event", "its owner's last hold of it",
         [this] {
             auto w = world();
             auto text = pigment::geometry::TextGeometry::create(
                 pigment::geometry::TextGeometryOptions{.text = "A"});
             std::weak_ptr<pigment::geometry::TextGeometry> gone = text;
             text->emitter->on(pigment::geometry::TextGeometry::event_laid_out,
                               Handler([&text](const std::any&) { text = nullptr; }));
             pigment::geometry::TextGeometry* raw = text.get();
             EXPECT_EQ(raw->set_text("AB"), "AB");
             EXPECT_TRUE(gone.expired());
         }},
        {"the transform's position handler, as its position moves", "its geometry, dropped",
         [this] {
             auto w = world();
             pigment::geometry::Geometry* raw = w.second.get();
             w.second->transform->listen_pos(
                 Transform::VectorHandler([raw](const pigment::VectorPtr&) { raw->drop(); }));
             w.second->transform->get_pos()->set_xy(30, 30);
             EXPECT_TRUE(w.second->dropped);
             w.batcher->draw();
             EXPECT_EQ(w.vert_count(), 6);
             EXPECT_TRUE(near(at(w.target, 34, 34), background));
         }},
        {"the transform's position handler, as its position is replaced", "its geometry, dropped",
         [this] {
             auto w = world();
             pigment::geometry::Geometry* raw = w.second.get();
             w.second->transform->listen_pos(
                 Transform::VectorHandler([raw](const pigment::VectorPtr&) { raw->drop(); }));
             auto moved = w.second->transform;
             EXPECT_FALSE(moved->set_pos(pigment::Vector::create(30, 30)));
             EXPECT_TRUE(w.second->dropped);
             EXPECT_FALSE(moved->get_pos());
         }},
        {"a vertex position's listener, in a group write",
         "the geometry holding the vertex, dropped",
         [this] {
             auto w = world();
             pigment::geometry::Geometry* raw = w.second.get();
             // The caller holds the vertex it writes to, and with it the position.
             const pigment::geometry::VertexPtr vertex = w.second->vertices[0];
             vertex->pos->listen_x = [raw](double) { raw->drop(); };
             vertex->pos->set_xy(30, 30);
             EXPECT_TRUE(w.second->dropped);
             EXPECT_EQ(vertex->pos->y(), 30);
             w.batcher->draw();
             EXPECT_EQ(w.vert_count(), 6);
         }},
        {"the transform's dirty handler, as its position moves", "its geometry, dropped",
         [this] {
             auto w = world();
             pigment::geometry::Geometry* raw = w.second.get();
             w.second->transform->listen_dirty(
                 Transform::TransformHandler([raw](const pigment::TransformPtr&) { raw->drop(); }));
             w.second->transform->get_pos()->set_x(30);
             EXPECT_TRUE(w.second->dropped);
             w.batcher->draw();
             EXPECT_EQ(w.vert_count(), 6);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.site) + " ends " + row.ends);
        row.run();
        loom::api::Debug::reset_trace();
    }
}

CELLARNIX_GL_PROFILES(CallbackEndsCallerRender);

}  // namespace
