#pragma once
// TEMPORARY stub until the engine input lands from its branch.
#include <memory>
#include <string>
#include "platform/types/Enums.h"
#include "platform/types/ModState.h"
namespace kiln {
class Engine;
class Input {
public:
    explicit Input(Engine* core) : core(core) {}
    Engine* core;
    void init() {}
    void process() {}
    void destroy() {}
    void onkeydown(int32_t, int32_t, bool, const std::shared_ptr<loom::types::ModState>&, double, int32_t) {}
    void onkeyup(int32_t, int32_t, bool, const std::shared_ptr<loom::types::ModState>&, double, int32_t) {}
    void ontextinput(const std::string&, int32_t, int32_t, loom::types::TextEventType, double, int32_t) {}
    void onmousedown(int32_t, int32_t, int32_t, double, int32_t) {}
    void onmouseup(int32_t, int32_t, int32_t, double, int32_t) {}
    void onmousewheel(double, double, double, int32_t) {}
    void onmousemove(int32_t, int32_t, int32_t, int32_t, double, int32_t) {}
    void ontouchdown(double, double, double, double, int32_t, double) {}
    void ontouchup(double, double, double, double, int32_t, double) {}
    void ontouchmove(double, double, double, double, int32_t, double) {}
    void ongamepadaxis(int32_t, int32_t, double, double) {}
    void ongamepaddown(int32_t, int32_t, double, double) {}
    void ongamepadup(int32_t, int32_t, double, double) {}
    void ongamepaddevice(int32_t, const std::string&, loom::types::GamepadDeviceEventType, double) {}
};
}  // namespace kiln
