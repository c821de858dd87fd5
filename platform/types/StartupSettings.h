#pragma once

#include <any>
#include <map>
#include <string>

#include "platform/types/Json.h"
#include "platform/types/RenderSettings.h"
#include "platform/types/WindowSettings.h"

namespace loom::types {

// The start-up configuration: code defaults, then the user's file, then the
// host's `config` hook. The platform core holds it by shared_ptr, since the
// hook returns the record to keep.
struct StartupSettings {
    // The parsed user configuration file; the platform does not interpret it.
    Json user;
    WindowSettings window;
    RenderSettings render;
    // Reserved for the runtime module, which puts an empty object here.
    Json runtime;
    // Fields a host adds of its own (the engine's preload lists); a field
    // that is not here reads as absent.
    std::map<std::string, std::any> extra;
};

}  // namespace loom::types
