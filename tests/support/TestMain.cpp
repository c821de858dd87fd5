#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>

#include "platform/ProcessState.h"
#include "tests/support/GLErrors.h"

namespace {
// Every test starts from a clean process state.
class ResetProcessState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        loom::ProcessState::reset();
        cellarnix::test::fail_on_gl_errors();
    }
};

// SDL loads the message-bus library and the GL driver while it runs and unloads them when it
// quits; what they leaked is then in no module, so the leak checker could neither name nor
// suppress it. Loaded here for the whole process, they stay mapped until the checker has run.
void keep_system_libraries_loaded() {
    dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_NODELETE);
    for (const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                               "/usr/lib64/dri/swrast_dri.so", "/usr/lib/dri/swrast_dri.so"}) {
        if (dlopen(driver, RTLD_NOW | RTLD_NODELETE)) break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    keep_system_libraries_loaded();
    // An uncaught-error message box would block an unattended run.
    setenv("CELLARNIX_NO_ERROR_BOX", "1", 1);
    // Sound goes to OpenAL's silent back end, never to the machine's sound server, unless the
    // caller chose another back end.
    setenv("ALSOFT_DRIVERS", "null", 0);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetProcessState);
    return RUN_ALL_TESTS();
}
