// Removal from a pack of 10,000 quads: clearing it whole (also at twice the size, where a linear
// clear takes about twice as long), and removing or hiding one quad in its middle. Each is one
// pass over the vertex list.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "render/Services.h"
#include "render/common/Utils.h"
#include "render/geometry/QuadPackGeometry.h"

namespace {

constexpr int quads = 10000;

using pigment::geometry::QuadPackGeometry;
using pigment::geometry::QuadPackGeometryPtr;

// A pack of `count` one-pixel quads, and their ids in the order they were added.
struct Pack {
    QuadPackGeometryPtr pack;
    std::vector<int32_t> uids;

    explicit Pack(int count = quads) {
        if (!pigment::Services::utils) {
            pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
        }
        pack = QuadPackGeometry::create();
        uids.reserve(count);
        for (int i = 0; i < count; ++i) {
            uids.push_back(
                pack->quad_add({.x = double(i % 100), .y = double(i / 100), .w = 1, .h = 1}));
        }
    }
};

void BM_QuadPackClear(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Pack pack(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        pack.pack->clear();
        benchmark::DoNotOptimize(pack.pack->vertices.data());
        state.PauseTiming();
        if (!pack.pack->vertices.empty()) state.SkipWithError("the pack kept vertices");
        pack.pack.reset();  // freeing the quads is not part of the clear
        state.ResumeTiming();
    }
    state.counters["quads"] = static_cast<double>(state.range(0));
}

// One quad from the middle leaves, and comes back so that every round sees the same pack.
void BM_QuadPackHideAndShowOne(benchmark::State& state) {
    Pack pack;
    const int32_t middle = pack.uids[quads / 2];
    for (auto _ : state) {
        pack.pack->quad_visible(middle, false);
        pack.pack->quad_visible(middle, true);
    }
    if (pack.pack->vertices.size() != quads * 6u) state.SkipWithError("the pack lost vertices");
}

void BM_QuadPackRemoveOne(benchmark::State& state) {
    Pack pack;
    size_t next = 0;
    for (auto _ : state) {
        pack.pack->quad_remove(pack.uids[next]);
        state.PauseTiming();
        pack.uids[next] = pack.pack->quad_add({.w = 1, .h = 1});
        next = (next + 7919) % quads;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_QuadPackClear)->Arg(quads)->Arg(2 * quads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadPackHideAndShowOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadPackRemoveOne)->Unit(benchmark::kMicrosecond);

}  // namespace
