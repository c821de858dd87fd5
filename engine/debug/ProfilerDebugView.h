#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/debug/DebugView.h"
#include "engine/debug/ProfilerBar.h"
#include "engine/debug/ProfilerGraph.h"

namespace kiln {
class Text;
}

namespace kiln::debug {

// One profiler section: the latest elapsed times and an average over every ten of them.
class ProfilerValue {
public:
    ProfilerValue(std::string name, std::unique_ptr<ProfilerBar> bar);

    // Sections whose latest time is taken off this one's.
    std::vector<std::shared_ptr<ProfilerValue>> offsets;
    std::unique_ptr<ProfilerBar> bar;
    std::string name;
    // Seconds on the platform clock.
    double start = 0;
    // Newest last, at most `avg`.
    std::deque<double> history;
    int32_t avg = 10;
    bool hidden = false;
    int32_t count = 0;
    double accum = 0;

    // Closes a measurement.
    void set();
};

// The console's "Profiler" view: the bars of the profiler sections and four overlaid graphs of
// the allocator's figures. The section table is static, so sections measure whether or not
// the view exists or is shown.
class ProfilerDebugView : public DebugView {
public:
    // Empties the section table.
    explicit ProfilerDebugView(Debug* debug);

    std::unique_ptr<ProfilerGraph> memgraph;
    std::unique_ptr<ProfilerGraph> memgraph2;
    std::unique_ptr<ProfilerGraph> memgraph3;
    std::unique_ptr<ProfilerGraph> memgraph4;
    std::shared_ptr<Text> memtext;
    int32_t margin = 32;
    double tickamount = 0.017;
    double nexttick = 0;
    // The common scale of the four graphs; it never goes down.
    double peak = 1;
    double minpeak = 1;
    static constexpr std::array<const char*, 5> byte_levels = {"bytes", "Kb", "MB", "GB", "TB"};
    bool setup = false;

    using Sections = std::unordered_map<std::string, std::shared_ptr<ProfilerValue>>;
    static Sections& lists();
    static const pigment::ColorPtr& color_red();
    static const pigment::ColorPtr& color_green();
    static const pigment::ColorPtr& color_normal();

    // Made on first use, with a bar 20 units below the previous section's; a later `max` is
    // ignored.
    static void start(const std::string& name, std::optional<double> max = std::nullopt);
    // A name never started fails.
    static void end(const std::string& name);
    static void add_offset(const std::string& name, const std::string& offset);
    static void hide_item(const std::string& name);
    static void show_item(const std::string& name);

    // The allocator's figures in bytes by kind: 0 in use, 1 reserved, 2 allocated now, 3 large.
    // One reading gives all four (a reading walks the allocator's arenas).
    static std::array<double, 4> memory();
    // The power of 1024 below `bytes` (0 for 0 bytes, and for what is no size at all).
    static int32_t byte_level(double bytes);
    // The unit word of a level; "null" past the last unit.
    static std::string unit_of(int32_t level);

    void update_graph(ProfilerGraph& graph, double bytes);

    void process() override;
    void create() override;
    void show() override;
    void hide() override;
};

}  // namespace kiln::debug
