/*
 * Checks the SDL IO module. data_load returns a promise whose file read runs only at
 * Promises::step, and _data_load is the direct load that returns null and fills an
 * IO::LoadFailure. Also covered are data_save, the file_* stream primitives, memory streams and
 * the program and preference folders. Small subclasses override the virtual file_size and
 * file_handle to report a false size or record open modes. Every test works in its own temporary
 * folder.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/api/Debug.h"
#include "platform/api/Promise.h"
#include "platform/api/Promises.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/modules/sdl/IO.h"
#include "platform/types/Error.h"
#include "tests/support/Bytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/Thrown.h"

namespace {

namespace fs = std::filesystem;
using loom::api::DebugError;
using loom::api::Promise;
using loom::api::Promises;
using loom::api::PromiseState;
using loom::api::buffers::ArrayBufferView;
using loom::api::buffers::Uint8Array;
using loom::modules::sdl::IO;

using cellarnix::test::bytes_of;

// Builds a Uint8Array from numbers, one byte per value.
std::shared_ptr<ArrayBufferView> view_of(const std::vector<double>& values) {
    return Uint8Array::fromArray(values);
}

// Every test works in a folder of its own, removed afterwards.
class SdlIO : public testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::string& content) const {
        // Opened in binary mode so the content is written byte for byte, and the folder path is
        // returned for the caller's use.
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // dir is a reference into folder, so folder must be declared before dir to be constructed
    // first.
    cellarnix::test::TemporaryFolder folder{"cellarnix-io-XXXXXX"};
    const fs::path& dir = folder.path();
    std::shared_ptr<IO> io = std::make_shared<IO>(nullptr);
};

TEST_F(SdlIO, DataLoadReadsTheWholeFileWhenItsExecutorRuns) {
    std::string file = write("data.bin", std::string("\x01\xff\x00\x7f", 4));
    auto loaded = io->data_load(file);
    fs::remove(file);  // the file is read only when the scheduler steps
    // The replacement holds 5 6, so the result proves the read happened at step and not at the
    // call.
    write("data.bin", std::string("\x05\x06", 2));
    EXPECT_EQ(loaded->state, PromiseState::pending);
    Promises::step();
    ASSERT_EQ(loaded->state, PromiseState::fulfilled);
    auto view = std::any_cast<std::shared_ptr<ArrayBufferView>>(loaded->result);
    EXPECT_EQ(bytes_of(*view), (std::vector<int>{5, 6}));
    EXPECT_EQ(view->byteOffset, 0);
    EXPECT_EQ(view->byteLength, 2);
    EXPECT_EQ(view->buffer->byteLength(), 2);

    // An empty file loads as a non-null view of length 0 rather than failing.
    auto empty = io->_data_load(write("empty.txt", ""), {.binary = 1});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length, 0);
}

TEST_F(SdlIO, DataLoadRejectsThroughThePromise) {
    struct Case {
        std::optional<std::string> path;
        std::string text;
    } cases[] = {
        {"", "error(data_load invalid file path: ``)"},
        {std::nullopt, "error(data_load invalid file path: `null`)"},
        {path("missing.txt"),
         "error(data_load file cannot be opened `" + path("missing.txt") + "`)"},
        // Only regular files are read; a FIFO is never opened, which would
        // wait for a writer.
        {path("config.json"),
         "error(data_load `" + path("config.json") + "` is a folder, not a regular file)"},
        {path("pipe.json"),
         "error(data_load `" + path("pipe.json") + "` is a FIFO, not a regular file)"},
    };
    // A folder and a FIFO get file-like names, so rejection depends on the file type rather than
    // the name.
    std::filesystem::create_directory(path("config.json"));
    ASSERT_EQ(mkfifo(path("pipe.json").c_str(), 0600), 0);
    for (const auto& c : cases) {
        auto p = io->data_load(c.path);
        // Even an empty or null path stays pending until the scheduler steps.
        EXPECT_EQ(p->state, PromiseState::pending) << c.text;
        Promises::step();
        ASSERT_EQ(p->state, PromiseState::rejected) << c.text;
        auto error = std::any_cast<loom::types::Error>(p->result);
        EXPECT_EQ(error.kind(), loom::types::Error::Kind::error);
        EXPECT_EQ(error.text(), c.text);
    }
}

// A stream that claims more bytes than the file holds.
class LongSizeIO : public IO {
public:
    using IO::IO;
    // Reporting 10 extra bytes makes the read return fewer bytes than the load asked for.
    int32_t file_size(FileHandle file) override { return IO::file_size(file) + 10; }
};

TEST_F(SdlIO, AShortReadFailsInsteadOfLeavingZeros) {
    auto io = std::make_shared<LongSizeIO>(nullptr);
    std::string file = write("short.txt", "abc");
    IO::LoadFailure failure;
    // open_failed is false because the file did open; only the read came up short.
    EXPECT_EQ(io->_data_load(file, {}, &failure), nullptr);
    EXPECT_EQ(failure.message, "data_load file read failed `" + file + "`");
    EXPECT_EQ(failure.reason, "file read failed");
    EXPECT_FALSE(failure.open_failed);

    auto p = io->data_load(file);
    Promises::step();
    // The promise is rejected with the same message that LoadFailure carried.
    EXPECT_EQ(p->toString(), "Promise { state:rejected, result:error(" + failure.message + ") }");
}

TEST_F(SdlIO, FilesOf2GiBOrMoreFailInsteadOfLoadingTruncated) {
    // Sparse files: no disk space is used. 4 GiB + 3 would read as 3 bytes
    // if positions were cut to 32 bits.
    for (int64_t size : {int64_t{1} << 31, (int64_t{1} << 32) + 3}) {
        // 2^31 is 2147483648, one past the largest int32 size. For both sizes file_size is
        // negative and the position stays at 0.
        std::string file = path("big.bin");
        int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);

        auto handle = io->file_handle(file);
        ASSERT_NE(handle, nullptr);
        EXPECT_LT(io->file_size(handle), 0) << size;
        EXPECT_EQ(io->file_tell(handle), 0);
        EXPECT_EQ(io->file_close(handle), 0);

        IO::LoadFailure failure;
        EXPECT_EQ(io->_data_load(file, {}, &failure), nullptr);
        EXPECT_EQ(failure.message, "data_load file too large or not seekable `" + file + "`");
    }
    // The largest size that fits still measures.
    std::string file = path("edge.bin");
    int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    // 2^31 - 1 = 2147483647, the largest int32, is still measured exactly.
    ASSERT_EQ(::ftruncate(fd, (int64_t{1} << 31) - 1), 0);
    ::close(fd);
    auto handle = io->file_handle(file);
    EXPECT_EQ(io->file_size(handle), 2147483647);
    io->file_close(handle);
}

TEST_F(SdlIO, FileSizeLeavesThePositionWhereItWas) {
    auto handle = io->file_handle(write("ten.txt", "0123456789"));
    // Whence 0 counts from the start, 1 from the current position and 2 from the end. So -3 from
    // the end of 10 bytes is 7, +1 from 7 is 8, and -20 from the start fails with a negative
    // result.
    EXPECT_EQ(io->file_seek(handle, 4, 0), 4);
    EXPECT_EQ(io->file_size(handle), 10);
    EXPECT_EQ(io->file_tell(handle), 4);
    EXPECT_EQ(io->file_seek(handle, -3, 2), 7);
    EXPECT_EQ(io->file_seek(handle, 1, 1), 8);
    EXPECT_LT(io->file_seek(handle, -20, 0), 0);
    EXPECT_EQ(io->file_close(handle), 0);
}

TEST_F(SdlIO, DataSaveReportsWhetherEverythingWasWritten) {
    std::string file = path("out.bin");
    // 104 and 105 are the bytes of "hi", and the zero and 255 bytes are written unchanged.
    EXPECT_TRUE(io->data_save(file, *view_of({104, 105, 0, 255}), {.binary = true}));
    EXPECT_EQ(read(file), std::string("hi\x00\xff", 4));

    // Nothing to write is reported as no block written; the file is emptied.
    EXPECT_FALSE(io->data_save(file, *Uint8Array::create(0)));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::file_size(file), 0u);

    // A path inside a folder that does not exist cannot be opened, so nothing is written.
    EXPECT_FALSE(io->data_save(path("no/such/folder.txt"), *view_of({1})));
    // The write is only buffered; the failure shows when the stream closes.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(io->data_save("/dev/full", *view_of({1, 2, 3})));
    }
}

// Records the modes that files are opened with.
class ModeIO : public IO {
public:
    using IO::IO;
    FileHandle file_handle(const std::string& path,
                           const std::optional<std::string>& mode) override {
        // An absent mode is recorded as "none" before the call goes on to the base class.
        modes.push_back(mode.value_or("none"));
        return IO::file_handle(path, mode);
    }
    std::vector<std::string> modes;
};

TEST_F(SdlIO, ByteModeFollowsTheBinaryOption) {
    auto io = std::make_shared<ModeIO>(nullptr);
    std::string file = write("m.txt", "x");
    auto one = view_of({1});
    io->_data_load(file);
    io->_data_load(file, {.binary = 1});
    io->_data_load(file, {.binary = 0.5});  // 0 as an integer
    io->data_save(file, *one);
    io->data_save(file, *one, {.binary = true});
    io->data_save(file, *one, {.binary = false});
    // Loads open with "r" or "rb" and saves with "w" or "wb"; binary 1 and true select the b form.
    EXPECT_EQ(io->modes, (std::vector<std::string>{"r", "rb", "r", "w", "wb", "w"}));

    // Without a mode a file opens for reading in byte mode.
    auto handle = io->IO::file_handle(file);
    ASSERT_NE(handle, nullptr);
    // The handle is open for reading only, so writing one block writes none.
    EXPECT_EQ(io->file_write(handle, *one, 1, 1), 0);
    io->file_close(handle);
}

TEST_F(SdlIO, StreamPrimitivesRefuseANullHandle) {
    auto view = Uint8Array::create(1);
    // Each stream primitive, given a null handle, throws a DebugError with the same text.
    std::function<void()> calls[] = {
        [&] { io->file_read(nullptr, *view, 1, 1); },
        [&] { io->file_write(nullptr, *view, 1, 1); },
        [&] { io->file_seek(nullptr, 0, 0); },
        [&] { io->file_tell(nullptr); },
        [&] { io->file_close(nullptr); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(cellarnix::test::thrown_text<DebugError>(call), "null_assertion(file was null)");
    }
}

TEST_F(SdlIO, TransfersNeverReachPastTheView) {
    std::string file = write("src.txt", "abcdefgh");
    auto buffer = Uint8Array::create(6);
    // A window of 3 bytes from byte 2 of a 6-byte buffer.
    auto window = buffer->subarray(2, 5);
    auto handle = io->file_handle(file);

    // One block of 4 bytes exceeds the 3-byte window, so nothing is read and the position does not
    // move.
    EXPECT_EQ(io->file_read(handle, *window, 4, 1), 0);  // one block does not fit
    EXPECT_EQ(io->file_tell(handle), 0);
    // With 1-byte blocks only 3 of the 100 fit, and they land at buffer offsets 2 to 4.
    EXPECT_EQ(io->file_read(handle, *window, 1, 100), 3);  // three blocks do
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{0, 0, 'a', 'b', 'c', 0}));
    // A negative block size or count transfers nothing.
    EXPECT_EQ(io->file_read(handle, *window, -1, 1), 0);
    EXPECT_EQ(io->file_read(handle, *window, 1, -1), 0);
    ArrayBufferView no_buffer(window->type);
    no_buffer.byteLength = no_buffer.length = 8;
    // A view whose length claims 8 bytes but has no buffer reads nothing.
    EXPECT_EQ(io->file_read(handle, no_buffer, 1, 8), 0);
    io->file_close(handle);

    std::string out = path("dst.txt");
    handle = io->file_handle(out, "wb");
    // The 3-byte window holds one 2-byte block, so one block is written and the file gets "ab".
    EXPECT_EQ(io->file_write(handle, *window, 2, 5), 1);
    EXPECT_EQ(io->file_close(handle), 0);
    EXPECT_EQ(read(out), "ab");
}

TEST_F(SdlIO, MemoryStreamsWorkOnTheViewsOwnBytes) {
    auto buffer = view_of({10, 11, 12, 13, 14});
    auto window = buffer->subarray(1, 4);
    // A size past the view is cut to the view.
    auto handle = io->file_handle_from_mem(*window, 100);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(io->file_size(handle), 3);
    auto into = Uint8Array::create(3);
    EXPECT_EQ(io->file_read(handle, *into, 3, 1), 1);
    EXPECT_EQ(bytes_of(*into), (std::vector<int>{11, 12, 13}));

    EXPECT_EQ(io->file_seek(handle, 0, 0), 0);
    // Offset 0 of the stream is byte 1 of the underlying buffer, so 11 becomes 99 there.
    EXPECT_EQ(io->file_write(handle, *view_of({99}), 1, 1), 1);
    EXPECT_EQ(bytes_of(*buffer), (std::vector<int>{10, 99, 12, 13, 14}));
    EXPECT_EQ(io->file_close(handle), 0);

    // A size of 0 gives no stream.
    EXPECT_EQ(io->file_handle_from_mem(*window, 0), nullptr);
}

TEST_F(SdlIO, AppPathIsTheProgramsFolder) {
    // /proc/self/exe links to the running program; app_path gives its folder with a trailing
    // slash.
    std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(io->app_path(), exe);
}

TEST_F(SdlIO, PreferenceFoldersFollowTheIdentifier) {
    cellarnix::test::TemporaryHome home;
    struct Case {
        std::string ident;
        std::string folder;
    } cases[] = {
        {"com.cellarnix.sandbox", "com.cellarnix/sandbox/"},
        {"a.b.c", "a.b/c/"},
        {"solo", "solo/"},
    };
    for (const auto& c : cases) {
        // The part after the last dot becomes a subfolder: "a.b.c" gives "a.b/c/", and an
        // identifier without a dot gives a single folder.
        auto prefs = IO::prefs_path_for(c.ident);
        ASSERT_TRUE(prefs) << c.ident;
        EXPECT_EQ(*prefs, home.path().string() + "/" + c.folder);
        EXPECT_TRUE(fs::is_directory(*prefs));
    }
    // The instance's preference folder matches the one the identifier com.cellarnix.sandbox gives.
    EXPECT_EQ(io->app_path_prefs(), home.path().string() + "/com.cellarnix/sandbox/");
}

}  // namespace
