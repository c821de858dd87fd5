/*
 * Checks the Utils helpers that format and convert: path classification, source-position and
 * stack-trace text, byte counts with units, integer arrays to bytes, and alpha premultiplication
 * done in place on Uint8Array views. format_stacktrace is static and takes its frames directly, so
 * traces can be checked even though this platform reports none.
 */
#include <gtest/gtest.h>

#include <vector>

#include "render/common/Utils.h"
#include "platform/api/Debug.h"
#include "platform/buffers/Uint8Array.h"

namespace {

using kiln::utils::StackFrame;
using kiln::utils::Utils;
using loom::api::buffers::Uint8Array;

// A leading /, a leading # or a drive letter reads as not relative. A // stays relative when it
// stands alone, comes after a ?, or is followed only by a #; a // followed by a ? and then a #
// does not.
TEST(Utils, PathIsRelative) {
    Utils utils;
    struct Case {
        const char* path;
        bool relative;
    } cases[] = {
        {"", true},         {"data/a.png", true}, {"/data", false}, {"#top", false},
        {"C:\\x", false},   {"C:/x", false},      {"a//b", true},   {"a//b#c", true},
        {"a?b//c#d", true}, {"a//b?c#d", false},  {"a#b//c", true},
    };
    for (const auto& c : cases) EXPECT_EQ(utils.path_is_relative(c.path), c.relative) << c.path;
}

// An absent name prints as null, and an absent line number prints as 0.
TEST(Utils, PosInfoPrintsMissingFieldsAsNull) {
    Utils utils;
    EXPECT_EQ(utils.pos_info({.fileName = "Main"}), "Main:0:(null:null)");
    EXPECT_EQ(
        utils.pos_info(
            {.fileName = "Game.cpp", .lineNumber = 12, .className = "Game", .methodName = "ready"}),
        "Game.cpp:12:(Game:ready)");
    EXPECT_EQ(utils.pos_info({}), "null:0:(null:null)");
}

// The first frame is dropped and the rest print outermost first; the frame without a file still
// takes a line break. A limit of 2 keeps only Main and Engine, the two outermost, and a limit of 0
// or below leaves only the leading newline.
TEST(Utils, StacktraceListsTheOutermostFramesFirst) {
    Utils utils;
    EXPECT_EQ(utils.stacktrace(), "\n");  // this platform reports no frames

    std::vector<StackFrame> frames = {
        {.file = "Utils.cpp", .line = 1, .class_name = "Utils", .method = "stacktrace"},  // dropped
        {.file = "Game.cpp", .line = 30, .class_name = "Game", .method = "update"},
        {.file = std::nullopt},  // not a source position: prints nothing
        {.file = "Engine.cpp", .line = 20, .class_name = "Engine", .method = "update"},
        {.file = "Main.cpp", .line = 10, .class_name = "Main", .method = "main"},
    };
    EXPECT_EQ(Utils::format_stacktrace(frames, 100),
              "\n   at Main.cpp:10: Main.main\n   at Engine.cpp:20: Engine.update\n\n"
              "   at Game.cpp:30: Game.update");
    EXPECT_EQ(Utils::format_stacktrace(frames, 2),
              "\n   at Main.cpp:10: Main.main\n   at Engine.cpp:20: Engine.update");
    EXPECT_EQ(Utils::format_stacktrace(frames, 0), "\n");
    EXPECT_EQ(Utils::format_stacktrace(frames, -1), "\n");
}

// Each unit divides by 1024, so 1536 / 1024 = 1.5 Kb, and MB starts at 1048576. Digits past the
// precision are cut rather than rounded: 1048575 / 1024 = 1023.99902… prints as 1023.999, and as
// 1023 at precision 0.
TEST(Utils, BytesToString) {
    Utils utils;
    struct Case {
        int32_t bytes;
        int32_t precision;
        const char* text;
    } cases[] = {
        {0, 3, "0 bytes"},
        {1, 3, "1 bytes"},
        {1000, 3, "1000 bytes"},
        {1536, 3, "1.5 Kb"},
        {1048575, 3, "1023.999 Kb"},
        {1048576, 3, "1 MB"},
        {3145728, 3, "3 MB"},
        {2147483647, 3, "1.999 GB"},
        {1048575, 0, "1023 Kb"},
        // Precision past 6 digits no longer fits a 32-bit integer.
        {1048575, 7, "1023.9990234 Kb"},
        // Negative counts print as the negative of their positive form.
        {-1536, 3, "-1.5 Kb"},
        {INT32_MIN, 3, "-2 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils.bytes_to_string(c.bytes, c.precision), c.text) << c.bytes;
}

// 256 keeps 0, while -1 and 511 both keep 255, their low eight bits. A null input gives a null
// buffer.
TEST(Utils, ArrayToBytesKeepsTheLowEightBits) {
    Utils utils;
    EXPECT_EQ(utils.array_to_bytes(std::nullopt), nullptr);
    auto bytes = utils.array_to_bytes(std::vector<int32_t>{1, 256, -1, 511, 65});
    ASSERT_NE(bytes, nullptr);
    ASSERT_EQ(bytes->byteLength(), 5);
    EXPECT_EQ(std::vector<uint8_t>(bytes->data(), bytes->data() + 5),
              (std::vector<uint8_t>{1, 0, 255, 255, 65}));
    EXPECT_EQ(utils.array_to_bytes(std::vector<int32_t>{})->byteLength(), 0);
}

// Reads through the view, so only the view's own window of the buffer is listed.
std::vector<int32_t> elements(const loom::api::buffers::ArrayBufferView& view) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < view.length; ++i) out.push_back(Uint8Array::get(view, i));
    return out;
}

TEST(Utils, PremultipliesWholePixelsInPlace) {
    Utils utils;
    // Two whole pixels and a partial one, which is left alone.
    auto pixels = Uint8Array::fromArray({200, 100, 50, 128, 10, 20, 30, 255, 90, 90, 90});
    EXPECT_EQ(utils.premultiply_alpha(pixels), pixels);
    EXPECT_EQ(elements(*pixels),
              (std::vector<int32_t>{100, 50, 25, 128, 10, 20, 30, 255, 90, 90, 90}));

    auto flags = Uint8Array::fromArray({1, 1, 0, 1, 1, 1, 1, 0, 200, 3, 0, 2, 7});
    EXPECT_EQ(utils.premultiply_alpha_normalized(flags), flags);
    EXPECT_EQ(elements(*flags), (std::vector<int32_t>{1, 1, 0, 1, 0, 0, 0, 0, 144, 6, 0, 2, 7}));

    // A view over part of a buffer touches only its own window.
    auto buffer = Uint8Array::fromArray({50, 50, 50, 0, 40, 40, 40, 0});
    // The six-byte window holds one whole pixel and two bytes of the next, so only the first
    // pixel, whose alpha is 0, turns to zeros.
    auto window = Uint8Array::subarray(*buffer, 0, 6);
    utils.premultiply_alpha(window);
    EXPECT_EQ(elements(*buffer), (std::vector<int32_t>{0, 0, 0, 0, 40, 40, 40, 0}));

    // A null view is rejected with a DebugError.
    EXPECT_THROW(utils.premultiply_alpha(nullptr), loom::api::DebugError);
}

}  // namespace
