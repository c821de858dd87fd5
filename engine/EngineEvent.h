/*
 * Gives each engine event a distinct int32_t id, running from 2 to 33, which emitters, scenes and
 * entities use to bind and fire handlers.
 */
#pragma once

#include <cstdint>

namespace kiln {

// The ids of the engine's events, shared by the engine emitter, scenes and
// entities. No event has the id 0 or 1.
struct EngineEvent {
    static constexpr int32_t init = 2;
    // A scene's reset reaches each attached entity as its reset step, which first initialises an
    // entity that was never initialised.
    static constexpr int32_t reset = 3;
    static constexpr int32_t tickstart = 4;
    static constexpr int32_t tickend = 5;
    static constexpr int32_t update = 6;
    static constexpr int32_t fixedupdate = 7;
    // A scene's destroy ends each attached entity; a boolean true as the data marks that entity's
    // parent as already being destroyed.
    static constexpr int32_t destroy = 8;
    static constexpr int32_t prerender = 9;
    static constexpr int32_t render = 10;
    static constexpr int32_t postrender = 11;
    // Every id from here to 33 except window is forwarded from an entity's emit source to its
    // matching hook, then emitted on the entity.
    static constexpr int32_t keydown = 12;
    static constexpr int32_t keyup = 13;
    static constexpr int32_t textinput = 14;
    static constexpr int32_t inputdown = 15;
    static constexpr int32_t inputup = 16;
    static constexpr int32_t mousedown = 17;
    static constexpr int32_t mouseup = 18;
    static constexpr int32_t mousemove = 19;
    static constexpr int32_t mousewheel = 20;
    static constexpr int32_t touchdown = 21;
    static constexpr int32_t touchup = 22;
    static constexpr int32_t touchmove = 23;
    static constexpr int32_t gamepadaxis = 24;
    static constexpr int32_t gamepaddown = 25;
    static constexpr int32_t gamepadup = 26;
    static constexpr int32_t gamepaddevice = 27;
    static constexpr int32_t window = 28;
    static constexpr int32_t window_moved = 29;
    static constexpr int32_t window_resized = 30;
    static constexpr int32_t window_sizechanged = 31;
    static constexpr int32_t window_minimized = 32;
    static constexpr int32_t window_restored = 33;
};

}  // namespace kiln
