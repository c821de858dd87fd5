#pragma once

#include <memory>
#include <string>

#include "render/Color.h"
#include "render/Vector.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/QuadGeometry.h"

namespace kiln::debug {

// A small scrolling line graph: one vertex per sample, the newest at the right, scrolled in
// place. The value 0 is drawn at the bottom (y = `height2`), `max` at the top.
class ProfilerGraph {
public:
    explicit ProfilerGraph(std::string name, bool bg = true);
    ProfilerGraph(const ProfilerGraph&) = delete;
    ProfilerGraph& operator=(const ProfilerGraph&) = delete;

    pigment::geometry::QuadGeometryPtr graphbg_geometry;
    pigment::geometry::GeometryPtr graph_geometry;
    std::string name;
    bool bg = true;
    // Set by the owner between construction and `create`.
    double width = 128;
    double height = 8;
    double height2 = 8;
    int32_t history = 33;
    pigment::ColorPtr color;
    bool visible = false;
    double max = 0;
    double ping = 0;
    pigment::VectorPtr pos;
    double segment = 0;

    void create();
    // Existing points keep the values they show.
    double set_max(double v);
    double set_ping(double v);
    void hide();
    void show();
    pigment::VectorPtr set_pos(pigment::VectorPtr v);
};

}  // namespace kiln::debug
