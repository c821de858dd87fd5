#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Draw.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/debug/Inspector.h"
#include "engine/debug/ProfilerDebugView.h"
#include "engine/debug/SceneDebugView.h"
#include "engine/debug/StatsDebugView.h"
#include "engine/debug/TraceDebugView.h"
#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/systems/io/IO.h"
#include "render/BitmapFont.h"
#include "render/Rectangle.h"
#include "render/Texture.h"
#include "render/TextureOptions.h"
#include "utilities/tween/actuators/SimpleActuator.h"
#include "tests/platform/LoomHarness.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SdlEvents.h"

namespace {

using cellarnix::test::push_tap;
using kiln::Kiln;

constexpr int32_t width = 960;
constexpr int32_t height = 640;

// What the back buffer holds after the console drew, before the swap.
struct Frame {
    int32_t w = width;
    int32_t h = height;
    std::vector<uint8_t> rgba = std::vector<uint8_t>(static_cast<size_t>(width * height * 4));

    void read() { read(width, height); }
    void read(int32_t w_, int32_t h_) {
        w = w_;
        h = h_;
        rgba.resize(static_cast<size_t>(w * h * 4));
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    }
    // Top-left origin.
    std::array<int, 3> at(int x, int y) const {
        const size_t k = (static_cast<size_t>(h - 1 - y) * w + static_cast<size_t>(x)) * 4;
        return {rgba[k], rgba[k + 1], rgba[k + 2]};
    }
};

struct Ink {
    // Pixels inside the inspector window that are neither its colour nor the overlay's.
    int inside = 0;
    // Pixels outside it that are not `outside_color`.
    int outside = 0;
};

Ink ink(const Frame& frame, std::array<int, 3> outside_color) {
    Ink found;
    const std::array<int, 3> window = {0x16, 0x16, 0x19};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool in = x >= 48 && x < 48 + 864 && y >= 32 && y < 32 + 576;
            const auto c = frame.at(x, y);
            if (!in && c != outside_color) ++found.outside;
            if (in && c != window) ++found.inside;
        }
    }
    return found;
}

// Plays a script of steps, one per frame, with the clock moved a sixtieth of a second per
// frame; keys arrive as real SDL events.
class ConsoleGame : public kiln::Game {
public:
    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        config->window.width = window_width;
        config->window.height = window_height;
        return config;
    }
    void update(double /*dt*/) override {
        loom::api::Debug::trace("update " + std::to_string(updates++), {"ConsoleGame", 7, "", ""});
    }

    int updates = 0;
    int32_t window_width = width;
    int32_t window_height = height;
};

class DebugConsoleRun : public testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        loom::systems::io::IO::set_module_factory([this](loom::Loom* app) {
            return std::make_shared<cellarnix::test::FolderIO>(app, folder.folder(), routed);
        });
    }
    void TearDown() override { loom::systems::io::IO::set_module_factory(nullptr); }

    // Runs the game; `step(frame)` runs at the end of every frame, after the console drew.
    void run(std::function<void(int)> step, int32_t window_width = width,
             int32_t window_height = height) {
        game = std::make_shared<ConsoleGame>();
        game->window_width = window_width;
        game->window_height = window_height;
        game->app = std::make_shared<kiln::Engine>(game.get());
        auto frame = std::make_shared<int>(0);
        Kiln::on(kiln::EngineEvent::tickend, Kiln::Handler([this, frame, step](const std::any&) {
                     clock.advance(1.0 / 60);
                     if (!game->app->inited || game->app->shutting_down) return;
                     step((*frame)++);
                 }));
        game->app->run();
    }

    // Runs the game through `script`, one entry at a time: an entry that answers false is
    // asked again at the next frame. Fails when the script stops short.
    void run_script(const std::vector<std::function<bool()>>& script) {
        size_t at = 0;
        run([&](int k) {
            if (k > 2000) {
                ADD_FAILURE() << "the script stopped at its entry " << at;
                Kiln::shutdown();
                return;
            }
            if (at < script.size() && script[at]()) ++at;
        });
        EXPECT_EQ(at, script.size());
    }

    kiln::Debug& console() { return *Kiln::debug; }
    template <class View>
    View& view(const std::string& name) {
        return dynamic_cast<View&>(*console().get_view(name));
    }

    cellarnix::test::ManualClock clock;
    cellarnix::test::WorkingFolder folder;
    cellarnix::test::Calls routed;
    std::shared_ptr<ConsoleGame> game;
};

// The grave key shows and hides the console; shown, it darkens the window and draws only
// inside its window; hidden, nothing of it is drawn. The 1 key cycles the views in order.
TEST_F(DebugConsoleRun, KeysShowHideAndCycleTheViewsAndTheConsoleDrawsOnlyInItsWindow) {
    Frame frame;
    Ink hidden_before{-1, -1};
    Ink shown{-1, -1};
    Ink hidden_after{-1, -1};
    std::vector<std::string> names;
    bool visible_after_show = false;
    bool visible_after_hide = true;
    run([&](int k) {
        switch (k) {
            case 1:
                frame.read();
                hidden_before = ink(frame, {0x1a, 0x1a, 0x1a});
                push_tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
                break;
            case 3:
                visible_after_show = console().visible;
                frame.read();
                // The overlay: the clear colour under black at 0.8.
                shown = ink(frame, frame.at(2, 2));
                EXPECT_NEAR(frame.at(2, 2)[0], 0x1a * 0.2, 1.5);
                names.push_back(console().current_view->get_name());
                push_tap(SDLK_1, SDL_SCANCODE_1);
                break;
            case 5:
            case 7:
            case 9:
                names.push_back(console().current_view->get_name());
                push_tap(SDLK_1, SDL_SCANCODE_1);
                break;
            case 11:
                names.push_back(console().current_view->get_name());
                push_tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
                break;
            case 13:
                visible_after_hide = console().visible;
                // Hidden, the 1 key switches nothing.
                push_tap(SDLK_1, SDL_SCANCODE_1);
                break;
            case 15:
                frame.read();
                hidden_after = ink(frame, {0x1a, 0x1a, 0x1a});
                names.push_back(console().current_view->get_name());
                Kiln::shutdown();
                break;
            default:
                break;
        }
    });
    EXPECT_EQ(hidden_before.outside, 0);
    EXPECT_EQ(hidden_before.inside, 864 * 576);  // the clear colour, not the window's
    EXPECT_TRUE(visible_after_show);
    EXPECT_EQ(shown.outside, 0);
    EXPECT_GT(shown.inside, 500);  // the title, the version line and the log's lines
    EXPECT_FALSE(visible_after_hide);
    EXPECT_EQ(hidden_after.outside, 0);
    EXPECT_EQ(hidden_after.inside, 864 * 576);
    EXPECT_EQ(names, (std::vector<std::string>{"Log", "Statistics", "Profiler", "Scenes", "Log",
                                               "Log"}));
}

// The title line averages the frame time over 59 frames divided by 60 and carries the average
// on: 61 first, then 60. Traces reach the log view through the console's hook; the profiler
// measures the engine's sections and the render path's batchers by name.
TEST_F(DebugConsoleRun, TheTitleAveragesTheFrameTimeAndTracesAndSectionsReachTheViews) {
    std::vector<std::string> titles;
    std::string log_text;
    std::string bar_text;
    std::vector<std::string> sections;
    double last_average = 0;
    run([&](int k) {
        if (k == 0) push_tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
        if (console().dt_average != last_average) {
            last_average = console().dt_average;
            titles.push_back(console().inspector->title->get_text());
        }
        if (k == 70) {
            log_text = view<kiln::debug::TraceDebugView>("Log").lines->get_text();
            push_tap(SDLK_1, SDL_SCANCODE_1);
            push_tap(SDLK_1, SDL_SCANCODE_1);
        }
        if (k == 90) {
            for (const auto& [name, section] : kiln::debug::ProfilerDebugView::lists()) {
                sections.push_back(name);
            }
            bar_text = kiln::debug::ProfilerDebugView::lists().at("update dt")->bar->text_item->get_text();
        }
        if (k == 130) Kiln::shutdown();
    // A small window: nothing here reads pixels, and the frames draw faster.
    }, 320, 240);
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "[Log] / 61 / 0.01666 / 0.01638");
    // The second average comes after the views were switched to the profiler.
    EXPECT_EQ(titles[1], "[Profiler] / 60 / 0.01666 / 0.01666");
    // The newest lines, the game's traces among them, each once, in order.
    EXPECT_NE(log_text.find("ConsoleGame:7 update 69\n"), std::string::npos) << log_text;
    EXPECT_LT(log_text.find("ConsoleGame:7 update 40\n"), log_text.find("ConsoleGame:7 update 41\n"));
    EXPECT_EQ(std::count(log_text.begin(), log_text.end(), '\n'), 35);
    for (const char* name : {"update dt", "tick dt", "core.render", "game.update", "core.updates",
                             "batch.default batcher", "batcher.debug_batcher"}) {
        EXPECT_NE(std::find(sections.begin(), sections.end(), name), sections.end()) << name;
    }
    EXPECT_EQ(bar_text.rfind("update dt (50ms) | ", 0), 0u) << bar_text;
}

// The views' texts and places for a known scene: one box in the default batcher, and a
// texture of 256 by 128 in the cache. The "2" key adds the console's own batcher to the
// figures; a resize moves the window, the texts and the log's area but not the memory graphs.
// Destroying the console removes every subscription it made, touch and resize included.
TEST_F(DebugConsoleRun, TheViewsShowTheirTextsAndFollowTheWindow) {
    std::string left;
    std::string left_with_debug;
    std::string resources;
    std::vector<double> places;
    std::vector<double> resized;
    bool bound_before = false;
    bool bound_after = true;
    double probe = 0;
    std::shared_ptr<pigment::Texture> texture;
    run([&](int k) {
        auto& stats = view<kiln::debug::StatsDebugView>("Statistics");
        auto& profiler = view<kiln::debug::ProfilerDebugView>("Profiler");
        auto& inspector = *console().inspector;
        switch (k) {
            case 0:
                Kiln::draw->box({.x = 0, .y = 0, .w = 10, .h = 10});
                texture = pigment::Texture::create(
                    pigment::TextureOptions{.id = "t256", .width = 256, .height = 128});
                Kiln::resources->add(texture);
                console().set_visible(true);
                console().switch_view();
                break;
            case 3: {
                left = stats.render_stats_text->get_text();
                resources = stats.resource_list_text->get_text();
                const auto at = [](const pigment::VectorPtr& v) { return std::vector{v->x(), v->y()}; };
                for (const auto& v : {inspector.get_pos(), inspector.get_size(),
                                      inspector.version->get_pos(),
                                      stats.render_stats_text->get_pos(),
                                      stats.resource_list_text->get_pos(),
                                      profiler.memgraph->pos, profiler.memtext->get_pos(),
                                      kiln::debug::ProfilerDebugView::lists().at("update dt")->bar->pos,
                                      kiln::debug::ProfilerDebugView::lists().at("tick dt")->bar->pos}) {
                    for (double c : at(v)) places.push_back(c);
                }
                places.push_back(profiler.memgraph->segment);
                places.push_back(profiler.memgraph->height2);
                // Ten measurements of 2 ms: the first average sums nine of them over ten.
                for (int m = 0; m < 10; ++m) {
                    console().start("probe");
                    clock.advance(0.002);
                    console().end("probe");
                }
                probe = kiln::debug::ProfilerDebugView::lists().at("probe")->bar->value;
                push_tap(SDLK_2, SDL_SCANCODE_2);
                break;
            }
            case 6:
                left_with_debug = stats.render_stats_text->get_text();
                cellarnix::test::push_window(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720);
                break;
            case 8: {
                for (const auto& v : {inspector.get_pos(), inspector.get_size(),
                                      inspector.version->get_pos(), profiler.memgraph->pos}) {
                    resized.push_back(v->x());
                    resized.push_back(v->y());
                }
                const auto& area = view<kiln::debug::TraceDebugView>("Log").lines->get_bounds();
                for (double c : {area->x(), area->y(), area->w(), area->h()}) resized.push_back(c);
                const Kiln::Handler touch(&console(), "touchdown", [](const std::any&) {});
                const Kiln::Handler sized(&console(), "window_sized", [](const std::any&) {});
                auto count = [&](const Kiln::Handler& h) {
                    auto found = game->app->emitter->connections(h);
                    return found ? found->size() : 0u;
                };
                bound_before = count(touch) == 1 && count(sized) == 1;
                console().destroy();
                bound_after = count(touch) != 0 || count(sized) != 0;
                texture->destroy(true);
                Kiln::shutdown();
                break;
            }
            default:
                break;
        }
    });
    const std::string block =
        "  default batcher (enabled true, layer 1)\n"
        "    max verts/batch: 16384\n"
        "    verts: 6\n"
        "    visible geom: 1\n"
        "    draw calls: 1\n"
        "    batched: 1\n"
        "    static: 0\n"
        "    shader: none\n";
    EXPECT_EQ(left,
              "Renderer Statistics\n\ntotal geometry : 1\nvisible geometry : 1\n"
              "dynamic batch count : 1\nstatic batch count : 0\ntotal draw calls : 1\n"
              "total vert count : 6\nbatchers : 1\n" + block);
    EXPECT_NE(left_with_debug.find("batchers : 2\n  debug_batcher (enabled true, layer 999)\n"
                                   "    max verts/batch: 1048576\n"),
              std::string::npos)
        << left_with_debug;
    EXPECT_NE(left_with_debug.find(block), std::string::npos);
    EXPECT_NE(resources.find("\nTexture ("), std::string::npos) << resources;
    EXPECT_NE(resources.find("(256x128 ~128 Kb)    t256 • "), std::string::npos) << resources;
    EXPECT_EQ(places, (std::vector<double>{48, 32, 864, 576, 898, 38, 80, 80, 880, 80, 64, 496,
                                           64, 448, 96, 96, 96, 116, 3.25, 96}));
    EXPECT_EQ(resized, (std::vector<double>{64, 36, 1152, 648, 1202, 42, 64, 496, 84, 76, 1132,
                                            608}));
    EXPECT_TRUE(bound_before);
    EXPECT_FALSE(bound_after);
    EXPECT_NEAR(probe, 0.0018, 1e-5);
}

// A text taller than the window scrolls by itself on the engine's tween clock: it rests 4 s at
// the top, moves down in 8 s at an even pace, rests 4 s at its lowest place and moves back up,
// without end. A rest starts at the first tick that sees the move ended (here ticks come seconds
// apart). A wheel step stops it: the stop completes the tween, so the step starts from the
// lowest place, and the text then stays put.
TEST_F(DebugConsoleRun, TallTextsScrollByThemselvesUntilTheWheelTurns) {
    double top = 0;
    double lowest = 0;
    double started = 0;
    std::vector<double> samples;
    std::vector<double> after_wheel;
    // The tween's ticks fall at these seconds after the start, where the text has gone these
    // shares of the way down.
    const std::vector<double> at = {2, 6, 11, 13, 15, 19, 26, 28, 32};
    const std::vector<double> down = {0, 0.25, 0.875, 1, 1, 0.75, 0, 0, 0.25};
    run(
        [&](int k) {
            auto& stats = view<kiln::debug::StatsDebugView>("Statistics");
            const auto& text = stats.render_stats_text;
            const double now = loom::Loom::get_timestamp();
            if (k == 0) {
                console().set_visible(true);
                console().switch_view();
                started = now;
                top = text->get_pos()->y();
                const double available = console().inspector->get_size()->y() - stats.margin;
                lowest = top - (text->text_bounds->h() - available + 2 * stats.margin);
            } else if (k <= static_cast<int>(at.size())) {
                samples.push_back(text->get_pos()->y());
            }
            if (k < static_cast<int>(at.size())) {
                clock.advance(at[static_cast<size_t>(k)] - (now - started));
            } else if (k == static_cast<int>(at.size())) {
                cellarnix::test::push_motion(10, 20);
                cellarnix::test::push_wheel(-1);
            } else if (k == static_cast<int>(at.size()) + 2) {
                after_wheel.push_back(text->get_pos()->y());
                clock.advance(6);
            } else if (k == static_cast<int>(at.size()) + 4) {
                after_wheel.push_back(text->get_pos()->y());
                Kiln::shutdown();
            }
        },
        width, 200);
    ASSERT_LT(lowest, top);
    ASSERT_EQ(samples.size(), at.size());
    for (size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(at[i]);
        EXPECT_NEAR(samples[i], top + (lowest - top) * down[i], 1e-4);
    }
    ASSERT_EQ(after_wheel.size(), 2u);
    for (double y : after_wheel) EXPECT_NEAR(y, lowest + 16, 1e-4);
}

// The pink of the statistics texts, where a glyph covers at least half of a pixel.
bool pink(const std::array<int, 3>& c) {
    return c[0] > 0x80 && c[1] < 0x20 && c[2] > 0x40;
}

// The window really changes size, larger and then smaller, while the console shows each of its
// views in turn; the checks read the frame drawn at the new size. The overlay darkens the whole
// new window; the statistics texts are drawn at their new places, the left one too, which is
// short (so no scroll tween redraws it) and locked; the profiler draws each section's name
// beside its bar; a resize leaves the statistics view with its one scroll tween (the tall
// resource list), and hiding the console leaves no tween running.
// A window narrower or lower than the views' margins gives them clip rectangles of negative
// size: every view draws in it without a GL error, down to one pixel, and again once the
// window grows back.
TEST_F(DebugConsoleRun, EveryViewDrawsWithoutGLErrorsInAWindowSmallerThanItsMargins) {
    const std::vector<std::pair<int32_t, int32_t>> sizes = {{30, 400}, {400, 60}, {1, 1},
                                                            {width, height}};
    std::vector<std::function<bool()>> script;
    const auto after_frames = [&](int n) {
        auto left = std::make_shared<int>(n);
        script.push_back([left] { return --*left <= 0; });
    };
    script.push_back([] {
        push_tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
        return true;
    });
    after_frames(3);
    for (int v = 0; v < 4; ++v) {
        if (v > 0) {
            script.push_back([] {
                push_tap(SDLK_1, SDL_SCANCODE_1);
                return true;
            });
            after_frames(3);
        }
        for (const auto& [w, h] : sizes) {
            script.push_back([w, h] {
                SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), w, h);
                return true;
            });
            script.push_back([w, h] { return Kiln::screen->w() == w && Kiln::screen->h() == h; });
            after_frames(3);
        }
    }
    script.push_back([] {
        Kiln::shutdown();
        return true;
    });
    run_script(script);
}

TEST_F(DebugConsoleRun, AfterRealResizesEveryViewDrawsForTheNewWindow) {
    struct Size {
        int32_t w;
        int32_t h;
    };
    const std::vector<Size> sizes = {{1280, 720}, {880, 600}};
    const std::vector<std::string> names = {"Log", "Statistics", "Profiler", "Scenes"};
    const std::array<int, 3> window_color = {0x16, 0x16, 0x19};
    Frame frame;
    Size now{width, height};
    int before = -1;
    int scrolling = -1;
    int after_hide = -1;
    int checked = 0;
    // Where the statistics texts' ink stands against their positions, taken before the resizes.
    struct Ink {
        int left = -1;
        int left_top = -1;
        int right = -1;
        int right_top = -1;
    };
    std::optional<Ink> reference;
    std::vector<std::shared_ptr<pigment::Texture>> textures;

    // The statistics texts' ink, measured from where the texts should stand at this size.
    const auto stats_ink = [&](const Size& s) {
        const double left_x = s.w * 0.05 + 32;
        const double top = s.h * 0.05 + 48;
        const double right_x = s.w * 0.95 - 32;
        int left = s.w;
        int left_top = s.h;
        int right = -1;
        int right_top = s.h;
        for (int y = static_cast<int>(top) - 4; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                if (!pink(frame.at(x, y))) continue;
                if (x < s.w / 2) {
                    left = std::min(left, x);
                    left_top = std::min(left_top, y);
                } else {
                    right = std::max(right, x);
                    right_top = std::min(right_top, y);
                }
            }
        }
        return Ink{left - static_cast<int>(left_x), left_top - static_cast<int>(top),
                   right - static_cast<int>(right_x), right_top - static_cast<int>(top)};
    };

    const auto check = [&](const std::string& name, const Size& s) {
        SCOPED_TRACE(name + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
        ++checked;
        frame.read(s.w, s.h);
        // The overlay: the clear colour under black at 0.8, everywhere outside the window.
        const auto dark = frame.at(1, 1);
        EXPECT_NEAR(dark[0], 0x1a * 0.2, 1.5);
        const int x0 = static_cast<int>(std::lround(s.w * 0.05));
        const int y0 = static_cast<int>(std::lround(s.h * 0.05));
        const int x1 = x0 + static_cast<int>(std::lround(s.w * 0.9));
        const int y1 = y0 + static_cast<int>(std::lround(s.h * 0.9));
        // The profiler's memory graphs keep their place and size, so in a smaller window they
        // stand out of it: their box, and their line, whose value 0 is drawn on its lower edge.
        std::array<int, 4> graph{0, 0, 0, 0};
        if (name == "Profiler") {
            const auto& g = *view<kiln::debug::ProfilerDebugView>("Profiler").memgraph;
            graph = {static_cast<int>(g.pos->x()), static_cast<int>(g.pos->y()),
                     static_cast<int>(std::ceil(g.pos->x() + g.width)),
                     static_cast<int>(std::ceil(g.pos->y() + g.height2)) + 1};
        }
        int lighter = 0;
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                const bool on_graph = x >= graph[0] && x < graph[2] && y >= graph[1] && y < graph[3];
                if (!in && !on_graph && frame.at(x, y) != dark) ++lighter;
            }
        }
        EXPECT_EQ(lighter, 0) << "the overlay misses part of the window";
        EXPECT_EQ(frame.at(s.w - 1, s.h - 1), dark);
        EXPECT_EQ(frame.at(x0 + 1, y1 - 2), window_color);

        if (name == "Statistics") {
            EXPECT_EQ(kiln::tween::actuators::SimpleActuator::actuatorsLength, scrolling);
            const Ink found = stats_ink(s);
            ASSERT_TRUE(reference);
            EXPECT_EQ(found.left, reference->left) << "the left text is not at its new place";
            EXPECT_EQ(found.left_top, reference->left_top);
            EXPECT_EQ(found.right, reference->right) << "the right text is not at its new place";
            EXPECT_EQ(found.right_top, reference->right_top);
        }
        if (name == "Profiler") {
            int bars = 0;
            for (const auto& [section, value] : kiln::debug::ProfilerDebugView::lists()) {
                const auto& bar = *value->bar;
                if (!bar.visible) continue;
                ++bars;
                // The name and the times: after the bar (128) and the graph (128 + 2), 10 on.
                const int tx = static_cast<int>(bar.pos->x()) + 2 * 128 + 10;
                const int ty = static_cast<int>(bar.pos->y()) - 6;
                int ink = 0;
                for (int y = ty; y < ty + 16; ++y) {
                    for (int x = tx; x < tx + 120; ++x) ink += frame.at(x, y) != window_color;
                }
                EXPECT_GT(ink, 40) << "no name beside the bar of " << section;
            }
            EXPECT_GT(bars, 4);
        }
    };

    // The script: each entry runs once per frame until it answers true.
    std::vector<std::function<bool()>> script;
    const auto after_frames = [&](int n) {
        auto left = std::make_shared<int>(n);
        script.push_back([left] { return --*left <= 0; });
    };
    const auto resize_to = [&](Size s) {
        script.push_back([&, s] {
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), s.w, s.h);
            now = s;
            return true;
        });
        // The engine's window-sized event has reached the console.
        script.push_back([&, s] {
            return Kiln::screen->w() == s.w && Kiln::screen->h() == s.h &&
                   console().padding->x() == s.w * 0.05 && console().padding->y() == s.h * 0.05;
        });
        after_frames(2);
    };
    script.push_back([&] {
        // A resource list taller than the window, so that it scrolls.
        for (int k = 0; k < 80; ++k) {
            textures.push_back(pigment::Texture::create(
                pigment::TextureOptions{.id = "t" + std::to_string(k), .width = 1, .height = 1}));
            Kiln::resources->add(textures.back());
        }
        before = kiln::tween::actuators::SimpleActuator::actuatorsLength;
        push_tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
        return true;
    });
    after_frames(3);
    for (size_t v = 0; v < names.size(); ++v) {
        if (v > 0) {
            script.push_back([] {
                push_tap(SDLK_1, SDL_SCANCODE_1);
                return true;
            });
            after_frames(3);
        }
        const std::string name = names[v];
        script.push_back([&, name] {
            EXPECT_EQ(console().current_view->get_name(), name);
            if (name == "Statistics") {
                auto& stats = view<kiln::debug::StatsDebugView>("Statistics");
                const double available = console().inspector->get_size()->y() - stats.margin;
                EXPECT_LT(stats.render_stats_text->text_bounds->h(), available);
                EXPECT_GT(stats.resource_list_text->text_bounds->h(), available);
                scrolling = kiln::tween::actuators::SimpleActuator::actuatorsLength;
                frame.read(now.w, now.h);
                reference = stats_ink(now);
            }
            return true;
        });
        for (const Size& s : sizes) {
            resize_to(s);
            script.push_back([&, name, s] {
                check(name, s);
                return true;
            });
        }
    }
    script.push_back([] {
        push_tap(SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE);
        return true;
    });
    after_frames(3);
    script.push_back([&] {
        after_hide = kiln::tween::actuators::SimpleActuator::actuatorsLength;
        for (const auto& texture : textures) texture->destroy(true);
        Kiln::shutdown();
        return true;
    });

    run_script(script);
    EXPECT_EQ(checked, 8);
    EXPECT_EQ(scrolling, before + 1);
    EXPECT_EQ(after_hide, before);
}

// The Scenes view's text holds only the lines that show through the inspector window, each
// where it stands in the whole list: at the start, after the wheel turned, and after the list
// changed. 300 entities make a list far taller than the window.
TEST_F(DebugConsoleRun, TheScenesViewTextHoldsOnlyTheLinesThatShow) {
    struct Shown {
        std::string text;
        std::string list;
        double y = 0;
    };
    std::vector<Shown> shown;
    std::shared_ptr<kiln::Scene> level;
    std::vector<kiln::EntityPtr> made;
    double line = 0;
    double shown_height = 0;
    double top = 0;
    run([&](int k) {
        auto& scenes = view<kiln::debug::SceneDebugView>("Scenes");
        const auto record = [&] {
            shown.push_back({scenes.items_list->get_text(), scenes.get_list(),
                             scenes.items_list->get_pos()->y()});
        };
        switch (k) {
            case 0:
                level = kiln::Scene::create("level");
                for (int i = 0; i < 300; ++i) {
                    made.push_back(kiln::Entity::create(
                        kiln::EntityOptions{.name = "e" + std::to_string(1000 + i), .scene = level}));
                }
                console().set_visible(true);
                for (int v = 0; v < 3; ++v) console().switch_view();
                break;
            case 2: {
                ASSERT_TRUE(scenes.visible);
                const auto& text = *scenes.items_list;
                line = text.get_font()->height_of("", text.get_point_size(), text.get_line_spacing());
                shown_height = console().inspector->get_size()->y() - 2.5 * scenes.margin;
                top = console().padding->y() + 1.5 * scenes.margin;
                record();
                kiln::MouseEvent wheel;
                wheel.y = 5;  // the list moves up by 5 half margins, 80
                scenes.onmousewheel(wheel);
                record();
                made[1]->set_name("e0999");
                break;
            }
            case 4:
                record();
                Kiln::shutdown();
                break;
            default:
                break;
        }
    });
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_GT(line, 0);
    const auto count = static_cast<size_t>(std::ceil(shown_height / line)) + 1;
    // Lines `first` to `first + count` of `list`, each with its line end.
    const auto lines = [](const std::string& list, size_t first, size_t count) {
        size_t from = 0;
        for (size_t k = 0; k < first; ++k) from = list.find('\n', from) + 1;
        size_t to = from;
        for (size_t k = 0; k < count; ++k) to = list.find('\n', to) + 1;
        return list.substr(from, to - from);
    };
    const auto first_after_wheel = static_cast<size_t>(std::floor(80 / line));
    const struct {
        size_t first;
        double list_top;
    } expected[] = {{0, top}, {first_after_wheel, top - 80}, {first_after_wheel, top - 80}};
    for (size_t k = 0; k < shown.size(); ++k) {
        EXPECT_EQ(shown[k].text, lines(shown[k].list, expected[k].first, count)) << k;
        EXPECT_DOUBLE_EQ(shown[k].y, expected[k].list_top + expected[k].first * line) << k;
    }
    EXPECT_GT(shown[0].list.size(), 5 * shown[0].text.size());
    EXPECT_NE(shown[2].list, shown[1].list) << "the rename changed the list";
}

}  // namespace
