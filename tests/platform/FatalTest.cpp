/*
 * Checks that run_guarded, given a start function that throws, returns 1 and prints the error text
 * and then a line saying the message box could not be shown, followed by a reason.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/Fatal.h"
#include "tests/support/ScopedEnv.h"

namespace {

TEST(RunGuarded, AMessageBoxThatCannotOpenIsReportedBesideTheError) {
    // A display that is set but cannot be reached.
    cellarnix::test::ScopedEnv display("DISPLAY", ":65000");
    // Both variables are removed so that error_box_enabled, asserted next, reports the box as
    // wanted and a box is really attempted.
    cellarnix::test::ScopedEnv no_box("CELLARNIX_NO_ERROR_BOX", std::nullopt);
    cellarnix::test::ScopedEnv ci("CI", std::nullopt);
    ASSERT_TRUE(loom::error_box_enabled());
    testing::internal::CaptureStderr();
    int code = loom::run_guarded([]() -> int { throw std::runtime_error("broken start"); });
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(printed.rfind("broken start\nthe \"Error\" message box could not be shown: ", 0), 0u)
        << printed;
    // Output longer than the bare prefix and newline means some reason text follows the colon.
    EXPECT_GT(printed.size(),
              std::string("broken start\nthe \"Error\" message box could not be shown: \n").size())
        << "SDL's reason is missing: " << printed;
}

}  // namespace
