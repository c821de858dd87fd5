#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/Sprite.h"
#include "render/Batcher.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "tests/engine/VisualHarness.h"

// Sequences of ordinary calls on visuals and batchers that once left an object broken or in a
// list after its end.
namespace {

using kiln::Sprite;
using pigment::Rectangle;
using pigment::Vector;

class VisualGraphFindings : public cellarnix::test::VisualHarness {};

// A sprite outlives its quad when the quad's batcher is destroyed or the quad is dropped; the
// sprite's own setters then keep their values and touch no dropped geometry.
TEST_F(VisualGraphFindings, ASpriteWhoseQuadWasDroppedKeepsTakingItsSetters) {
    struct End {
        const char* how;
        std::function<void(Sprite&)> run;
    };
    const End ends[] = {
        {"its batcher destroyed", [this](Sprite&) { renderer->batcher->destroy(); }},
        {"the quad dropped", [](Sprite& s) { s.geometry->drop(); }},
    };
    struct Setter {
        const char* what;
        std::function<void(Sprite&)> set;
        std::function<bool(const Sprite&)> kept;
    };
    const Setter setters[] = {
        {"set_uv", [](Sprite& s) { s.set_uv(Rectangle::create(1, 1, 2, 2)); },
         [](const Sprite& s) { return s.uv && s.uv->w() == 2; }},
        {"the uv rectangle written in place", [](Sprite& s) { s.uv->set_w(3); },
         [](const Sprite& s) { return s.uv && s.uv->w() == 3; }},
        {"set_flipx", [](Sprite& s) { s.set_flipx(true); },
         [](const Sprite& s) { return s.flipx; }},
        {"set_flipy", [](Sprite& s) { s.set_flipy(true); },
         [](const Sprite& s) { return s.flipy; }},
        {"set_size", [](Sprite& s) { s.set_size(Vector::create(8, 6)); },
         [](const Sprite& s) { return s.size && s.size->x() == 8; }},
        {"the size written in place", [](Sprite& s) { s.size->set_x(9); },
         [](const Sprite& s) { return s.size && s.size->x() == 9; }},
    };
    for (const End& end : ends) {
        for (const Setter& setter : setters) {
            SCOPED_TRACE(std::string(end.how) + ", then " + setter.what);
            renderer->batcher = batcher("default batcher");
            auto sprite = Sprite::create({.visual = {.texture = sized("t", 4, 4)}});
            end.run(*sprite);
            ASSERT_TRUE(sprite->geometry->dropped);
            setter.set(*sprite);
            EXPECT_TRUE(setter.kept(*sprite));
            EXPECT_FALSE(sprite->destroyed);
            sprite->destroy();
        }
    }
}

// The frame's list may hold a batcher more than once (it is then drawn more than once); its
// destroy takes it out of every place, so no destroyed batcher is left to walk.
TEST_F(VisualGraphFindings, ABatcherAddedTwiceLeavesTheFrameListWhenDestroyed) {
    auto twice = batcher("twice");
    auto other = batcher("other");
    renderer->add_batch(twice);
    renderer->add_batch(other);
    renderer->add_batch(twice);
    twice->destroy();
    EXPECT_EQ(std::count(renderer->batchers.begin(), renderer->batchers.end(), twice), 0);
    EXPECT_EQ(std::count(renderer->batchers.begin(), renderer->batchers.end(), other), 1);
}

}  // namespace
