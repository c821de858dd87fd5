#pragma once

#include "render/Rectangle.h"

namespace pigment::detail {

// A new rectangle (0, 0, screen width, screen height) in whole pixels of the engine's
// screen, which must exist.
RectanglePtr screen_rectangle();

}  // namespace pigment::detail
