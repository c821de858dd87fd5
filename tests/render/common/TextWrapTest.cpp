#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "render/common/Utils.h"
#include "utilities/Pattern.h"

namespace {

using kiln::utils::Utils;
using Lines = std::vector<std::string>;

TEST(TextWrapColumn, BreaksAtSpacesAndSplitsLongRuns) {
    Utils utils;
    const std::string e = "\xC3\xA9";
    struct Case {
        std::string text;
        std::string brk;
        int32_t column;
        std::string wrapped;
    } cases[] = {
        {"aaa bbb ccc", "\n", 7, "aaa bbb\nccc"},
        {"abcdefghij", "\n", 4, "abcd\nefgh\nij"},
        {"ab\ncd", "\n", 10, "ab\ncd"},
        {"one two  three", "<br>", 8, "one two <br>three<br>"},
        {"one two three", "\n", 80, "one two three"},
        // Columns count code points, not bytes.
        {e + e + e + " " + e + e + e, "\n", 3, e + e + e + "\n" + e + e + e},
        {"", "\n", 5, ""},
        {"  \n", "\n", 5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils.text_wrap_column(c.text, c.brk, c.column), c.wrapped) << c.text;
    EXPECT_EQ(utils.text_wrap_column("Hello world"), "Hello world");
}

TEST(TextWrapColumn, NeverFailsOnBytesOrColumns) {
    Utils utils;
    struct Case {
        std::string text;
        int32_t column;
        std::string wrapped;
    } cases[] = {
        // Bytes that are not UTF-8 count by their lead byte's width: \xC3 takes
        // the space after it, a stray continuation byte is one character.
        {"not \xC3 UTF-8", 10, "not \xC3 UTF-8"},
        {"ab\x80\x80" "cd ef", 4, "ab\x80\x80\ncd\nef"},
        {"a\xF0", 1, "a\n\xF0"},
        {"x\xE2\x82", 1, "x\n\xE2\x82"},
        // Below 1 the column is taken as 1.
        {"abc", 0, "a\nb\nc"},
        {"ab cd", -5, "a\nb\nc\nd"},
        {"ab cd", INT32_MIN, "a\nb\nc\nd"},
        // Columns past what fits a pattern wrap like any other.
        {"one two", 65536, "one two"},
        {"one two", INT32_MAX, "one two"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils.text_wrap_column(c.text, "\n", c.column), c.wrapped) << c.column;

    std::string run(70000, 'x');
    std::string wrapped = utils.text_wrap_column(run + " y", "\n", 65536);
    EXPECT_TRUE(wrapped == std::string(65536, 'x') + "\n" + std::string(70000 - 65536, 'x') + " y")
        << wrapped.size();
}

// The wrapping as a pattern states it, for the columns and texts a pattern can take.
TEST(TextWrapColumn, WrapsValidTextAsTheLineBreakingPatternDoes) {
    Utils utils;
    const std::string pieces[] = {"a", "b", " ", " ", "\n", "\r", "\t", "\xC3\xA9", "\xE2\x82\xAC"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int32_t column : {1, 2, 3, 5, 8}) {
        kiln::utils::Pattern pattern("(.{1," + std::to_string(column) + "})(?: +|$)\n?|(.{" +
                                         std::to_string(column) + "})",
                                     {.caseless = true, .multiline = true, .utf = true});
        for (int n = 0; n < 300; ++n) {
            std::string text;
            for (uint32_t length = next() % 24; length > 0; --length)
                text += pieces[next() % std::size(pieces)];
            std::string expected = pattern.replace(text, "$1$2<br>");
            size_t last = expected.find_last_not_of(" \t\n\v\f\r");
            expected.erase(last == std::string::npos ? 0 : last + 1);
            ASSERT_EQ(utils.text_wrap_column(text, "<br>", column), expected)
                << "column " << column << " text `" << text << "`";
        }
    }
}

TEST(TextWrapKnuthPlass, MinimisesRaggedness) {
    Utils utils;
    struct Case {
        std::string text;
        int32_t column;
        Lines lines;
    } cases[] = {
        {"aaaa bbbb", 6, {"aaaa", "bbbb"}},
        // A line of exactly `column` characters is never formed.
        {"aa bb", 5, {"aa", "bb"}},
        {"aa bb", 6, {"aa bb"}},
        // Greedy would give "aaa bb" / "cc" / "ddddd".
        {"aaa bb cc ddddd", 7, {"aaa", "bb cc", "ddddd"}},
        // Words are runs between word boundaries: outer punctuation drops out.
        {"Hello, world!", 80, {"Hello world"}},
        {"it's a well-known fact", 80, {"it's a well-known fact"}},
        // One word or none: the text unchanged.
        {"  single!  ", 3, {"  single!  "}},
        {"!!! ???", 80, {"!!! ???"}},
        {"", 80, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utils.text_wrap_column_knuth_plass(c.text, c.column), c.lines) << c.text;
}

TEST(TextWrapKnuthPlass, AWordTooLongForTheColumnTakesALineOfItsOwn) {
    Utils utils;
    EXPECT_EQ(utils.text_wrap_column_knuth_plass("a bbbbbbbbbb c", 5),
              (Lines{"a", "bbbbbbbbbb", "c"}));
    EXPECT_EQ(utils.text_wrap_column_knuth_plass("aaaaa b c", 5), (Lines{"aaaaa", "b c"}));
    EXPECT_EQ(utils.text_wrap_column_knuth_plass("xx yy zz", 2), (Lines{"xx", "yy", "zz"}));
}

TEST(TextWrapKnuthPlass, LongTextsStillBreakEveryLine) {
    Utils utils;
    // Each 100-letter word fills a line of column 200 with a slack of 99; past
    // about 1100 lines the running cost passes 1073741823.
    const std::string word(100, 'w');
    std::string text;
    for (int i = 0; i < 1200; ++i) text += (i ? " " : "") + word;
    Lines lines = utils.text_wrap_column_knuth_plass(text, 200);
    ASSERT_EQ(lines.size(), 1200u);
    for (const auto& line : lines) ASSERT_EQ(line, word);
}

}  // namespace
