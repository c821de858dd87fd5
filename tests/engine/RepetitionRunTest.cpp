#include <GL/glew.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Input.h"
#include "engine/Kiln.h"
#include "engine/NineSlice.h"
#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Timer.h"
#include "platform/Loom.h"
#include "platform/buffers/Uint8Array.h"
#include "render/Batcher.h"
#include "render/RenderTexture.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/Vector.h"
#include "render/geometry/QuadPackGeometry.h"
#include "tests/engine/EngineHarness.h"
#include "utilities/base/resource/ResourceState.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"

#if defined(__SANITIZE_ADDRESS__)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

// Making and dropping what a game makes every frame leaves nothing in use: each row makes and
// drops one kind of object over and over inside a running engine and compares the memory in use
// before and after.
namespace {

using cellarnix::test::GLContext;
using cellarnix::test::GLProfile;
using kiln::Kiln;

// Bytes the program holds from the allocator the build uses.
size_t bytes_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// One kind of object: `make` makes one (the n-th) and answers what drops it, which runs `life`
// frames later (0: at once, before any frame draws it). `per_frame` cycles start each frame; `warm_up` and `window` are
// multiples of it.
struct Kind {
    std::string name;
    int per_frame;
    int life;
    std::function<std::function<void()>(int n)> make;
};

// Cycles before the first reading, and in each of the two windows after it. A container that
// keeps an entry per cycle doubles at least once over the two windows together (they are as long
// as the warm-up and everything before it in the row), so its growth shows there at no less
// than the bytes it keeps per cycle; one-off growth (a capacity doubling once) spreads over
// every cycle of both windows.
constexpr int warm_up = 600;
constexpr int window = 600;
// Bytes per cycle that count as kept. The readings move by a few kilobytes either way from one
// window to the next (allocations of the engine's own that come and go), which this keeps apart
// from an entry kept per cycle.
constexpr double kept = 8.0;

class RepetitionRun : public cellarnix::test::EngineTest {
protected:
    struct Figures {
        double first = 0;   // bytes per cycle over the first window
        double second = 0;  // over the second
        double both = 0;    // over both
    };

    // Runs `kind` through its cycles on the engine's frames. The memory in use is read at the
    // start of a frame, after that frame's drops and before its cycles, once `warm_up` cycles
    // have started and after each window: every reading holds the same cycles under way.
    Figures measure(loom::Loom& core, const Kind& kind) {
        struct Due {
            int frame;
            std::function<void()> drop;
        };
        std::deque<Due> due;
        const int cycles = warm_up + 2 * window;
        const int marks[3] = {warm_up, warm_up + window, cycles};
        std::vector<size_t> readings;
        int made = 0;
        for (int f = 0; made < cycles || !due.empty(); ++f) {
            while (!due.empty() && due.front().frame <= f) {
                const std::function<void()> drop = std::move(due.front().drop);
                due.pop_front();
                drop();
            }
            if (readings.size() < 3 && made == marks[readings.size()])
                readings.push_back(bytes_in_use());
            for (int k = 0; k < kind.per_frame && made < cycles; ++k) {
                std::function<void()> drop = kind.make(made++);
                if (kind.life == 0) {
                    drop();
                } else {
                    due.push_back({f + kind.life, std::move(drop)});
                }
            }
            frame(core, clock);
            // The scripted runtime swaps no buffers: without this the software driver would pile
            // the frames up, as a real runtime's swap does not let it.
            glFinish();
            // What the harness records of each frame is none of the row's.
            calls.clear();
        }
        Figures figures;
        if (readings.size() < 3) return figures;
        const auto per_cycle = [](size_t from, size_t to, int count) {
            return (static_cast<double>(to) - static_cast<double>(from)) / count;
        };
        figures.first = per_cycle(readings[0], readings[1], window);
        figures.second = per_cycle(readings[1], readings[2], window);
        figures.both = per_cycle(readings[0], readings[2], 2 * window);
        return figures;
    }
};

TEST_F(RepetitionRun, NothingAGameMakesEveryFrameKeepsMemory) {
    GLContext context(GLProfile::legacy);
    headless = false;
    record_tick_events = false;
    constexpr int images = 10;
    for (int k = 0; k < images; ++k) {
        std::filesystem::copy_file(std::filesystem::path(CELLARNIX_TEST_DATA) / "images" / "rgb.png",
                                   folder.path() / ("image" + std::to_string(k) + ".png"));
    }
    // More than the parcels in flight: no two of them load the same file.
    constexpr int levels = 400;
    for (int k = 0; k < levels; ++k) folder.write("level" + std::to_string(k) + ".txt", "a level");

    std::shared_ptr<pigment::Texture> frame_texture;
    int fired = 0;
    int loaded_textures = 0;
    int completed_parcels = 0;
    int completed_tweens = 0;
    const std::vector<Kind> kinds = {
        {"entity with a component and a child", 30, 1,
         [](int) {
             auto entity = kiln::Entity::create();
             entity->add(std::make_shared<kiln::Component>(kiln::ComponentOptions{.name = "move"}));
             kiln::Entity::create({.parent = entity});
             return [entity] { entity->destroy(); };
         }},
        {"scene", 30, 1,
         [](int) {
             auto scene = kiln::Scene::create("level");
             kiln::Entity::create({.scene = scene});
             return [scene] { scene->destroy(); };
         }},
        {"sprite", 30, 1,
         [&](int) {
             auto sprite = kiln::Sprite::create(kiln::SpriteOptions{
                 .visual = {.entity = {.pos = pigment::Vector::create(8, 8)},
                            .texture = frame_texture}});
             return [sprite] { sprite->destroy(); };
         }},
        {"text with fixed content", 30, 1,
         [](int) {
             auto text = kiln::Text::create(kiln::TextOptions{.text = "Score"});
             return [text] { text->destroy(); };
         }},
        // Made and dropped between two frames: nothing draws with the font's shader meanwhile.
        {"text dropped before it is drawn", 30, 0,
         [](int n) {
             auto text = kiln::Text::create(kiln::TextOptions{.text = std::to_string(1000 + n)});
             return [text] { text->destroy(); };
         }},
        {"text with changing content", 30, 1,
         [](int n) {
             // Of one length, so that every text in flight holds as much as the others.
             auto text = kiln::Text::create(kiln::TextOptions{.text = std::to_string(1000 + n)});
             text->set_text(std::to_string(9999 - n));
             return [text, n] {
                 text->set_text(std::to_string(5000 + n));
                 text->destroy();
             };
         }},
        {"nine-slice", 30, 1,
         [&](int) {
             auto nine =
                 kiln::NineSlice::create(kiln::NineSliceOptions{.visual = {.texture = frame_texture}});
             nine->create(pigment::Vector::create(4, 4), 40, 30);
             return [nine] { nine->destroy(); };
         }},
        {"quad pack", 30, 1,
         [](int) {
             auto pack = pigment::geometry::QuadPackGeometry::create(
                 {.batcher = Kiln::renderer->batcher});
             for (int q = 0; q < 3; ++q)
                 pack->quad_add({.x = 4.0 * q, .y = 2, .w = 4, .h = 4});
             return [pack] { pack->drop(); };
         }},
        // Each file is dropped before it is loaded again, so that every cycle loads it anew.
        {"texture through the cache", images, 1,
         [&](int n) {
             const std::string id = "image" + std::to_string(n % images) + ".png";
             Kiln::resources->load_texture(id);
             return [&, id] {
                 auto texture = Kiln::resources->texture(id);
                 if (texture && texture->state == kiln::resource::ResourceState::loaded)
                     ++loaded_textures;
                 Kiln::resources->destroy(id);
             };
         }},
        {"render texture through the cache", 30, 1,
         [](int n) {
             auto target = pigment::RenderTexture::create(
                 {.id = "target." + std::to_string(n), .width = 16, .height = 16});
             return [target] { target->destroy(); };
         }},
        {"parcel loaded and forgotten", 20, 16,
         [&](int n) {
             kiln::ParcelOptions options{
                 .id = "level." + std::to_string(n),
                 .texts = std::make_shared<std::vector<kiln::ParcelItem>>(
                     std::vector<kiln::ParcelItem>{
                         {.id = "level" + std::to_string(n % levels) + ".txt"}}),
                 .load_time_spacing = 0,
                 .load_start_delay = 0};
             auto parcel = kiln::Parcel::create(options);
             parcel->load();
             return [&, parcel] {
                 if (parcel->state == kiln::ParcelState::complete) ++completed_parcels;
                 parcel->unload();
                 Kiln::resources->untrack(parcel);
             };
         }},
        {"bus listener on a name", 30, 1,
         [&](int) {
             const std::string id =
                 Kiln::events->listen("hit", [&](const kiln::EventProperties&) { ++fired; });
             return [id] {
                 Kiln::events->fire("hit");
                 Kiln::events->unlisten(id);
             };
         }},
        // One filter per enemy, as a game listens on the events of each.
        {"bus listener on a filter", 30, 1,
         [&](int n) {
             const std::string id = Kiln::events->listen(
                 "enemy." + std::to_string(n) + ".*", [&](const kiln::EventProperties&) { ++fired; });
             return [id, n] {
                 Kiln::events->fire("enemy." + std::to_string(n) + ".hit");
                 Kiln::events->unlisten(id);
             };
         }},
        {"scheduled event", 30, 2,
         [&](int) {
             const std::string id = Kiln::events->schedule(0, "later");
             return [id] { Kiln::events->unschedule(id); };
         }},
        {"engine timer stopped before it fires", 30, 1,
         [&](int) {
             auto timer = Kiln::timer->schedule(10, [&] { ++fired; });
             return [timer] { timer->stop(); };
         }},
        {"tween", 30, 3,
         [&](int) {
             auto target = kiln::tween::Record::create({{"x", 0}});
             kiln::tween::Animate::tween(target, 1.0 / 60, kiln::tween::Record::create({{"x", 1}}))
                 ->onComplete([&] { ++completed_tweens; });
             return [] {};
         }},
        {"named input binding", 30, 1,
         [](int) {
             Kiln::input->bind_key("jump", 32);
             Kiln::input->onkeydown(32, 44, false, nullptr, 0, 1);
             return [] { Kiln::input->onkeyup(32, 44, false, nullptr, 0, 1); };
         }},
    };

    std::vector<std::string> kept_rows;
    script = [&](loom::Loom& core) {
        frames_until_inited(core);
        ASSERT_TRUE(game->app->inited);
        frame_texture = pigment::Texture::create(
            {.id = "frame", .pixels = loom::api::buffers::Uint8Array::create(16 * 16 * 4),
             .width = 16, .height = 16});
        for (const Kind& kind : kinds) {
            const Figures figures = measure(core, kind);
            std::printf("%-40s %9.2f %9.2f bytes per cycle\n", kind.name.c_str(), figures.first,
                        figures.second);
            if (figures.both >= kept) {
                kept_rows.push_back(kind.name + " keeps " + std::to_string(figures.both) +
                                    " bytes per cycle");
            }
        }
        frame_texture = nullptr;
        Kiln::shutdown();
        frame(core, clock);
    };
    run();
    EXPECT_EQ(kept_rows, std::vector<std::string>{});
    // The rows did what they stand for.
    constexpr int cycles = warm_up + 2 * window;
    EXPECT_EQ(loaded_textures, cycles);
    EXPECT_EQ(completed_parcels, cycles);
    EXPECT_EQ(completed_tweens, cycles);
    EXPECT_GE(fired, 2 * cycles);
}

}  // namespace
