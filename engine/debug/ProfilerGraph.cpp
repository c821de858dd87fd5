/*
 * Keeps a rolling line graph of one figure. The graph has history vertices spaced across width,
 * and each vertex holds a value as a height within height2, which is twice the given height.
 * set_ping shifts every point one place left and writes the newest at the end. set_max rescales
 * the stored points, and set_pos moves the line and its optional background together. create needs
 * width, height and history set beforehand, and leaves the graph hidden.
 */
#include "engine/debug/ProfilerGraph.h"

#include <cmath>

#include "engine/debug/DebugView.h"
#include "engine/debug/ProfilerDebugView.h"
#include "platform/text/Number.h"
#include "render/Transform.h"
#include "render/geometry/Vertex.h"

namespace kiln::debug {

namespace {

void place(const pigment::geometry::GeometryPtr& geometry, const pigment::Vector& v) {
    if (!geometry) return;
    // Writes v's coordinates into the transform's existing position vector.
    if (auto at = geometry->transform->get_pos()) at->set(v.x(), v.y(), v.z(), v.w);
}

void set_shown(const pigment::geometry::GeometryPtr& geometry, bool shown) {
    if (geometry) geometry->set_visible(shown);
}

}  // namespace

ProfilerGraph::ProfilerGraph(std::string name_, bool bg_)
    : name(std::move(name_)), bg(bg_), color(pigment::Color::create()) {
    // The default scale is one 60 Hz frame in ms: fixed(16.666..., 2) = 16.66.
    set_max(fixed(1000.0 / 60, 2));
}

void ProfilerGraph::create() {
    // A width of 256 over 256 points gives a step of 1. The last point stands at width - segment,
    // which is where the background box ends.
    segment = width / history;
    height2 = height * 2;
    if (bg) graphbg_geometry = console_box(0x101010, 999.3, 0, 0, width - segment, height2);
    pigment::geometry::GeometryOptions options;
    options.color = color;
    options.depth = 999.33;
    options.batcher = console_batcher();
    graph_geometry = pigment::geometry::Geometry::create(options);
    for (int32_t i = 0; i < history; ++i) {
        graph_geometry->add(
            pigment::geometry::Vertex::create(pigment::Vector::create(i * segment, height2), color));
    }
    graph_geometry->set_primitive_type(3);
    hide();
}

double ProfilerGraph::set_max(double v) {
    const double prev = max;
    max = v;
    if (graph_geometry) {
        for (const auto& vertex : graph_geometry->vertices) {
            // Keeps each point's value while changing the scale. At height2 96, a point at y 48
            // under max 10 stands for 5; under max 20 it moves to 96 * (1 - 5/20) = 72.
            vertex->pos->set_y(height2 * (1 - prev * (1 - vertex->pos->y() / height2) / v));
        }
    }
    return v;
}

double ProfilerGraph::set_ping(double v) {
    double pc = fixed(v, 4) / max;
    if (graph_geometry && !graph_geometry->vertices.empty()) {
        auto& points = graph_geometry->vertices;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            points[i]->pos->set_y(loom::text::to_int32(std::floor(points[i + 1]->pos->y())));
            points[i]->color = points[i + 1]->color;
        }
        pigment::ColorPtr shade;
        // With max 16.66, a ping of 8.33 gives pc 0.5 and y = floor(0.5 * height2). A point is
        // green below 0.2, with pc clamped up to 0.001. Above 1, pc is clamped to the top at y 0.
        if (pc < 0.001) {
            pc = 0.001;
            shade = ProfilerDebugView::color_green();
        } else if (pc > 1) {
            pc = 1;
            shade = color;
        } else {
            shade = pc < 0.2 ? ProfilerDebugView::color_green() : color;
        }
        points.back()->color = shade;
        points.back()->pos->set_y(loom::text::to_int32(std::floor((1 - pc) * height2)));
    }
    ping = v;
    return v;
}

void ProfilerGraph::hide() {
    visible = false;
    set_shown(graph_geometry, false);
    set_shown(graphbg_geometry, false);
}

void ProfilerGraph::show() {
    visible = true;
    set_shown(graph_geometry, true);
    set_shown(graphbg_geometry, true);
}

pigment::VectorPtr ProfilerGraph::set_pos(pigment::VectorPtr v) {
    place(graphbg_geometry, *v);
    place(graph_geometry, *v);
    pos = std::move(v);
    return pos;
}

}  // namespace kiln::debug
