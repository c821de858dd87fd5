// What one object costs as a game grows: each row does one operation on N objects (making N
// entities, unbinding N handlers, stopping N timers, ...) at N = 1,000, 10,000 and 100,000 in one
// process, the sizes interleaved, and reports the time per item at each size and the ratio
// between neighbouring sizes. A linear operation keeps its time per item: ratios near 1. A
// ratio near 10 means every item pays for all the others.
//
// Each size is run several times, in processor time of the running thread, the sizes taking
// turns within each round (so a slow minute of a busy machine falls on every size alike), and
// reports the median of its runs: one disturbed run moves neither a size's figure nor a ratio,
// while a real growth shows in every run. A size whose run would take too long (judged from the
// smaller sizes, assuming the worst growth seen) is left out and reported as capped (its
// counters read -1).
#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Draw.h"
#include "engine/Emitter.h"
#include "engine/Engine.h"
#include "engine/EngineEvent.h"
#include "engine/Entity.h"
#include "engine/Events.h"
#include "engine/Kiln.h"
#include "engine/Parcel.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Timer.h"
#include "engine/debug/SceneDebugView.h"
#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/api/Emitter.h"
#include "platform/api/Timer.h"
#include "platform/types/StartupSettings.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Transform.h"
#include "render/common/Utils.h"
#include "tests/support/DefaultFontPage.h"
#include "tests/support/ManualClock.h"
#include "utilities/tween/Animate.h"
#include "utilities/tween/Record.h"
#include "utilities/tween/easing/Linear.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t sizes[] = {1000, 10000, 100000};
constexpr int size_count = 3;
// A size whose whole run (set-up included) is expected to take longer than this is capped.
constexpr double cap_seconds = 30.0;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of this thread, so that other programs on a busy machine count less.
double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times the part of a run between `start` and `stop`; the rest is set-up and tear-down.
class Span {
public:
    void start() { began_ = thread_seconds(); }
    void stop() { seconds += thread_seconds() - began_; }
    double seconds = 0;

private:
    double began_ = 0;
};

// N in the order a game would hit them: shuffled, the same every run.
std::vector<int64_t> shuffled(int64_t n) {
    std::vector<int64_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(47));
    return order;
}

// An engine that is made but never run, with its services: the engine events are raised by
// hand, the clock moves by hand, nothing is traced.
struct World {
    struct Reset {
        ~Reset() { loom::ProcessState::reset(); }
    } reset;  // last to go

    World() {
        loom::api::Debug::set_trace([](const std::string&, const loom::api::TracePosition&) {});
        kiln::Kiln::utils = std::make_shared<kiln::utils::Utils>();
        pigment::Services::utils = kiln::Kiln::utils;
        kiln::Kiln::timer = std::make_shared<kiln::Timer>(nullptr);
    }
    ~World() {
        kiln::Kiln::timer.reset();
        kiln::Kiln::debug.reset();
    }
    cellarnix::test::ManualClock clock;
    kiln::Engine engine{nullptr};
};

using Run = std::function<void(World& world, int64_t n, Span& span)>;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void scaling(benchmark::State& state, const Run& run) {
    std::vector<double> runs[size_count];
    double whole[size_count];
    bool capped[size_count] = {};
    std::fill(std::begin(whole), std::end(whole), 0.0);
    int round = 0;
    for (auto _ : state) {
        // Every other round from the largest size down, so that no size always runs on the
        // heap and caches the same neighbour left behind.
        for (int step = 0; step < size_count; ++step) {
            const int k = round % 2 ? size_count - 1 - step : step;
            if (k >= 2 && !capped[k]) {
                // The worst growth per tenfold seen so far, applied once more.
                const double growth = std::max(1.0, whole[k - 1] / (10 * whole[k - 2]));
                capped[k] = whole[k - 1] * 10 * growth > cap_seconds;
            }
            if (k >= 1 && capped[k - 1]) capped[k] = true;
            if (capped[k]) continue;
            Span span;
            const auto began = Clock::now();
            {
                World world;
                run(world, sizes[k], span);
            }
            whole[k] = std::max(whole[k], seconds_since(began));
            runs[k].push_back(span.seconds);
        }
        ++round;
    }
    const char* labels[size_count] = {"1k", "10k", "100k"};
    double per_item[size_count];
    for (int k = 0; k < size_count; ++k) {
        per_item[k] = capped[k] || runs[k].empty()
                          ? -1
                          : median(runs[k]) / static_cast<double>(sizes[k]) * 1e6;
        state.counters[std::string("us/item ") + labels[k]] = per_item[k];
    }
    for (int k = 1; k < size_count; ++k) {
        const bool known = per_item[k] > 0 && per_item[k - 1] > 0;
        state.counters[std::string("x ") + labels[k] + "/" + labels[k - 1]] =
            known ? per_item[k] / per_item[k - 1] : -1;
    }
}

// Entities named apart, so that no name warning is traced.
std::string name_of(int64_t k) {
    return "e" + std::to_string(k);
}

void BM_MakeEntitiesInAScene(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto scene = kiln::Scene::create("level");
        span.start();
        for (int64_t k = 0; k < n; ++k) {
            kiln::Entity::create(kiln::EntityOptions{.name = name_of(k), .scene = scene});
        }
        span.stop();
        scene->destroy();
    });
}

std::vector<kiln::EntityPtr> roots(const std::shared_ptr<kiln::Scene>& scene, int64_t n) {
    std::vector<kiln::EntityPtr> made;
    made.reserve(static_cast<size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        made.push_back(
            kiln::Entity::create(kiln::EntityOptions{.name = name_of(k), .scene = scene}));
    }
    return made;
}

void BM_ReparentRoots(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto scene = kiln::Scene::create("level");
        auto parent = kiln::Entity::create(kiln::EntityOptions{.name = "parent", .scene = scene});
        auto made = roots(scene, n);
        const auto order = shuffled(n);
        span.start();
        for (int64_t k : order) made[static_cast<size_t>(k)]->set_parent(parent);
        span.stop();
        scene->destroy();
    });
}

void BM_DestroyRoots(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto scene = kiln::Scene::create("level");
        auto made = roots(scene, n);
        const auto order = shuffled(n);
        span.start();
        for (int64_t k : order) made[static_cast<size_t>(k)]->destroy();
        span.stop();
        scene->destroy();
    });
}

void BM_DestroyAParentOfChildren(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto scene = kiln::Scene::create("level");
        auto parent = kiln::Entity::create(kiln::EntityOptions{.name = "parent", .scene = scene});
        for (int64_t k = 0; k < n; ++k) {
            kiln::Entity::create(kiln::EntityOptions{.name = name_of(k), .parent = parent});
        }
        span.start();
        parent->destroy();
        span.stop();
        scene->destroy();
    });
}

// N owners held by shared_ptr, as entities are, each binding one handler.
std::vector<std::shared_ptr<int>> owners(int64_t n) {
    std::vector<std::shared_ptr<int>> made(static_cast<size_t>(n));
    for (auto& owner : made) owner = std::make_shared<int>(0);
    return made;
}

// The platform emitter and the engine emitter, which bind the same handlers.
template <class Emitter>
void bind_and_unbind(benchmark::State& state) {
    using H = loom::api::Emitter::EventHandler;
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        Emitter emitter;
        const auto made = owners(n);
        const auto order = shuffled(n);
        span.start();
        for (const auto& owner : made) emitter.on(1, H(owner, "update", [](const std::any&) {}));
        for (int64_t k : order) emitter.off(1, H(made[static_cast<size_t>(k)], "update", {}));
        emitter.emit(1);
        span.stop();
    });
}

void BM_BindAndUnbindOnThePlatformEmitter(benchmark::State& state) {
    bind_and_unbind<loom::api::Emitter>(state);
}

void BM_BindAndUnbindOnTheEngineEmitter(benchmark::State& state) {
    bind_and_unbind<kiln::Emitter>(state);
}

void BM_ListenAndUnlistenOnATransform(benchmark::State& state) {
    using H = pigment::Transform::TransformHandler;
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto transform = pigment::Transform::create();
        const auto made = owners(n);
        const auto order = shuffled(n);
        span.start();
        for (const auto& owner : made) {
            transform->listen_parent(H(owner, "parent", [](const pigment::TransformPtr&) {}));
        }
        for (int64_t k : order) {
            transform->unlisten_parent(H(made[static_cast<size_t>(k)], "parent", {}));
        }
        span.stop();
    });
}

void BM_StopPlatformTimers(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        std::vector<std::shared_ptr<loom::api::Timer>> timers;
        for (int64_t k = 0; k < n; ++k) timers.push_back(loom::api::Timer::create(60));
        const auto order = shuffled(n);
        span.start();
        for (int64_t k : order) timers[static_cast<size_t>(k)]->stop();
        loom::api::Timer::update();
        span.stop();
    });
}

void BM_StopEngineTimers(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        std::vector<std::shared_ptr<loom::api::Timer>> timers;
        for (int64_t k = 0; k < n; ++k) timers.push_back(kiln::Kiln::timer->schedule(60, [] {}));
        const auto order = shuffled(n);
        span.start();
        for (int64_t k : order) timers[static_cast<size_t>(k)]->stop();
        kiln::Kiln::timer->process();
        span.stop();
    });
}

void BM_OneShotsDueTogether(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        int64_t fired = 0;
        for (int64_t k = 0; k < n; ++k) kiln::Kiln::timer->schedule(1, [&fired] { ++fired; });
        world.clock.set(2);
        span.start();
        loom::api::Timer::update();
        kiln::Kiln::timer->process();
        span.stop();
        benchmark::DoNotOptimize(fired);
    });
}

void BM_TweensEndingTogether(benchmark::State& state) {
    using kiln::tween::Animate;
    using kiln::tween::Record;
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        Animate::defaultEase = kiln::tween::easing::Linear::get_easeNone();
        std::vector<std::shared_ptr<Record>> targets;
        for (int64_t k = 0; k < n; ++k) {
            targets.push_back(Record::create({{"x", 0}}));
            Animate::tween(targets.back(), 1, Record::create({{"x", 10}}));
        }
        auto tick_at = [&](double seconds) {
            world.clock.set(seconds);
            world.engine.emit(kiln::EngineEvent::tickstart);
        };
        tick_at(0.5);
        span.start();
        tick_at(1.5);  // every tween ends
        tick_at(1.6);  // and leaves the list
        span.stop();
        Animate::reset();
    });
}

void BM_UnloadAParcel(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto items = std::make_shared<std::vector<kiln::ParcelItem>>();
        for (int64_t k = 0; k < n; ++k) items->push_back(kiln::ParcelItem{.id = name_of(k)});
        auto cache = std::make_shared<kiln::Resources>();
        auto parcel = kiln::Parcel::create(
            kiln::ParcelOptions{.system = cache, .id = "level", .texts = items});
        for (const auto& item : *items) parcel->loaded.push_back(*item.id);
        span.start();
        parcel->unload();
        span.stop();
    });
}

// Every parcel made is tracked by its cache, and stays so until untracked.
void BM_MakeAndUntrackParcels(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto cache = std::make_shared<kiln::Resources>();
        std::vector<std::shared_ptr<kiln::Parcel>> parcels;
        parcels.reserve(static_cast<size_t>(n));
        const auto order = shuffled(n);
        span.start();
        for (int64_t k = 0; k < n; ++k) {
            parcels.push_back(
                kiln::Parcel::create(kiln::ParcelOptions{.system = cache, .id = name_of(k)}));
        }
        for (int64_t k : order) cache->untrack(parcels[static_cast<size_t>(k)]);
        span.stop();
    });
}

void BM_UnlistenListenersOfOneName(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        kiln::Events events;
        std::vector<std::string> ids;
        for (int64_t k = 0; k < n; ++k) {
            ids.push_back(events.listen("hit", [](const kiln::EventProperties&) {}));
        }
        const auto order = shuffled(n);
        span.start();
        for (int64_t k : order) events.unlisten(ids[static_cast<size_t>(k)]);
        span.stop();
    });
}

void BM_DequeueQueuedEvents(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        kiln::Events events;
        std::vector<std::string> ids;
        for (int64_t k = 0; k < n; ++k) ids.push_back(events.queue("hit"));
        const auto order = shuffled(n);
        span.start();
        for (int64_t k : order) events.dequeue(ids[static_cast<size_t>(k)]);
        span.stop();
    });
}

// One entity with N components, removed in shuffled order: each removal finds its name in the
// order without a scan.
void BM_AddAndRemoveComponents(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        auto scene = kiln::Scene::create("level");
        auto entity = kiln::Entity::create(kiln::EntityOptions{.name = "holder", .scene = scene});
        const auto order = shuffled(n);
        span.start();
        for (int64_t k = 0; k < n; ++k) {
            entity->add(
                std::make_shared<kiln::Component>(kiln::ComponentOptions{.name = name_of(k)}));
        }
        for (int64_t k : order) entity->remove(name_of(k));
        span.stop();
        scene->destroy();
    });
}

// Not an operation of the engine but the floor its rows stand on: per item, in shuffled order,
// three reads that each need the one before, at scattered places of N heap objects, a table of
// 2N cells and a vector of N entries, which is what finding an entry through a hash index costs
// at the least. It does the same work per item at every size, so its ratios are what the
// machine's caches alone make of a constant-time step as the working set grows.
void BM_CacheFloorOfAScatteredLookup(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        struct Object {
            std::size_t cell = 0;
            int64_t padding[15] = {};
        };
        std::size_t cell_count = 1;
        while (cell_count < static_cast<std::size_t>(2 * n)) cell_count *= 2;
        std::vector<std::unique_ptr<Object>> objects;
        std::vector<std::size_t> cells(cell_count);
        std::vector<int64_t> entries(static_cast<std::size_t>(n));
        std::mt19937_64 random(47);
        for (int64_t k = 0; k < n; ++k) {
            objects.push_back(std::make_unique<Object>());
            objects.back()->cell = random() % cell_count;
            cells[objects.back()->cell] = static_cast<std::size_t>(k);
            entries[static_cast<std::size_t>(k)] = k;
        }
        const auto order = shuffled(n);
        int64_t sum = 0;
        span.start();
        for (int64_t k : order) sum += entries[cells[objects[static_cast<std::size_t>(k)]->cell]];
        span.stop();
        benchmark::DoNotOptimize(sum);
    });
}

// A hidden window with a GL context, the renderer with its default font, and a screen of
// 1920 x 1080, so that the console can be made as a game has it. Without a display it says why.
struct Drawn {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string failure;

    Drawn() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            failure = std::string("SDL: ") + SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context || glewInit() != GLEW_OK) {
            failure = std::string("no GL context: ") + SDL_GetError();
            return;
        }
        kiln::Kiln::resources = std::make_shared<kiln::Resources>();
        pigment::Services::resources = kiln::Kiln::resources;
        kiln::Kiln::screen = std::make_shared<kiln::Screen>();
        pigment::Services::screen = kiln::Kiln::screen;
        kiln::Kiln::screen->width = 1920;
        kiln::Kiln::screen->height = 1080;
        auto config = std::make_shared<loom::types::StartupSettings>();
        kiln::Kiln::renderer =
            pigment::Renderer::create({config, {}}, cellarnix::test::default_font_page());
        pigment::Services::renderer = kiln::Kiln::renderer;
        kiln::Kiln::renderer->init();
    }
    ~Drawn() {
        pigment::Services::renderer = nullptr;
        kiln::Kiln::renderer = nullptr;
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// One frame of the console's Scenes view, shown, with N entities in a scene: a frame where one
// entity was renamed (the list changed, the view lays out its text again), and one where
// nothing changed. The drawing itself is left out. Per item here is the frame's time over N: a
// view that builds only what it shows costs the same per frame, so its time per item falls
// tenfold per tenfold.
void BM_ScenesViewFrame(benchmark::State& state) {
    scaling(state, []([[maybe_unused]] World& world, int64_t n, Span& span) {
        Drawn drawn;
        if (!drawn.failure.empty()) {
            std::fprintf(stderr, "%s\n", drawn.failure.c_str());
            return;
        }
        kiln::Kiln::draw = std::make_shared<kiln::Draw>(&world.engine);
        auto console = std::make_shared<kiln::Debug>(&world.engine);
        kiln::Kiln::debug = console;
        console->init();
        console->create_debug_console();
        auto view = console->get_view("Scenes");
        view->show();
        auto scene = kiln::Scene::create("level");
        auto made = roots(scene, n);
        view->process();
        span.start();
        made.front()->set_name("renamed");
        view->process();
        view->process();
        span.stop();
        scene->destroy();
        console->destroy();
        kiln::Kiln::draw = nullptr;
    });
}

// Rounds of every size; each size's median is kept.
#define SCALING(name) BENCHMARK(name)->Iterations(7)->Unit(benchmark::kMillisecond)

SCALING(BM_MakeEntitiesInAScene);
SCALING(BM_ReparentRoots);
SCALING(BM_DestroyRoots);
SCALING(BM_DestroyAParentOfChildren);
SCALING(BM_BindAndUnbindOnThePlatformEmitter);
SCALING(BM_BindAndUnbindOnTheEngineEmitter);
SCALING(BM_ListenAndUnlistenOnATransform);
SCALING(BM_StopPlatformTimers);
SCALING(BM_StopEngineTimers);
SCALING(BM_OneShotsDueTogether);
SCALING(BM_TweensEndingTogether);
SCALING(BM_UnloadAParcel);
SCALING(BM_MakeAndUntrackParcels);
SCALING(BM_UnlistenListenersOfOneName);
SCALING(BM_DequeueQueuedEvents);
SCALING(BM_AddAndRemoveComponents);
SCALING(BM_CacheFloorOfAScatteredLookup);
SCALING(BM_ScenesViewFrame);

}  // namespace
