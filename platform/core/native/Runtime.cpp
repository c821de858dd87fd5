/*
 * Supplies the base runtime. The constructor names the operating system and moves the working
 * folder to the program's folder. The clock offset is a shared static that is cleared on process
 * reset. Each window method only logs and returns a neutral value.
 */
#include "platform/core/native/Runtime.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Loom.h"
#include "platform/ProcessState.h"
#include "platform/api/Debug.h"
#include "platform/systems/io/IO.h"

namespace loom::core::native {

double Runtime::timestamp_start = 0;

namespace {

// Registered when the file is loaded, this puts timestamp_start back to 0 on each process reset.
const bool registered = (ProcessState::on_reset([] { Runtime::timestamp_start = 0; }), true);

void log(std::string_view message) {
    api::Debug::log("Runtime", "runtime", message);
}

}  // namespace

Runtime::Runtime(Loom* app) {
    (void)registered;
    name = "native";
    this->app = app;
    app->os = "linux";
    app->platform = "linux";

    std::string folder = app->io->app_path();
    if (!folder.empty()) {
        // Relative paths (assets, the user configuration) then resolve
        // against the program's own folder, wherever it was started from.
        std::error_code ignored;
        // The error_code overload does not throw, so a folder that cannot be entered is passed
        // over quietly.
        std::filesystem::current_path(folder, ignored);
    }
}

double Runtime::timestamp() {
    // With timestamp_start left at 0, this is the raw clock reading.
    return timestamp_now() - timestamp_start;
}

bool Runtime::run() {
    // One tick, then true, tells the core the loop ended normally.
    app->dispatch_event(types::SystemEventType::se_tick);
    return true;
}

void Runtime::ready() {
    log("runtime / native / ready");
}

void Runtime::shutdown(bool immediate) {
    log(std::string("runtime / native / shutdown / immediate=") + (immediate ? "true" : "false"));
}

bool Runtime::window_grab(bool) {
    log("runtime / native / window_grab");
    return false;
}

bool Runtime::window_fullscreen(bool, bool) {
    log("runtime / native / window_fullscreen");
    return false;
}

double Runtime::window_device_pixel_ratio() {
    log("runtime / native / window_device_pixel_ratio");
    return 1.0;
}

int32_t Runtime::window_width() {
    log("runtime / native / window_width");
    return 0;
}

int32_t Runtime::window_height() {
    log("runtime / native / window_height");
    return 0;
}

}  // namespace loom::core::native
