/*
 * Tests the base IO module built with a null argument, whose folder queries answer the working
 * folder and whose file primitives only trace and return fixed failure values. SetUp routes every
 * trace message into lines and checks that each comes from class IO, so each test can compare the
 * exact sequence of messages. The tests show that file_size and _data_load trace through other
 * primitives, and that data_load's promise is rejected only after Promises::step runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/core/native/io/IO.h"

namespace {

using loom::api::Debug;
using loom::core::native::io::IO;

// The base module: folder answers, and primitives that only log.
class NativeIO : public testing::Test {
protected:
    void SetUp() override {
        // Messages are kept in call order and compared as a whole vector, so one extra or missing
        // trace call fails the test.
        Debug::set_trace([this](const std::string& m, const loom::api::TracePosition& p) {
            lines.push_back(m);
            EXPECT_EQ(p.class_name, "IO");
        });
    }

    std::vector<std::string> lines;
    std::shared_ptr<IO> io = std::make_shared<IO>(nullptr);
};

// Builds the exact text a logging primitive traces, including its leading spaces; for example,
// stub_line("file_tell") gives "       i / io / file_tell in code module does nothing.".
std::string stub_line(const std::string& op) {
    return "       i / io / " + op + " in code module does nothing.";
}

TEST_F(NativeIO, FoldersAreTheWorkingFolder) {
    EXPECT_EQ(io->app_path(), "./");
    EXPECT_EQ(io->app_path_prefs(), "./");
    io->url_open("https://example.org");
    EXPECT_EQ(lines,
              std::vector<std::string>{"       i / io / native url_open / https://example.org"});
}

TEST_F(NativeIO, StreamPrimitivesLogAndReturnFixedValues) {
    auto view = loom::api::buffers::Uint8Array::create(4);
    EXPECT_EQ(io->file_handle("a.txt"), nullptr);
    EXPECT_EQ(io->file_handle_from_mem(*view, 4), nullptr);
    EXPECT_EQ(io->file_read(nullptr, *view, 4, 1), -1);
    EXPECT_EQ(io->file_write(nullptr, *view, 4, 1), -1);
    EXPECT_EQ(io->file_seek(nullptr, 0, 0), -1);
    EXPECT_EQ(io->file_tell(nullptr), -1);
    EXPECT_EQ(io->file_close(nullptr), -1);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         stub_line("file_handle"), stub_line("file_handle_from_mem"),
                         stub_line("file_read"), stub_line("file_write"), stub_line("file_seek"),
                         stub_line("file_tell"), stub_line("file_close")}));

    lines.clear();
    // file_size traces nothing of its own: the expected lines show it calls file_tell, then
    // file_seek, and then that pair again.
    EXPECT_EQ(io->file_size(nullptr), -1);
    EXPECT_EQ(lines, (std::vector<std::string>{stub_line("file_tell"), stub_line("file_seek"),
                                               stub_line("file_tell"), stub_line("file_seek")}));
}

TEST_F(NativeIO, OpensNoFile) {
    // _data_load asks file_handle once, which traces and gives null, so the load itself gives
    // null.
    EXPECT_EQ(io->_data_load("config.json"), nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{stub_line("file_handle")});

    auto view = loom::api::buffers::Uint8Array::create(1);
    EXPECT_FALSE(io->data_save("out.txt", *view));

    // data_load answers with a promise whose rejection shows only after Promises::step has run, so
    // toString is read after that step.
    auto loaded = io->data_load("config.json");
    loom::api::Promises::step();
    EXPECT_EQ(
        loaded->toString(),
        "Promise { state:rejected, result:error(data_load file cannot be opened `config.json`) }");
}

}  // namespace
