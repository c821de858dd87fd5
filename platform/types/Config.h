#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace loom::types {

// Build-time constants. The other names only record which classes the build
// uses; nothing reads them. `app_config` and `extensions` are variables so
// that tests can change them; every test starts from the values below.
class Config {
public:
    static constexpr std::string_view app_runtime = "loom.modules.sdl.Runtime";
    // The user configuration file, relative to the working folder; empty
    // means no file is read.
    static std::string app_config;
    // Reverse-domain application identifier; the per-user preference folder
    // is derived from it.
    static constexpr std::string_view app_ident = "com.cellarnix.sandbox";
    static constexpr std::string_view app_main = "kiln.Engine";
    static constexpr std::string_view module_assets = "loom.core.native.assets.Assets";
    static constexpr std::string_view module_audio = "loom.modules.openal.Audio";
    static constexpr std::string_view module_io = "loom.modules.sdl.IO";
    // Names of the extensions the platform core creates, in order.
    static std::vector<std::string> extensions;
};

}  // namespace loom::types
