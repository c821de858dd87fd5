#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ProcessState.h"

namespace {
// Every test starts from a clean process state.
class ResetProcessState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { loom::ProcessState::reset(); }
};
}  // namespace

int main(int argc, char** argv) {
    // An uncaught-error message box would block an unattended run.
    setenv("CELLARNIX_NO_ERROR_BOX", "1", 1);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetProcessState);
    return RUN_ALL_TESTS();
}
