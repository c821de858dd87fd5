#pragma once

#include <any>
#include <string>
#include <string_view>

#include "platform/Thrown.h"

namespace kiln {

// The engine layers' log settings. Their lines read
// "<spacing>i / <context> / <message>" (written through loom::api::Debug::log),
// where the spacing depends only on the writing class's file name.
class Log {
public:
    Log() = delete;

    // Settings of the log layout; nothing in the system changes or reads them.
    static constexpr int level = 1;
    static constexpr int log_width = 16;
    static inline std::any filter;
    static inline std::any exclude;

    // log_width - file_name.size() - 4 spaces, or "" when that is 0 or less;
    // "Engine.cc" gives three.
    static std::string get_spacing(std::string_view file_name);
};

// Declared for completeness of the engine's error vocabulary; nothing raises it.
class LogError : public loom::TaggedError {
public:
    static LogError RequireString(std::string detail) { return LogError(std::move(detail)); }

private:
    explicit LogError(std::string detail) : TaggedError("RequireString", std::move(detail)) {}
};

}  // namespace kiln
