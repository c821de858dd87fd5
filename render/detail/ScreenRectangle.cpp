#include "render/detail/ScreenRectangle.h"

#include "engine/Kiln.h"
#include "engine/Screen.h"
#include "platform/api/Debug.h"

namespace pigment::detail {

RectanglePtr screen_rectangle() {
    using kiln::Kiln;
    loom::api::Debug::assert_not_null(Kiln::screen, "Kiln.screen");
    return Rectangle::create(0, 0, Kiln::screen->w(), Kiln::screen->h());
}

}  // namespace pigment::detail
