/*
 * Sends log lines and trace messages to one replaceable output, held in a function-local static
 * whose default prints to standard output. A registration made at static initialization puts that
 * default back on every ProcessState::reset. Failed checks build their text with an optional " (
 * reason )" suffix and throw DebugError.
 */
#include "platform/api/Debug.h"

#include <cstdio>

#include "platform/ProcessState.h"

namespace loom::api {

namespace {

void print_trace(const std::string& message, const TracePosition&) {
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Debug::TraceOutput& trace_output() {
    static Debug::TraceOutput output = print_trace;
    return output;
}

// The comma expression registers the reset during static initialization and yields a bool to hold
// it.
const bool registered = (ProcessState::on_reset([] { Debug::reset_trace(); }), true);

std::string with_reason(std::string text, std::string_view reason) {
    if (!reason.empty()) {
        text += " ( ";
        text += reason;
        text += " )";
    }
    return text;
}

}  // namespace

std::string assertion_text(std::string_view condition, std::string_view reason) {
    return with_reason(std::string(condition), reason);
}

std::string null_assertion_text(std::string_view name, std::string_view reason) {
    return with_reason(std::string(name) + " was null", reason);
}

std::string spaces(int count) {
    // Guards the cast, so that a negative count never becomes a huge size_t.
    return count > 0 ? std::string(static_cast<size_t>(count), ' ') : std::string();
}

std::string Debug::get_spacing(std::string_view class_name) {
    // With log_width 16, "Emitter" (7 characters) gets 16 - 7 - 7 = 2 spaces; any name of 9 or
    // more characters gets none.
    return spaces(log_width - 7 - static_cast<int>(class_name.size()));
}

std::string Debug::format(std::string_view class_name, std::string_view context,
                          std::string_view message) {
    std::string line = get_spacing(class_name);
    line += "i / ";
    line += context;
    line += " / ";
    line += message;
    return line;
}

void Debug::log(std::string_view class_name, std::string_view context, std::string_view message,
                std::source_location where) {
    (void)registered;
    trace(format(class_name, context, message),
          TracePosition{where.file_name(), static_cast<int>(where.line()), std::string(class_name),
                        where.function_name()});
}

void Debug::trace(const std::string& message, const TracePosition& position) {
    TraceOutput output = trace_output();  // a copy: the output may replace itself
    output(message, position);
}

void Debug::set_trace(TraceOutput output) {
    // An empty output falls back to the printer, so trace never calls an empty std::function.
    trace_output() = output ? std::move(output) : print_trace;
}

Debug::TraceOutput Debug::get_trace() {
    using Printer = void (*)(const std::string&, const TracePosition&);
    const Printer* printer = trace_output().target<Printer>();
    // target yields a pointer only when a plain function pointer is stored, so the default printer
    // reads as empty here.
    if (printer && *printer == print_trace) return nullptr;
    return trace_output();
}

void Debug::reset_trace() {
    trace_output() = print_trace;
}

void Debug::assert_that(bool ok, std::string_view condition, std::string_view reason) {
    if (!ok) fail(condition, reason);
}

void Debug::fail(std::string_view condition, std::string_view reason) {
    throw DebugError::assertion(assertion_text(condition, reason));
}

void Debug::fail_null(std::string_view name, std::string_view reason) {
    throw DebugError::null_assertion(null_assertion_text(name, reason));
}

}  // namespace loom::api
