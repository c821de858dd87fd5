/*
 * Asserts that the engine's screen exists, then builds a fresh rectangle at the origin with its
 * current width and height.
 */
#include "render/detail/ScreenRectangle.h"

#include "platform/api/Debug.h"
#include "render/Services.h"

namespace pigment::detail {

RectanglePtr screen_rectangle() {
    loom::api::Debug::assert_not_null(Services::screen, "Kiln.screen");
    return Rectangle::create(0, 0, Services::screen->w(), Services::screen->h());
}

}  // namespace pigment::detail
