#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/AssertionError.h"
#include "platform/Thrown.h"

namespace loom::api {

// The assertion error of the platform layer; nothing in the system catches it.
class DebugError : public AssertionError<DebugError> {
    friend class AssertionError<DebugError>;
    using AssertionError::AssertionError;
};

// Declared for completeness of the error vocabulary; nothing raises it.
class LogError : public TaggedError {
public:
    static LogError RequireString(std::string detail) { return LogError(std::move(detail)); }

private:
    explicit LogError(std::string detail) : TaggedError("RequireString", std::move(detail)) {}
};

// Where a trace message came from.
struct TracePosition {
    std::string file;
    int line = 0;
    std::string class_name;
    std::string method;
};

// The platform log and its checks. Log lines read
// "<spacing>i / <context> / <message>" and go to the one trace output.
class Debug {
public:
    using TraceOutput =
        std::function<void(const std::string& message, const TracePosition& position)>;

    // Settings of the log layout; nothing in the system changes them.
    static constexpr int level = 1;
    static constexpr int log_width = 16;
    static inline std::any filter;
    static inline std::any exclude;

    // log_width - 7 - name.size() spaces, or "" when that is 0 or less.
    static std::string get_spacing(std::string_view class_name);

    // The line a class would log, without sending it.
    static std::string format(std::string_view class_name, std::string_view context,
                              std::string_view message);

    static void log(std::string_view class_name, std::string_view context, std::string_view message,
                    std::source_location where = std::source_location::current());

    // The trace output every log line and trace message ends in. The default
    // prints the message on standard output; the debug console installs its own.
    static void trace(const std::string& message, const TracePosition& position);
    static void set_trace(TraceOutput output);
    // The output installed now; empty while it is the default one.
    static TraceOutput get_trace();
    static void reset_trace();

    // Throws DebugError::assertion("<condition>[ ( <reason> )]") when `ok` is false.
    static void assert_that(bool ok, std::string_view condition, std::string_view reason = {});

    // Throws DebugError::null_assertion("<name> was null[ ( <reason> )]") when `value` is null.
    template <class P>
    static void assert_not_null(const P& value, std::string_view name,
                                std::string_view reason = {}) {
        if (!value) fail_null(name, reason);
    }

    [[noreturn]] static void fail(std::string_view condition, std::string_view reason = {});
    [[noreturn]] static void fail_null(std::string_view name, std::string_view reason = {});
};

// `count` spaces, or "" when `count` is 0 or less: the indent of log lines.
std::string spaces(int count);

// The texts of a failed check, shared with the engine's own assertion error.
std::string assertion_text(std::string_view condition, std::string_view reason);
std::string null_assertion_text(std::string_view name, std::string_view reason);

}  // namespace loom::api
