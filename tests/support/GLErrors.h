#pragma once

#include <string>
#include <vector>

namespace cellarnix::test {

// Every GL error fails the test at the call that raised it (installed before each test).
void fail_on_gl_errors();

// For the few steps whose GL error is the behaviour under test: while it lives, GL errors are
// collected instead of failing the test; at its end exactly the expected one must have come.
class ExpectGLError {
public:
    explicit ExpectGLError(std::string message);
    ~ExpectGLError();
    ExpectGLError(const ExpectGLError&) = delete;
    ExpectGLError& operator=(const ExpectGLError&) = delete;

private:
    std::string expected_;
};

}  // namespace cellarnix::test
