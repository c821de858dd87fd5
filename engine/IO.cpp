#include "engine/IO.h"

#include "engine/DebugError.h"
#include "engine/Engine.h"
#include "platform/Loom.h"
#include "platform/systems/io/IO.h"

namespace kiln {

namespace {
loom::systems::io::IO& platform_io(Engine* core) {
    DebugError::assert_not_null(core, "core");
    DebugError::assert_not_null(core->app, "core.app");
    DebugError::assert_not_null(core->app->io, "core.app.io");
    return *core->app->io;
}
}  // namespace

void IO::url_open(const std::string& url) {
    platform_io(core).url_open(url);
}

std::string IO::get_app_path() {
    return platform_io(core).app_path();
}

std::optional<std::string> IO::get_app_path_prefs() {
    return platform_io(core).app_path_prefs();
}

}  // namespace kiln
