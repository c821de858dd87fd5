/*
 * Collects the profiler section names as compile-time string constants, so every place that names
 * a section uses one shared spelling. They are string literals, so the pointers stay valid for the
 * whole run.
 */
#pragma once

namespace kiln {

// Names of the engine's profiler sections.
struct Tag {
    static constexpr const char* update = "update dt";
    static constexpr const char* tick = "tick dt";
    static constexpr const char* game_update = "game.update";
    static constexpr const char* render = "core.render";
    static constexpr const char* debug = "core.debug";
    static constexpr const char* updates = "core.updates";
    static constexpr const char* events = "core.events";
    static constexpr const char* audio = "core.audio";
    static constexpr const char* input = "core.input";
    static constexpr const char* timer = "core.timer";
    static constexpr const char* scene = "core.scene";
};

}  // namespace kiln
