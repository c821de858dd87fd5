#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/debug/ProfilerGraph.h"

namespace kiln {
class Text;
}

namespace kiln::debug {

// One profiler section's row: a bar showing its average against 16.7 ms, the graph of its
// averages and a text with its latest time.
class ProfilerBar {
public:
    // `max` sets only the graph's scale.
    ProfilerBar(std::string name, std::optional<double> max, pigment::ColorPtr color);
    ProfilerBar(const ProfilerBar&) = delete;
    ProfilerBar& operator=(const ProfilerBar&) = delete;

    pigment::geometry::QuadGeometryPtr bar_geometry;
    pigment::geometry::QuadGeometryPtr bg_geometry;
    std::unique_ptr<ProfilerGraph> graph;
    std::shared_ptr<Text> text_item;
    std::string name;
    bool visible = false;
    double height = 8;
    // Milliseconds.
    double max = 16.7;
    std::string text;
    pigment::VectorPtr pos;
    // Seconds.
    double value = 0;

    void hide();
    void show();
    // Feeds the graph always; the bar changes only while it is shown.
    double set_value(double seconds);
    pigment::VectorPtr set_pos(pigment::VectorPtr v);
    const std::string& set_text(const std::string& s);
};

}  // namespace kiln::debug
