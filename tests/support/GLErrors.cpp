/*
 * Sends GL call errors either straight to a test failure or, while an ExpectGLError lives, into
 * one shared list that its destructor compares with the one expected message.
 */
#include "tests/support/GLErrors.h"

#include <gtest/gtest.h>

#include "render/opengl/GLCalls.h"

namespace cellarnix::test {

namespace {
std::vector<std::string>& collected() {
    static std::vector<std::string> messages;
    return messages;
}
}  // namespace

void fail_on_gl_errors() {
    opengl::GLCalls::set_error_reporter([](const std::string& message) { ADD_FAILURE() << message; });
}

ExpectGLError::ExpectGLError(std::string message) : expected_(std::move(message)) {
    collected().clear();
    opengl::GLCalls::set_error_reporter(
        [](const std::string& message) { collected().push_back(message); });
}

ExpectGLError::~ExpectGLError() {
    fail_on_gl_errors();
    // Unchecked calls report nothing, so no comparison is made.
    if (!opengl::GLCalls::checked()) return;
    EXPECT_EQ(collected(), std::vector<std::string>{expected_});
    collected().clear();
}

}  // namespace cellarnix::test
