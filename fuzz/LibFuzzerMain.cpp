// One libFuzzer executable per entry point; CMake names the entry in CELLARNIX_FUZZ_ENTRY.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/targets/Targets.h"
#include "platform/ProcessState.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An uncaught-error message box would block an unattended run.
    setenv("CELLARNIX_NO_ERROR_BOX", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input starts from a clean process state, as every test does.
    loom::ProcessState::reset();
    return cellarnix::fuzz::CELLARNIX_FUZZ_ENTRY(data, size);
}
