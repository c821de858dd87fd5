/*
 * Passes each IO call straight to the platform IO system reached through the engine's app,
 * checking on every call that the engine, its app and its io exist.
 */
#include "engine/IO.h"

#include "engine/Engine.h"
#include "utilities/base/DebugError.h"
#include "platform/Loom.h"
#include "platform/systems/io/IO.h"

namespace kiln {

namespace {
loom::systems::io::IO& platform_io(Engine* core) {
    // Each link is asserted separately, so a failure names which of core, core.app or core.app.io
    // is missing.
    DebugError::assert_not_null(core, "core");
    DebugError::assert_not_null(core->app, "core.app");
    DebugError::assert_not_null(core->app->io, "core.app.io");
    return *core->app->io;
}
}  // namespace

void IO::url_open(const std::string& url) {
    platform_io(core).url_open(url);
}

bool IO::string_save(const std::string& key, const std::optional<std::string>& value,
                     int32_t slot) {
    // The none value and the slot are handed on as given.
    return platform_io(core).string_save(key, value, slot);
}

std::optional<std::string> IO::string_load(const std::string& key, int32_t slot) {
    return platform_io(core).string_load(key, slot);
}

bool IO::string_destroy(int32_t slot) {
    return platform_io(core).string_destroy(slot);
}

std::string IO::get_app_path() {
    return platform_io(core).app_path();
}

std::optional<std::string> IO::get_app_path_prefs() {
    return platform_io(core).app_path_prefs();
}

}  // namespace kiln
