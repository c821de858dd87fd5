#pragma once

#include <string_view>

namespace loom::types {

// Build-time constants. Only the application identifier is here so far; the
// start-up configuration brings the others.
struct Config {
    // Reverse-domain form: the organisation, a ".", the application name. The
    // per-user preference folder is derived from it.
    static constexpr std::string_view app_ident = "com.cellarnix.sandbox";
};

}  // namespace loom::types
