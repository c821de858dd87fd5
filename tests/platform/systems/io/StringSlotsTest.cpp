#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "platform/App.h"
#include "platform/Loom.h"
#include "platform/TextError.h"
#include "platform/api/Debug.h"
#include "platform/buffers/ArrayBufferView.h"
#include "platform/modules/sdl/IO.h"
#include "platform/systems/io/IO.h"
#include "platform/text/Base64.h"
#include "tests/support/Files.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/Thrown.h"
#include "tests/support/WorkingFolder.h"

namespace {

namespace fs = std::filesystem;
using cellarnix::test::file_text;
using cellarnix::test::thrown_text;
using loom::TextError;
using loom::api::DebugError;
using loom::systems::io::IO;
using loom::text::base64_encode;
using SlotUnreadable = IO::Module::SlotUnreadable;

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// The text with the random part of a save's temporary file names as "??????".
std::string without_random(const std::string& text) {
    static const std::regex random_part(R"(\.[A-Za-z0-9]{6}\.tmp)");
    return std::regex_replace(text, random_part, ".??????.tmp");
}

// Every file under `dir`, relative to it, temporary file names without their random part.
std::vector<std::string> files_under(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_directory()) {
            found.push_back(without_random(fs::relative(entry.path(), dir).string()));
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A home folder of the test's own, so the preference folder is
// <home>/com.cellarnix/sandbox/; the core's IO system holds the slots.
class StringSlots : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefs);
        core->io = std::make_shared<IO>(core.get());
    }

    // A fresh IO system: what a later run of the program sees.
    std::shared_ptr<IO> next_run() {
        core->io = std::make_shared<IO>(core.get());
        return core->io;
    }
    IO& io() { return *core->io; }
    std::string slot_file(const std::string& name) const { return file_text(prefs / name); }

    cellarnix::test::TemporaryHome temporary_home;
    const fs::path& home = temporary_home.path();
    const fs::path prefs = home / "com.cellarnix" / "sandbox";
    loom::App host;
    std::shared_ptr<loom::Loom> core = loom::Loom::create(&host);
};

TEST_F(StringSlots, SlotFilesHoldBase64OfTheValueTextAndNothingElse) {
    using Save = std::pair<std::string, std::optional<std::string>>;
    struct Case {
        std::optional<int32_t> slot;
        std::vector<Save> saves;
        std::string file;
        std::string inner;
    } cases[] = {
        {std::nullopt, {{"abc", "hello"}}, "slot.0", "by4:YWJjy10:aGVsbG8%3Dh"},
        // The second "x" refers to string number 1.
        {12, {{"a", "x"}, {"b", "x"}}, "slot.12", "by8:YQ%3D%3Dy8:eA%3D%3Dy8:Yg%3D%3DR1h"},
        // Removing the last key still rewrites the file.
        {-1, {{"k", "v"}, {"k", std::nullopt}}, "slot.-1", "bh"},
        {7, {{"gone", std::nullopt}}, "slot.7", "bh"},
    };
    for (const auto& c : cases) {
        for (const auto& [key, value] : c.saves) EXPECT_TRUE(io().string_save(key, value, c.slot));
        EXPECT_EQ(io().string_save_path(c.slot), (prefs / c.file).string());
        EXPECT_EQ(slot_file(c.file), base64_encode(c.inner)) << c.file;
    }
    EXPECT_EQ(slot_file("slot.0"), "Ynk0OllXSmp5MTA6YUdWc2JHOCUzRGg=");
    EXPECT_EQ(files_under(home),
              (std::vector<std::string>{
                  "com.cellarnix/sandbox/slot.-1", "com.cellarnix/sandbox/slot.0",
                  "com.cellarnix/sandbox/slot.12", "com.cellarnix/sandbox/slot.7"}));
}

TEST_F(StringSlots, ValuesComeBackUnchangedInALaterRun) {
    std::string every_byte;
    for (int k = 0; k < 256 * 1024; ++k) every_byte += static_cast<char>(k * 7 % 256);
    std::vector<std::pair<std::string, std::string>> entries = {
        {"empty", ""},
        {"", "an empty key"},
        {"unicode \xe2\x9c\x93", "h\xc3\xa9llo \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xae"},
        {"signs +/=%", "a b+c/d=e%f\n\t"},
        {"large", every_byte},
        {"same", "x"},
        {"again", "x"},
    };
    for (const auto& [key, value] : entries) EXPECT_TRUE(io().string_save(key, value, 3));
    for (const auto& [key, value] : entries) EXPECT_EQ(io().string_load(key, 3), value) << key;

    next_run();
    for (const auto& [key, value] : entries) EXPECT_EQ(io().string_load(key, 3), value) << key;
    EXPECT_EQ(io().string_load("absent", 3), std::nullopt);
    EXPECT_EQ(io().string_slots_sync(3)->size(), entries.size());
}

TEST_F(StringSlots, ALoadWithoutAFileCreatesNothingAndCachesAnEmptySlot) {
    EXPECT_FALSE(io().string_slots.has_value());
    EXPECT_EQ(io().string_load("k"), std::nullopt);
    EXPECT_FALSE(fs::exists(prefs / "slot.0"));
    ASSERT_TRUE(io().string_slots.has_value());
    ASSERT_EQ(io().string_slots->count(0), 1u);
    auto map = io().string_slots->at(0);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->empty());

    // The cached map serves later uses; a file written meanwhile is not read.
    write_file(prefs / "slot.0", base64_encode("by4:YWJjy10:aGVsbG8%3Dh"));
    EXPECT_EQ(io().string_slots_sync(std::nullopt), map);
    EXPECT_EQ(io().string_load("abc", 0), std::nullopt);
    EXPECT_EQ(next_run()->string_load("abc", 0), "hello");
}

TEST_F(StringSlots, DestroyForgetsTheSlotAndDeletesItsFile) {
    io().string_slots_sync(4);
    EXPECT_FALSE(io().string_destroy(4));  // no file
    EXPECT_EQ(io().string_slots->count(4), 0u);

    EXPECT_TRUE(io().string_save("k", "v", 4));
    EXPECT_TRUE(io().string_destroy(4));
    EXPECT_FALSE(fs::exists(prefs / "slot.4"));
    EXPECT_EQ(io().string_load("k", 4), std::nullopt);
    EXPECT_TRUE(io().string_save("other", "w", 4));
    EXPECT_EQ(next_run()->string_load("k", 4), std::nullopt);
    EXPECT_EQ(io().string_load("other", 4), "w");

    // Without any slot used yet, the cache comes into being empty.
    EXPECT_FALSE(next_run()->string_destroy(std::nullopt));
    EXPECT_TRUE(io().string_slots.has_value());
}

// The platform log's lines for the object's life.
class LogLines {
public:
    LogLines() {
        loom::api::Debug::set_trace(
            [this](const std::string& line, const loom::api::TracePosition&) {
                lines.push_back(line);
            });
    }
    ~LogLines() { loom::api::Debug::reset_trace(); }
    std::vector<std::string> lines;
};

TEST_F(StringSlots, ADamagedSlotFileFailsLoadsNamingItAndASaveMovesItAside) {
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        // A line break at the end: the padding before it is no longer at the end.
        {base64_encode("by1:ay3:bcdh") + "\n", "Invalid Base64 char \\x0A at position 16"},
        {"Ymg=\n", "Invalid Base64 char = at position 3"},
        {"Ym=g", "Invalid Base64 char = at position 2"},
        {"\x89PNG", "Invalid Base64 char \\x89 at position 0"},
        {"", "Invalid char  at position 0"},
        {base64_encode("bxh"), "Invalid char x at position 1"},
        {base64_encode("by1:a"), "Invalid char  at position 5"},
        {base64_encode("by9:abh"), "Invalid string length"},
        {base64_encode("by1:aR1h"), "Invalid string reference"},
    };
    const std::string slot = (prefs / "slot.0").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        fs::remove(prefs / "slot.0.damaged");
        next_run();
        write_file(prefs / "slot.0", c.file);
        const std::string error = "string slot `" + slot + "` is damaged: " + c.error;
        auto expect_error = [&](const std::function<void()>& use) {
            EXPECT_EQ(thrown_text<TextError>(use), error);
            EXPECT_EQ(io().string_slots->count(0), 0u);
        };
        expect_error([&] { io().string_load("k"); });
        expect_error([&] { io().string_slots_sync(0); });
        EXPECT_EQ(slot_file("slot.0"), c.file);

        // A save keeps the damaged file beside the slot and writes the slot afresh.
        LogLines log;
        EXPECT_TRUE(io().string_save("k", "v"));
        EXPECT_EQ(slot_file("slot.0.damaged"), c.file);
        EXPECT_EQ(log.lines, std::vector<std::string>{"       i / io / " + error +
                                                      "; moved aside to `" + slot + ".damaged`"});
        EXPECT_EQ(files_under(prefs), (std::vector<std::string>{"slot.0", "slot.0.damaged"}));
        EXPECT_EQ(next_run()->string_load("k"), "v");
    }
}

TEST_F(StringSlots, AnEntryThatIsNoRegularFileIsADamagedSlot) {
    const std::string slot = (prefs / "slot.0").string();
    struct Case {
        std::function<void()> make;
        std::string what;
    } cases[] = {
        {[&] { fs::create_directories(prefs / "slot.0" / "inside"); }, "a folder"},
        {[&] { ASSERT_EQ(mkfifo(slot.c_str(), 0600), 0); }, "a FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(prefs / "slot.0.damaged");
        next_run();
        c.make();
        // Never opened: a FIFO would block the load until a writer came.
        EXPECT_EQ(thrown_text<TextError>([&] { io().string_load("k"); }),
                  "string slot `" + slot + "` is damaged: is " + c.what + ", not a regular file");
        EXPECT_TRUE(io().string_save("k", "v"));
        EXPECT_FALSE(fs::is_regular_file(prefs / "slot.0.damaged"));
        EXPECT_TRUE(fs::exists(prefs / "slot.0.damaged"));
        EXPECT_EQ(next_run()->string_load("k"), "v");
        fs::remove(prefs / "slot.0");
    }
}

TEST_F(StringSlots, WithoutAPreferenceFolderTheSlotLivesInTheWorkingFolder) {
    // A data home that is a file: SDL cannot make the preference folder in it.
    write_file(home / "data", "");
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    cellarnix::test::WorkingFolder working;
    LogLines log;
    next_run();
    EXPECT_EQ(io().string_save_path(3), "slot.3");
    EXPECT_TRUE(io().string_save("k", "v", 3));
    EXPECT_TRUE(io().string_save("k2", "w", 3));
    EXPECT_EQ(file_text(working.path() / "slot.3"),
              base64_encode("by8:aw%3D%3Dy8:dg%3D%3Dy6:azI%3Dy8:dw%3D%3Dh"));
    // Once per slot: where it went, and why.
    ASSERT_EQ(log.lines.size(), 1u);
    const std::string& line = log.lines[0];
    const std::string where = "; slot 3 is saved to `slot.3` in the working folder `" +
                              fs::current_path().string() + "`";
    EXPECT_EQ(line.rfind("       i / io / string_save / no preference folder (", 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - std::min(line.size(), where.size())), where) << line;
    EXPECT_NE(line.find((home / "data").string()), std::string::npos) << line;  // SDL's reason

    EXPECT_EQ(next_run()->string_load("k", 3), "v");
    EXPECT_EQ(io().string_load("k2", 3), "w");
    EXPECT_EQ(files_under(working.path()), std::vector<std::string>{"slot.3"});
    EXPECT_TRUE(io().string_destroy(3));
    EXPECT_EQ(files_under(working.path()), std::vector<std::string>{});
    EXPECT_EQ(next_run()->string_load("k", 3), std::nullopt);
    EXPECT_EQ(files_under(home), std::vector<std::string>{"data"});
}

TEST_F(StringSlots, AFileHoldingNoMapReadsAsAnEmptySlot) {
    write_file(prefs / "slot.0", base64_encode("y3:abc"));
    EXPECT_EQ(io().string_slots_sync(0), nullptr);
    EXPECT_EQ(io().string_load("abc"), std::nullopt);
    ASSERT_EQ(io().string_slots->count(0), 1u);
    EXPECT_EQ(io().string_slots->at(0), nullptr);

    EXPECT_TRUE(io().string_save("k", "v"));
    EXPECT_EQ(slot_file("slot.0"), base64_encode("by8:aw%3D%3Dy8:dg%3D%3Dh"));
    EXPECT_EQ(next_run()->string_load("k"), "v");
}

TEST_F(StringSlots, ANoneKeyOrTextIsANullAssertionBeforeAnythingIsWritten) {
    auto module = io().module;
    std::function<void()> uses[] = {
        [&] { io().string_save(std::nullopt, "v"); },
        [&] { io().string_load(std::nullopt); },
        [&] { module->string_slot_encode(std::nullopt); },
        [&] { module->string_slot_decode(std::nullopt); },
    };
    for (const auto& use : uses) {
        EXPECT_EQ(thrown_text<DebugError>(use), "null_assertion(_string was null)");
    }
    EXPECT_FALSE(fs::exists(prefs / "slot.0"));
    EXPECT_EQ(module->string_slot_decode(module->string_slot_encode(std::string("\xff\x00 z", 4))),
              std::string("\xff\x00 z", 4));
}

// Writes that can be made to fail half-way, as a full disk does.
class FailingWritesIO : public loom::modules::sdl::IO {
public:
    using IO::IO;
    int32_t file_write(FileHandle file, const View& src, int32_t size, int32_t count) override {
        if (!fail) return IO::file_write(file, src, size, count);
        auto half = src.subarray(0, src.length / 2);
        IO::file_write(file, *half, half->length, 1);
        return 0;
    }
    static inline bool fail = false;
};

TEST_F(StringSlots, AFailedSaveLeavesTheOldSlotFileWhole) {
    FailingWritesIO::fail = false;
    IO::set_module_factory([](loom::Loom* app) { return std::make_shared<FailingWritesIO>(app); });
    next_run();
    ASSERT_TRUE(io().string_save("k", "first"));
    std::string saved = slot_file("slot.0");

    FailingWritesIO::fail = true;
    LogLines log;
    EXPECT_FALSE(io().string_save("k", "second"));
    const std::string slot = (prefs / "slot.0").string();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(without_random(log.lines[0]), "       i / io / string_save / slot 0 not saved to `" +
                                                slot + "`: the temporary file `" + slot +
                                                ".??????.tmp` was not written whole");
    EXPECT_EQ(slot_file("slot.0"), saved);
    EXPECT_EQ(files_under(prefs), std::vector<std::string>{"slot.0"});
    // The cache keeps the change, so the next good save writes it.
    EXPECT_EQ(io().string_load("k"), "second");
    EXPECT_EQ(next_run()->string_load("k"), "first");

    EXPECT_FALSE(io().string_save("k", "second"));
    FailingWritesIO::fail = false;
    EXPECT_TRUE(io().string_save("more", "x"));
    EXPECT_EQ(next_run()->string_load("k"), "second");
    EXPECT_EQ(io().string_load("more"), "x");
}

TEST_F(StringSlots, ALeftoverTemporaryFileNeitherHidesNorBreaksTheSlot) {
    ASSERT_TRUE(io().string_save("k", "first"));
    std::string saved = slot_file("slot.0");
    // A save that stopped before its rename left half a file beside the slot;
    // as far as anyone can tell, that save may still be running.
    write_file(prefs / "slot.0.AbC123.tmp", saved.substr(0, saved.size() / 2));
    EXPECT_EQ(next_run()->string_load("k"), "first");
    EXPECT_TRUE(io().string_save("k", "second"));
    EXPECT_EQ(files_under(prefs), (std::vector<std::string>{"slot.0", "slot.0.??????.tmp"}));
    EXPECT_EQ(file_text(prefs / "slot.0.AbC123.tmp"), saved.substr(0, saved.size() / 2));
    EXPECT_EQ(next_run()->string_load("k"), "second");

    // Nothing is in the way of a save's own temporary file, not even what
    // stands where earlier builds wrote theirs.
    fs::create_directories(prefs / "slot.0.tmp" / "in-the-way");
    EXPECT_TRUE(io().string_save("k", "third"));
    EXPECT_EQ(next_run()->string_load("k"), "third");
    EXPECT_TRUE(fs::is_directory(prefs / "slot.0.tmp" / "in-the-way"));

    // A save that cannot write its temporary file says why, and the slot stays.
    write_file(prefs / "saves", "a file where the prefix wants a folder");
    next_run()->string_save_prefix = "saves/slot";
    LogLines log;
    EXPECT_FALSE(io().string_save("k", "v"));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{"       i / io / string_save / slot 0 not saved to `" +
                                       (prefs / "saves" / "slot.0").string() +
                                       "`: its folder cannot be made: Not a directory"});
    EXPECT_EQ(slot_file("saves"), "a file where the prefix wants a folder");
}

TEST_F(StringSlots, APrefixMayNameFoldersInsideThePreferenceFolder) {
    struct Case {
        std::string prefix;
        std::string file;
    } cases[] = {
        {"saves/slot", "saves/slot.2"},
        {"saves/../old/./slot", "old/slot.2"},
        {"deep\\er//slot", "deep/er/slot.2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        next_run()->string_save_prefix = c.prefix;
        EXPECT_EQ(io().string_save_path(2), (prefs / c.file).string());
        // The save makes the folders the prefix names.
        EXPECT_TRUE(io().string_save("k", c.prefix, 2));
        next_run()->string_save_prefix = c.prefix;
        EXPECT_EQ(io().string_load("k", 2), c.prefix);
    }
    EXPECT_EQ(files_under(prefs),
              (std::vector<std::string>{"deep/er/slot.2", "old/slot.2", "saves/slot.2"}));
    EXPECT_TRUE(io().string_destroy(2));
    EXPECT_EQ(files_under(prefs), (std::vector<std::string>{"old/slot.2", "saves/slot.2"}));
}

// A module whose preference folder the test chooses.
class ChosenPrefsIO : public loom::modules::sdl::IO {
public:
    using IO::IO;
    std::optional<std::string> app_path_prefs() override { return chosen; }
    static inline std::optional<std::string> chosen;
};

TEST_F(StringSlots, ThePathIsNormalisedAndWithoutAFolderIsTheFileName) {
    IO::set_module_factory([](loom::Loom* app) { return std::make_shared<ChosenPrefsIO>(app); });
    struct Case {
        std::optional<std::string> prefs;
        std::string path;
    } cases[] = {
        {std::nullopt, "slot.5"},
        {"", "slot.5"},
        {"./", "slot.5"},
        {"/home/u//prefs/./x/../", "/home/u/prefs/slot.5"},
        {"C:\\Users\\u\\", "C:/Users/u/slot.5"},
    };
    for (const auto& c : cases) {
        ChosenPrefsIO::chosen = c.prefs;
        EXPECT_EQ(next_run()->string_save_path(5), c.path);
    }
    // The base module's folder is the working folder.
    auto base = std::make_shared<loom::core::native::io::IO>(core.get());
    EXPECT_EQ(base->string_save_path(std::nullopt), "slot.0");

    // The prefix joins the folder and the whole is normalised: a ".." takes away the
    // segment before it, up to the root's empty one, past which the path is relative.
    ChosenPrefsIO::chosen = "/home/u/prefs/";
    struct Prefixed {
        std::string prefix;
        std::string path;
    } prefixed[] = {
        {"/saves/slot", "/home/u/prefs/saves/slot.5"},
        {"../shared/slot", "/home/u/shared/slot.5"},
        {"../../../slot", "/slot.5"},
        {"../../../../slot", "slot.5"},
        {"../../../../../slot", "../slot.5"},
    };
    for (const auto& c : prefixed) {
        next_run()->string_save_prefix = c.prefix;
        EXPECT_EQ(io().string_save_path(5), c.path) << c.prefix;
    }
}

// File permissions bind this thread for the object's life, also when it runs as
// root: the capabilities that override them leave its effective set.
class PermissionsApply {
public:
    PermissionsApply() {
        if (geteuid() != 0) {
            applies_ = true;
            return;
        }
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct bound[2] = {saved_[0], saved_[1]};
        bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = applies_ = syscall(SYS_capset, &header_, bound) == 0;
    }
    ~PermissionsApply() {
        if (dropped_) syscall(SYS_capset, &header_, saved_);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

    bool applies() const { return applies_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool applies_ = false;
    bool dropped_ = false;
};

// Opens that fail with a chosen error, as when the process is out of file
// descriptors for a moment, and reads that stop short with an I/O error, as a
// failing disk's do.
class FailingReadsIO : public loom::modules::sdl::IO {
public:
    using IO::IO;
    FileHandle file_handle(const std::string& path,
                           const std::optional<std::string>& mode) override {
        if (!open_error) return IO::file_handle(path, mode);
        errno = open_error;
        return nullptr;
    }
    int32_t file_read(FileHandle file, View& dest, int32_t size, int32_t count) override {
        if (!short_reads) return IO::file_read(file, dest, size, count);
        errno = EIO;
        return 0;
    }
    static inline int open_error = 0;
    static inline bool short_reads = false;
};

TEST_F(StringSlots, ASlotFileThatIsThereButDoesNotReadFailsLoadsAndSavesAndStaysAsItIs) {
    const fs::path slot = prefs / "slot.0";
    // Each way makes the slot file unreadable for the life of what it returns;
    // none when it cannot be made so here.
    struct Case {
        std::string name;
        std::function<std::shared_ptr<void>()> make_unreadable;
        std::string reason;
    } cases[] = {
        {"without read permission",
         [&]() -> std::shared_ptr<void> {
             auto permissions = std::make_shared<PermissionsApply>();
             if (!permissions->applies()) return nullptr;
             fs::permissions(slot, fs::perms::none);
             // The file's mode comes back first, then the capabilities.
             return std::shared_ptr<void>(permissions.get(), [&slot, permissions](void*) {
                 fs::permissions(slot, fs::perms::owner_read | fs::perms::owner_write);
             });
         },
         "file cannot be opened: Permission denied"},
        {"out of file descriptors",
         [] {
             FailingReadsIO::open_error = EMFILE;
             return std::shared_ptr<void>(&FailingReadsIO::open_error, [](int* e) { *e = 0; });
         },
         "file cannot be opened: Too many open files"},
        {"a read that stops short",
         [] {
             FailingReadsIO::short_reads = true;
             return std::shared_ptr<void>(&FailingReadsIO::short_reads, [](bool* s) { *s = false; });
         },
         "file read failed: Input/output error"},
    };
    IO::set_module_factory([](loom::Loom* app) { return std::make_shared<FailingReadsIO>(app); });
    std::vector<std::string> not_made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(prefs);
        fs::create_directories(prefs);
        ASSERT_TRUE(next_run()->string_save("level", "3"));
        ASSERT_TRUE(io().string_save("coins", "7"));
        const std::string saved = slot_file("slot.0");

        next_run();
        LogLines log;
        std::string error;
        bool saved_meanwhile = true;
        {
            std::shared_ptr<void> unreadable = c.make_unreadable();
            if (!unreadable && c.name == "without read permission") {
                not_made.push_back(c.name + " (root, and its capabilities cannot be dropped)");
                continue;
            }
            error = thrown_text<SlotUnreadable>([&] { io().string_load("level"); });
            saved_meanwhile = io().string_save("volume", "5");
        }
        const std::string expected =
            "string slot `" + slot.string() + "` cannot be read: " + c.reason;
        EXPECT_EQ(error, expected);
        // The save would have written the slot without its other keys.
        EXPECT_FALSE(saved_meanwhile);
        EXPECT_EQ(log.lines,
                  std::vector<std::string>{"       i / io / string_save / slot 0 not saved, its "
                                           "file left as it is: " + expected});
        EXPECT_EQ(io().string_slots->count(0), 0u);
        EXPECT_EQ(slot_file("slot.0"), saved);
        EXPECT_EQ(files_under(prefs), std::vector<std::string>{"slot.0"});

        // Readable again, the next save keeps every key.
        EXPECT_TRUE(io().string_save("volume", "5"));
        next_run();
        EXPECT_EQ(io().string_load("level"), "3");
        EXPECT_EQ(io().string_load("coins"), "7");
        EXPECT_EQ(io().string_load("volume"), "5");
    }
    if (!not_made.empty()) {
        GTEST_SKIP() << "the other cases ran; not made unreadable: " << not_made[0];
    }
}

// Writes that stop half-way once, for `meanwhile` to run: a second save of the
// same slot happening in the middle of the first.
class InterleavedWritesIO : public loom::modules::sdl::IO {
public:
    using IO::IO;
    int32_t file_write(FileHandle file, const View& src, int32_t size, int32_t count) override {
        if (!meanwhile || size != src.length || count != 1) {
            return IO::file_write(file, src, size, count);
        }
        std::function<void()> run = std::exchange(meanwhile, nullptr);
        auto first = src.subarray(0, src.length / 2);
        auto second = src.subarray(src.length / 2, src.length);
        bool whole = IO::file_write(file, *first, first->length, 1) == 1;
        run();
        whole = IO::file_write(file, *second, second->length, 1) == 1 && whole;
        return whole ? 1 : 0;
    }
    static inline std::function<void()> meanwhile;
};

TEST_F(StringSlots, ASaveInTheMiddleOfAnotherLeavesOneWholeSlot) {
    IO::set_module_factory(
        [](loom::Loom* app) { return std::make_shared<InterleavedWritesIO>(app); });
    ASSERT_TRUE(next_run()->string_save("k", "old"));
    // A second IO system on the same folder: another instance of the game.
    auto other = std::make_shared<IO>(core.get());
    // Larger than a stream's buffer, so the first half reaches the file before the other save.
    const std::string first(1 << 20, 'a');
    const std::string second((1 << 20) + 1, 'b');
    bool other_saved = false;
    InterleavedWritesIO::meanwhile = [&] { other_saved = other->string_save("k", second); };
    EXPECT_TRUE(io().string_save("k", first));
    EXPECT_TRUE(other_saved);
    // The save that renamed its file last holds the slot, whole.
    EXPECT_EQ(next_run()->string_load("k"), first);
    EXPECT_EQ(files_under(prefs), std::vector<std::string>{"slot.0"});
}

TEST_F(StringSlots, SavesOfSeveralProcessesAtOnceLeaveOneWholeSlot) {
    constexpr int rounds = 8;
    constexpr int processes = 3;
    // Lengths of their own, so a mix of two would not read as one of them.
    auto value = [](int process) {
        return std::string((1 << 17) + process, static_cast<char>('a' + process));
    };
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Read before the processes start, so they race on the write alone.
        next_run()->string_slots_sync(0);
        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        for (int process = 0; process < processes; ++process) {
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                ::close(go[1]);
                char byte;
                // Every process starts its save when the pipe closes.
                while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
                }
                _exit(io().string_save("k", value(process)) ? 0 : 1);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]);
        std::vector<std::string> answered_true;
        for (int process = 0; process < processes; ++process) {
            int status = 0;
            ASSERT_EQ(waitpid(children[process], &status, 0), children[process]);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            if (WEXITSTATUS(status) == 0) answered_true.push_back(value(process));
        }
        EXPECT_EQ(answered_true.size(), static_cast<size_t>(processes));
        std::optional<std::string> loaded;
        EXPECT_NO_THROW(loaded = next_run()->string_load("k"));
        EXPECT_NE(std::find(answered_true.begin(), answered_true.end(), loaded),
                  answered_true.end())
            << "a slot of " << (loaded ? loaded->size() : 0) << " bytes";
        EXPECT_EQ(files_under(prefs), std::vector<std::string>{"slot.0"});
        if (HasFailure()) break;
    }
}

// A save that the system kills at a chosen point, as a crash or a kill would.
class KilledSaveIO : public loom::modules::sdl::IO {
public:
    enum class Point { none, half_way_through_the_write, before_the_close, after_the_close };
    using IO::IO;
    int32_t file_write(FileHandle file, const View& src, int32_t size, int32_t count) override {
        if (point != Point::half_way_through_the_write) {
            return IO::file_write(file, src, size, count);
        }
        auto half = src.subarray(0, src.length / 2);
        IO::file_write(file, *half, half->length, 1);
        ::raise(SIGKILL);
        return 0;
    }
    int32_t file_close(FileHandle file) override {
        if (point == Point::before_the_close) ::raise(SIGKILL);
        int32_t closed = IO::file_close(file);
        if (point == Point::after_the_close) ::raise(SIGKILL);
        return closed;
    }
    static inline Point point = Point::none;
};

// Sets the file's modification time to `minutes` before now.
void age(const fs::path& file, int minutes) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - minutes * 60;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << file;
}

TEST_F(StringSlots, AKilledSaveLeavesTheOldSlotAndALaterSaveRemovesItsTemporaryOnceStale) {
    using Point = KilledSaveIO::Point;
    IO::set_module_factory([](loom::Loom* app) { return std::make_shared<KilledSaveIO>(app); });
    KilledSaveIO::point = Point::none;
    ASSERT_TRUE(next_run()->string_save("k", "old"));
    const Point points[] = {Point::half_way_through_the_write, Point::before_the_close,
                            Point::after_the_close};
    for (Point point : points) {
        SCOPED_TRACE(static_cast<int>(point));
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            KilledSaveIO::point = point;
            io().string_save("k", std::string(1 << 16, 'n'));
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_EQ(next_run()->string_load("k"), "old");
    }
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(prefs)) {
        std::string name = entry.path().filename().string();
        if (name != "slot.0") left.push_back(name);
    }
    std::sort(left.begin(), left.end());
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(files_under(prefs), (std::vector<std::string>{"slot.0", "slot.0.??????.tmp",
                                                            "slot.0.??????.tmp",
                                                            "slot.0.??????.tmp"}));

    // Saves that are just as recent may still be running: they stay.
    EXPECT_TRUE(io().string_save("k", "new"));
    EXPECT_EQ(files_under(prefs).size(), 4u);

    // Ten minutes untouched, they are strays; so is what earlier builds left. Files
    // of other names or slots stay, as does a folder.
    write_file(prefs / "slot.0.tmp", "");
    write_file(prefs / "slot.0.notes.tmp", "");
    write_file(prefs / "slot.1.AbC123.tmp", "");
    fs::create_directories(prefs / "slot.0.Folder.tmp");
    for (const char* name : {"slot.0.tmp", "slot.0.notes.tmp", "slot.1.AbC123.tmp",
                             "slot.0.Folder.tmp"}) {
        age(prefs / name, 11);
    }
    age(prefs / left[0], 11);
    age(prefs / left[1], 9);
    age(prefs / left[2], 60 * 24);
    LogLines log;
    EXPECT_TRUE(io().string_save("k", "newer"));
    std::sort(log.lines.begin(), log.lines.end());
    std::vector<std::string> removed;
    for (const std::string& name : {left[0], left[2], std::string("slot.0.tmp")}) {
        removed.push_back("       i / io / string_save / removed `" + (prefs / name).string() +
                          "`, left by a save that did not finish");
    }
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(log.lines, removed);
    EXPECT_EQ(files_under(prefs),
              (std::vector<std::string>{"slot.0", "slot.0.??????.tmp", "slot.0.notes.tmp",
                                        "slot.1.??????.tmp"}));
    EXPECT_TRUE(fs::exists(prefs / left[1]));
    EXPECT_TRUE(fs::is_directory(prefs / "slot.0.Folder.tmp"));
    EXPECT_EQ(next_run()->string_load("k"), "newer");
}

TEST_F(StringSlots, APrefixTheFileSystemCannotHoldIsRefusedBeforeAnythingIsWritten) {
    // "<prefix>.0" and a save's temporary suffix of 11 bytes fill the 255 bytes a name may have.
    const std::string longest(242, 'x');
    struct Case {
        std::string prefix;
        std::string shown_file;
        std::string reason;
    } cases[] = {
        // Cut at the NUL, the path would be the bystander's.
        {std::string("by\0stander", 10), "by\\0stander.0",
         "its path holds a NUL byte, which no file name can hold"},
        {longest + "x", longest + "x.0",
         "its file name of 245 bytes, with the 11 bytes a save's temporary file adds, passes "
         "the limit of 255 bytes on file names"},
        {std::string(256, 'd') + "/slot", std::string(256, 'd') + "/slot.0",
         "its folder name of 256 bytes passes the limit of 255 bytes on file names"},
    };
    write_file(prefs / "by", "bystander");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string shown = "`" + (prefs / c.shown_file).string() + "`";
        const std::string error = "string slot " + shown + " cannot be read: " + c.reason;
        LogLines log;
        // The slot was read under another prefix: the save goes straight to the file.
        next_run()->string_slots_sync(0);
        io().string_save_prefix = c.prefix;
        EXPECT_FALSE(io().string_save("k", "v"));
        // Read under this prefix: the load and the save before it refuse.
        next_run()->string_save_prefix = c.prefix;
        EXPECT_EQ(thrown_text<SlotUnreadable>([&] { io().string_load("k"); }), error);
        EXPECT_FALSE(io().string_save("k", "v"));
        EXPECT_FALSE(io().string_destroy(0));
        const std::string line = "       i / io / ";
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{
                      line + "string_save / slot 0 not saved to " + shown + ": " + c.reason,
                      line + "string_save / slot 0 not saved, its file left as it is: " + error,
                      line + "string_destroy / slot 0 not destroyed, " + shown + ": " + c.reason}));
        EXPECT_EQ(files_under(prefs), std::vector<std::string>{"by"});
        EXPECT_EQ(slot_file("by"), "bystander");
    }

    // The longest name that leaves room for the temporary file saves.
    next_run()->string_save_prefix = longest;
    EXPECT_TRUE(io().string_save("k", "v"));
    next_run()->string_save_prefix = longest;
    EXPECT_EQ(io().string_load("k"), "v");
    EXPECT_EQ(files_under(prefs), (std::vector<std::string>{"by", longest + ".0"}));
}

}  // namespace
