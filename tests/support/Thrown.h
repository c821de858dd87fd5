#pragma once

#include <gtest/gtest.h>

#include <string>

namespace cellarnix::test {

// The text form of the error of type E that `call` throws; a test failure,
// and "", when it throws nothing.
template <class E, class F>
std::string thrown_text(F&& call) {
    try {
        call();
    } catch (const E& e) {
        return e.text();
    }
    ADD_FAILURE() << "nothing thrown";
    return "";
}

}  // namespace cellarnix::test
