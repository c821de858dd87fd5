// The CPU side of a frame of 10,000 quads without GL: every quad moves through its transform, then
// every geometry writes its six vertices into streams large enough for the whole frame. Two ways
// of colouring: the geometry's colour shared by its vertices (as shapes and sprites are made), or
// a colour of its own for each vertex (a vertex made without one).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/buffers/Float32Array.h"
#include "render/Color.h"
#include "render/Services.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "render/common/Utils.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"
#include "render/geometry/Vertex.h"

namespace {

using loom::api::buffers::Float32Array;
using pigment::geometry::Geometry;
using pigment::geometry::GeometryPtr;

constexpr int quads = 10000;
constexpr int vertices = quads * 6;

std::vector<GeometryPtr> make_quads(bool shared_colour) {
    if (!pigment::Services::utils) pigment::Services::utils = std::make_shared<kiln::utils::Utils>();
    std::vector<GeometryPtr> geometry;
    geometry.reserve(quads);
    const double corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < quads; ++i) {
        auto g = Geometry::create({.primitive_type = GL_TRIANGLES});
        for (const auto& [dx, dy] : corners) {
            auto v = pigment::geometry::Vertex::create(
                pigment::Vector::create(i % 64 + dx, i / 64 % 64 + dy),
                shared_colour ? g->color : nullptr);
            v->uv->uv0->set_uv(dx, dy);
            g->add(v);
        }
        geometry.push_back(g);
    }
    return geometry;
}

// Streams for every vertex of the frame.
struct Streams {
    std::shared_ptr<loom::api::buffers::ArrayBufferView> pos = Float32Array::create(vertices * 4);
    std::shared_ptr<loom::api::buffers::ArrayBufferView> tcoords = Float32Array::create(vertices * 4);
    std::shared_ptr<loom::api::buffers::ArrayBufferView> colors = Float32Array::create(vertices * 4);

    void write(const std::vector<GeometryPtr>& geometry) {
        int32_t at = 0;
        for (const auto& g : geometry) {
            g->batch(at, at, at, at, *pos, *tcoords, *colors);
            at += static_cast<int32_t>(g->vertices.size()) * 4;
        }
    }
};

void BM_MoveAndWriteStreams(benchmark::State& state) {
    const bool shared_colour = state.range(0) != 0;
    state.SetLabel(shared_colour ? "geometry's colour" : "a colour per vertex");
    std::vector<GeometryPtr> geometry = make_quads(shared_colour);
    Streams streams;
    int frame = 0;
    for (auto _ : state) {
        int i = 0;
        for (const auto& g : geometry) {
            g->transform->get_pos()->set_xy((i * 37 + frame) % 61, (i * 53) % 61);
            ++i;
        }
        streams.write(geometry);
        benchmark::DoNotOptimize(streams.pos->data());
        ++frame;
    }
    if (Float32Array::get(*streams.pos, (vertices - 1) * 4 + 3) != 0 ||
        Float32Array::get(*streams.colors, (vertices - 1) * 4 + 3) != 1)
        state.SkipWithError("the streams were not written");
    for (const auto& g : geometry) g->drop();
    state.counters["per_vertex"] = benchmark::Counter(
        vertices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MoveAndWriteStreams)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
