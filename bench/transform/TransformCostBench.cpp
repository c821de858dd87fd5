// What a vector and a transform cost: the heap bytes and blocks one of them holds (counted by the
// replaced global operator new below, in malloc's usable sizes), and the CPU time of moving and
// then cleaning 10,000 transforms, the per-frame work of a moving scene before its streams.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "render/Matrix.h"
#include "render/Quaternion.h"
#include "render/Services.h"
#include "render/Spatial.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/common/Utils.h"

namespace {

// What is live on the heap: blocks and their usable bytes. The benchmarks run on one thread.
long live_blocks = 0;
long live_bytes = 0;

void* counted_alloc(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++live_blocks;
    live_bytes += static_cast<long>(malloc_usable_size(p));
    return p;
}

void counted_free(void* p) noexcept {
    if (!p) return;
    --live_blocks;
    live_bytes -= static_cast<long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    return counted_alloc(size);
}
void* operator new[](std::size_t size) {
    return counted_alloc(size);
}
void operator delete(void* p) noexcept {
    counted_free(p);
}
void operator delete[](void* p) noexcept {
    counted_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    counted_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    counted_free(p);
}

namespace {

constexpr int count = 10000;

struct Cost {
    double bytes;
    double blocks;
};

// The heap one object made by `make` keeps, averaged over `count` of them held at once.
template <class T>
Cost held_cost(const std::function<T()>& make) {
    std::vector<T> held;
    held.reserve(count);
    const long bytes = live_bytes, blocks = live_blocks;
    for (int i = 0; i < count; ++i) held.push_back(make());
    return {double(live_bytes - bytes) / count, double(live_blocks - blocks) / count};
}

void report(benchmark::State& state, const char* name, Cost cost) {
    state.counters[std::string(name) + "_bytes"] = cost.bytes;
    state.counters[std::string(name) + "_blocks"] = cost.blocks;
}

void ensure_services() {
    if (!pigment::Services::utils)
        pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
}

void BM_VectorCost(benchmark::State& state) {
    for (auto _ : state) {
        report(state, "vector",
               held_cost<pigment::VectorPtr>([] { return pigment::Vector::create(); }));
        report(state, "watched_vector", held_cost<pigment::VectorPtr>([] {
                   auto v = pigment::Vector::create();
                   pigment::Vector::Listen(*v, [](double) {});
                   return v;
               }));
        report(state, "quaternion",
               held_cost<pigment::QuaternionPtr>([] { return pigment::Quaternion::create(); }));
        report(state, "matrix",
               held_cost<pigment::MatrixPtr>([] { return pigment::Matrix::create(); }));
        report(state, "spatial",
               held_cost<pigment::SpatialPtr>([] { return pigment::Spatial::create(); }));
    }
}
BENCHMARK(BM_VectorCost)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TransformCost(benchmark::State& state) {
    ensure_services();
    for (auto _ : state) {
        report(state, "transform",
               held_cost<pigment::TransformPtr>([] { return pigment::Transform::create(); }));
        // A sprite's transform: moved and drawn (its world matrix read) every frame.
        report(state, "moved_cleaned_transform", held_cost<pigment::TransformPtr>([] {
                   auto t = pigment::Transform::create();
                   t->get_pos()->set_xy(3, 4);
                   t->get_world()->get_matrix();
                   return t;
               }));
        // The same, drawn as the stream writer reads it: the world matrix alone.
        report(state, "drawn_transform", held_cost<pigment::TransformPtr>([] {
                   auto t = pigment::Transform::create();
                   t->get_pos()->set_xy(3, 4);
                   t->world_matrix();
                   return t;
               }));
        // A rotated transform also makes what the general product needs.
        report(state, "cleaned_rotated_transform", held_cost<pigment::TransformPtr>([] {
                   auto t = pigment::Transform::create();
                   t->get_rotation()->setFromAxisAngle(*pigment::Vector::create(0, 0, 1), 0.5);
                   t->get_world();
                   return t;
               }));
    }
}
BENCHMARK(BM_TransformCost)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every transform moves, then every world matrix is brought up to date; `rotated` (1) also turns
// them, which takes the general product instead of the translation; `drawn` (2) reads the world
// matrix alone, as the stream writer does, instead of the world spatial.
void BM_MoveAndCleanTransforms(benchmark::State& state) {
    ensure_services();
    const bool rotated = state.range(0) == 1;
    const bool drawn = state.range(0) == 2;
    std::vector<pigment::TransformPtr> transforms;
    for (int i = 0; i < count; ++i) transforms.push_back(pigment::Transform::create());
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            pigment::Transform& t = *transforms[i];
            t.get_pos()->set_xy((i * 37 + frame) % 61, (i * 53) % 61);
            if (rotated)
                t.get_rotation()->setFromAxisAngle(*pigment::Vector::create(0, 0, 1), frame);
        }
        if (drawn) {
            for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(transforms[i]->world_matrix());
        } else {
            for (int i = 0; i < count; ++i)
                benchmark::DoNotOptimize(transforms[i]->get_world().get());
        }
        ++frame;
    }
    state.counters["per_transform"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveAndCleanTransforms)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Only the move: each position write reports through the spatial to its transform.
void BM_MoveTransforms(benchmark::State& state) {
    ensure_services();
    std::vector<pigment::TransformPtr> transforms;
    for (int i = 0; i < count; ++i) transforms.push_back(pigment::Transform::create());
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            transforms[i]->get_pos()->set_xy((i * 37 + frame) % 61, (i * 53) % 61);
        ++frame;
    }
    state.counters["per_transform"] = benchmark::Counter(
        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveTransforms)->Unit(benchmark::kMillisecond);

}  // namespace
