/*
 * Tests the native runtime against a core that is never run. A fixture collects trace output into
 * a list, builds a core over a recording host, and gives the core an IO system whose module is a
 * FolderIO on a program folder the test picks. The tests check the names of the system, the switch
 * of working folder to a non-empty program folder, window calls that only log and give fallback
 * answers, and timestamps counted from a settable start stamp.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Loom.h"
#include "platform/api/Debug.h"
#include "platform/core/native/Runtime.h"
#include "platform/systems/io/IO.h"
#include "tests/platform/LoomHarness.h"

namespace {

using cellarnix::test::Calls;
using cellarnix::test::FolderIO;
using loom::core::native::Runtime;

// A core that is not run: only its IO system exists, on a file module whose
// program folder the test chooses.
class BaseRuntime : public testing::Test {
protected:
    // Every trace line is captured into lines for the logging test; the destructor puts the
    // default trace back so that later output is not sent to a destroyed fixture.
    BaseRuntime() {
        loom::api::Debug::set_trace(
            [this](const std::string& line, const loom::api::TracePosition&) {
                lines.push_back(line);
            });
    }
    ~BaseRuntime() override { loom::api::Debug::reset_trace(); }

    std::shared_ptr<Runtime> make(const std::string& program_folder) {
        // The factory is installed before the IO system is built, and each module it makes is a
        // FolderIO over program_folder that records into routed.
        loom::systems::io::IO::set_module_factory([this, program_folder](loom::Loom* app) {
            return std::make_shared<FolderIO>(app, program_folder, routed);
        });
        core->io = std::make_shared<loom::systems::io::IO>(core.get());
        return std::make_shared<Runtime>(core.get());
    }

    // Declaration order matters: started_in is made first, host holds routed by reference so
    // routed must already exist, and core is created from host's address.
    cellarnix::test::WorkingFolder started_in;
    Calls routed;
    Calls lines;
    cellarnix::test::RecordingHost host{routed};
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
};

TEST_F(BaseRuntime, NamesTheSystemAndMakesTheProgramFolderTheWorkingFolder) {
    cellarnix::test::WorkingFolder program;
    // The working folder is set to a known place first, so that the move to the program folder can
    // be observed.
    std::filesystem::current_path(started_in.path());
    auto runtime = make(program.folder());
    EXPECT_EQ(runtime->name, "native");
    EXPECT_EQ(runtime->app, core.get());
    EXPECT_EQ(core->os, "linux");
    EXPECT_EQ(core->platform, "linux");
    EXPECT_EQ(std::filesystem::current_path(), program.path());
}

TEST_F(BaseRuntime, AnEmptyProgramFolderLeavesTheWorkingFolder) {
    make("");
    EXPECT_EQ(std::filesystem::current_path(), started_in.path());
}

TEST_F(BaseRuntime, WindowOperationsOnlyLogAndAnswerSoftly) {
    auto runtime = make("");
    runtime->ready();
    runtime->shutdown();
    runtime->shutdown(true);
    EXPECT_FALSE(runtime->window_grab(true));
    EXPECT_FALSE(runtime->window_fullscreen(true, true));
    EXPECT_EQ(runtime->window_device_pixel_ratio(), 1.0);
    EXPECT_EQ(runtime->window_width(), 0);
    EXPECT_EQ(runtime->window_height(), 0);
    // Each call logs exactly one info line, in call order, and shutdown adds its immediate flag to
    // its line.
    EXPECT_EQ(lines, (Calls{
                         "  i / runtime / runtime / native / ready",
                         "  i / runtime / runtime / native / shutdown / immediate=false",
                         "  i / runtime / runtime / native / shutdown / immediate=true",
                         "  i / runtime / runtime / native / window_grab",
                         "  i / runtime / runtime / native / window_fullscreen",
                         "  i / runtime / runtime / native / window_device_pixel_ratio",
                         "  i / runtime / runtime / native / window_width",
                         "  i / runtime / runtime / native / window_height",
                     }));
}

TEST_F(BaseRuntime, TimestampsCountFromTheStartStamp) {
    cellarnix::test::ManualClock clock;
    // With the clock at 3 and the start stamp not yet set the timestamp is 3; with the start at 1
    // it is 3 - 1 = 2.
    clock.set(3);
    EXPECT_EQ(Runtime::timestamp(), 3);
    Runtime::timestamp_start = 1;
    EXPECT_EQ(Runtime::timestamp(), 2);
}

}  // namespace
