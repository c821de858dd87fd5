#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/debug/DebugView.h"
#include "render/RendererStats.h"

namespace pigment {
class Batcher;
}

namespace kiln {
class Text;
}

namespace kiln::debug {

// The seven renderer figures the left text shows, by the renderer's own names.
using RenderFigures = pigment::RendererStats;

// What a sound's entry in the resource list shows of its data.
struct SoundFigures {
    bool is_stream = false;
    // Bytes.
    double length = 0;
    int32_t channels = 0;
    // Samples per second.
    double rate = 0;
    std::optional<int32_t> format;
    // Seconds.
    double duration = 0;
};

// The console's "Statistics" view: the renderer's figures and one block per batcher on the
// left, the cached resources on the right.
class StatsDebugView : public DebugView {
public:
    explicit StatsDebugView(Debug* debug);

    RenderFigures last_render_stats;
    RenderFigures render_stats;
    int32_t debug_draw_call_count = 3;
    int32_t debug_geometry_count = 13;
    int32_t font_size = 15;
    std::shared_ptr<Text> render_stats_text;
    std::shared_ptr<Text> resource_list_text;
    int32_t margin = 32;
    // The console's own batcher is left out of the figures and blocks.
    bool hide_debug = true;

    std::string get_resource_stats_string() const;
    std::string get_batcher_info(const pigment::Batcher& batcher) const;
    std::string get_render_stats_string() const;
    // Every cached resource by kind, as the right text shows it.
    std::string get_resource_list() const;
    // One sound's entry; without figures (no source) the short form.
    static std::string sound_entry(const std::string& id, int32_t ref,
                                   const std::optional<SoundFigures>& figures,
                                   int32_t& audio_total);
    void resize();
    void reset_tween();
    void refresh_render_stats();
    void toggle_debug_stats();
    void update_render_stats();

    void refresh() override;
    void process() override;
    void onmousewheel(const MouseEvent& e) override;
    void onkeydown(const KeyEvent& e) override;
    void onwindowsized(const loom::types::WindowEvent& e) override;
    void create() override;
    void show() override;
    void hide() override;

private:
    // Stops the automatic scrolling of both texts, right first.
    void stop_tweens();
};

}  // namespace kiln::debug
