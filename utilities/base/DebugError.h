#pragma once

#include <string_view>

#include "platform/AssertionError.h"

namespace kiln {

// The assertion error of the engine layers; nothing in the system catches it.
// Texts come from loom::api::assertion_text and null_assertion_text.
class DebugError : public loom::AssertionError<DebugError> {
    friend class loom::AssertionError<DebugError>;
    using AssertionError::AssertionError;

public:
    // The engine's checks, with the texts of loom::api::Debug's: "<condition>[ ( <reason> )]"
    // and "<name> was null[ ( <reason> )]".
    static void assert_that(bool ok, std::string_view condition, std::string_view reason = {}) {
        if (!ok) fail(condition, reason);
    }
    template <class P>
    static void assert_not_null(const P& value, std::string_view name,
                                std::string_view reason = {}) {
        if (!value) fail_null(name, reason);
    }
    [[noreturn]] static void fail(std::string_view condition, std::string_view reason = {});
    [[noreturn]] static void fail_null(std::string_view name, std::string_view reason = {});
};

}  // namespace kiln
