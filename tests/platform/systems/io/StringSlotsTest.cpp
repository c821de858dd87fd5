#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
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
#include "tests/support/TemporaryFolder.h"
#include "tests/support/Thrown.h"
#include "tests/support/WorkingFolder.h"

namespace {

namespace fs = std::filesystem;
using cellarnix::test::thrown_text;
using loom::TextError;
using loom::api::DebugError;
using loom::systems::io::IO;
using loom::text::base64_encode;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// Every file under `dir`, relative to it.
std::vector<std::string> files_under(const fs::path& dir) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_directory()) found.push_back(fs::relative(entry.path(), dir).string());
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
    std::string slot_file(const std::string& name) const { return read_file(prefs / name); }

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
    EXPECT_EQ(read_file(working.path() / "slot.3"),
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
    EXPECT_FALSE(io().string_save("k", "second"));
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
    // A save that stopped before its rename left half a file beside the slot.
    write_file(prefs / "slot.0.tmp", saved.substr(0, saved.size() / 2));
    EXPECT_EQ(next_run()->string_load("k"), "first");
    EXPECT_TRUE(io().string_save("k", "second"));
    EXPECT_EQ(files_under(prefs), std::vector<std::string>{"slot.0"});
    EXPECT_EQ(next_run()->string_load("k"), "second");

    // Something in the way of the temporary file: the save fails, the slot stays.
    fs::create_directories(prefs / "slot.0.tmp" / "in-the-way");
    saved = slot_file("slot.0");
    EXPECT_FALSE(io().string_save("k", "third"));
    EXPECT_EQ(slot_file("slot.0"), saved);
    EXPECT_TRUE(fs::is_directory(prefs / "slot.0.tmp" / "in-the-way"));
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

}  // namespace
