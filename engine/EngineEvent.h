#pragma once

#include <cstdint>

namespace kiln {

// Ids of the integer events shared by the engine emitter, every scene and every entity.
namespace EngineEvent {
constexpr int32_t init = 2;
constexpr int32_t reset = 3;
constexpr int32_t tickstart = 4;
constexpr int32_t tickend = 5;
constexpr int32_t update = 6;
constexpr int32_t fixedupdate = 7;
constexpr int32_t destroy = 8;
constexpr int32_t prerender = 9;
constexpr int32_t render = 10;
constexpr int32_t postrender = 11;
constexpr int32_t keydown = 12;
constexpr int32_t keyup = 13;
constexpr int32_t textinput = 14;
constexpr int32_t inputdown = 15;
constexpr int32_t inputup = 16;
constexpr int32_t mousedown = 17;
constexpr int32_t mouseup = 18;
constexpr int32_t mousemove = 19;
constexpr int32_t mousewheel = 20;
constexpr int32_t touchdown = 21;
constexpr int32_t touchup = 22;
constexpr int32_t touchmove = 23;
constexpr int32_t gamepadaxis = 24;
constexpr int32_t gamepaddown = 25;
constexpr int32_t gamepadup = 26;
constexpr int32_t gamepaddevice = 27;
constexpr int32_t window = 28;
constexpr int32_t windowmoved = 29;
constexpr int32_t windowresized = 30;
constexpr int32_t windowsized = 31;
constexpr int32_t windowminimized = 32;
constexpr int32_t windowrestored = 33;
}  // namespace EngineEvent

}  // namespace kiln
