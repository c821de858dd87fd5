/*
 * These tests check the logging and error helpers. They cover Debug's padding and line format, and
 * how log lines reach an installed trace along with the caller's position. They also check that
 * the trace can be read back and reset, the texts that failed assertions throw as DebugError, and
 * Error's text form. Last, run_guarded is shown turning an escaping error into stderr text and
 * exit code 1.
 */
#include "platform/api/Debug.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Fatal.h"
#include "platform/types/Error.h"

namespace {

using loom::api::Debug;
using loom::api::DebugError;

TEST(Debug, SpacingFollowsTheClassNameLength) {
    // The padding brings name plus spaces to nine characters, so "Loom" (4) gets 5 and "Runtime"
    // (7) gets 2. Names of ten or more get none rather than a negative count.
    EXPECT_EQ(Debug::get_spacing("Loom"), "     ");
    EXPECT_EQ(Debug::get_spacing("Runtime"), "  ");
    EXPECT_EQ(Debug::get_spacing("AudioSourc"), "");
    EXPECT_EQ(Debug::get_spacing("AudioSource"), "");
    // The line is the padding, then "i", the tag and the message joined by " / ".
    EXPECT_EQ(Debug::format("Loom", "loom", "goodbye."), "     i / loom / goodbye.");
    EXPECT_EQ(Debug::format("Audio", "openal", "failed / didn't create device!"),
              "    i / openal / failed / didn't create device!");
}

TEST(Debug, LogLinesReachTheInstalledTraceWithTheirPosition) {
    std::vector<std::pair<std::string, loom::api::TracePosition>> seen;
    Debug::set_trace([&](const std::string& m, const loom::api::TracePosition& p) { seen.emplace_back(m, p); });
    Debug::log("IO", "io", "hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "       i / io / hello");
    EXPECT_EQ(seen[0].second.class_name, "IO");
    // The position is the caller's: file names this test's source and line is positive.
    EXPECT_NE(seen[0].second.file.find("DebugTest.cpp"), std::string::npos);
    EXPECT_GT(seen[0].second.line, 0);
}

// The installed output can be read back, so a later one can hand lines on to it; the default
// printer reads as none.
TEST(Debug, TheInstalledTraceCanBeReadBackAndTheDefaultReadsAsNone) {
    EXPECT_FALSE(Debug::get_trace());
    std::vector<std::string> seen;
    Debug::set_trace([&](const std::string& m, const loom::api::TracePosition&) { seen.push_back(m); });
    auto installed = Debug::get_trace();
    ASSERT_TRUE(installed);
    installed("x", {});
    EXPECT_EQ(seen, std::vector<std::string>{"x"});
    Debug::reset_trace();
    EXPECT_FALSE(Debug::get_trace());
}

TEST(Debug, AssertionTexts) {
    try {
        // A false condition throws. carried puts the message in parentheses after the condition
        // text, and text wraps that in the kind's name.
        Debug::assert_that(false, "destroyed == false", "loom / Audio / Instance being destroyed more than once");
        FAIL();
    } catch (const DebugError& e) {
        EXPECT_EQ(e.kind(), DebugError::Kind::assertion);
        EXPECT_EQ(e.carried(), "destroyed == false ( loom / Audio / Instance being destroyed more than once )");
        EXPECT_EQ(e.text(), "assertion(destroyed == false ( loom / Audio / Instance being destroyed more than once ))");
    }
    std::shared_ptr<int> missing;
    try {
        // A null pointer throws null_assertion carrying "<name> was null", and what() gives the
        // same wrapped form as text().
        Debug::assert_not_null(missing, "_id");
        FAIL();
    } catch (const DebugError& e) {
        EXPECT_EQ(e.kind(), DebugError::Kind::null_assertion);
        EXPECT_EQ(e.carried(), "_id was null");
        EXPECT_STREQ(e.what(), "null_assertion(_id was null)");
    }
    // A raw null pointer with an extra message throws as well.
    EXPECT_THROW(Debug::assert_not_null(static_cast<const char*>(nullptr), "_host", "loom App instance was null!"),
                 DebugError);
    EXPECT_NO_THROW(Debug::assert_that(true, "x"));
}

TEST(Error, TextFormNamesTheConstructor) {
    using loom::types::Error;
    // text is the constructor's name with its argument in parentheses; a Json argument shows as
    // compact dumped JSON and a double as 1.5.
    EXPECT_EQ(Error::init("abc").text(), "init(abc)");
    EXPECT_EQ(Error::error("x").text(), "error(x)");
    EXPECT_EQ(Error::parse(loom::types::Json{{"at", 3}}).text(), R"(parse({"at":3}))");
    EXPECT_EQ(Error::error(1.5).text(), "error(1.5)");
    EXPECT_EQ(Error::init("abc").kind(), Error::Kind::init);
}

TEST(Fatal, UncaughtErrorsPrintTheirTextAndExitNonZero) {
    testing::internal::CaptureStderr();
    // run_guarded catches the thrown Error, prints its text and a newline to stderr, and answers
    // 1; a body that returns normally gives back its own value.
    int code = loom::run_guarded([]() -> int { throw loom::types::Error::init("config / failed"); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, "init(config / failed)\n");
    EXPECT_FALSE(loom::error_box_enabled());  // the test runner turns the box off
    EXPECT_EQ(loom::run_guarded([] { return 0; }), 0);
}

}  // namespace
