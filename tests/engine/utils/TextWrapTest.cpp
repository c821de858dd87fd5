#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/utils/Utils.h"
#include "platform/types/Error.h"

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

TEST(TextWrapColumn, RejectsWhatTheLineBreakerCannotRead) {
    Utils utils;
    EXPECT_THROW(utils.text_wrap_column("not \xC3 UTF-8", "\n", 10), loom::types::Error);
    EXPECT_THROW(utils.text_wrap_column("abc", "\n", 0), loom::types::Error);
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
