#pragma once

#include <cstdint>
#include <string>

#include "platform/types/Enums.h"

namespace loom::types {

struct TouchEvent {
    TouchEventType type = TouchEventType::te_unknown;
    int32_t touch_id = 0;  // the finger
    double x = 0;          // as the platform reports it
    double y = 0;
    double dx = 0;
    double dy = 0;

    void set(TouchEventType type, int32_t touch_id, double x, double y, double dx, double dy);
    std::string to_string() const;
};

}  // namespace loom::types
