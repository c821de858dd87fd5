#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "platform/TextError.h"
#include "platform/text/ValueText.h"
#include "tests/support/Thrown.h"

namespace {

using loom::text::read_value_text;
using loom::text::TextMap;
using loom::text::TextValue;
using loom::text::write_value_text;

TEST(ValueText, WritesMapsWithEscapesAndReferences) {
    struct Case {
        TextMap map;
        std::string text;
    } cases[] = {
        {{}, "bh"},
        {{{"YWJj", "aGVsbG8="}}, "by4:YWJjy10:aGVsbG8%3Dh"},
        // Equal texts are written once; later ones refer to the first by number.
        {{{"YQ==", "eA=="}, {"Yg==", "eA=="}}, "by8:YQ%3D%3Dy8:eA%3D%3Dy8:Yg%3D%3DR1h"},
        {{{"k", "k"}, {"m", std::nullopt}}, "by1:kR0y1:mnh"},
        {{{"a b+c/d", "-_.~%"}}, "by13:a%20b%2Bc%2Fdy9:-_.%7E%25h"},
        {{{"\xc3\xa9", ""}}, "by6:%C3%A9y0:h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(write_value_text(c.map), c.text);
        EXPECT_EQ(read_value_text(c.text), TextValue(c.map)) << c.text;
    }
}

TEST(ValueText, ReadsOneValueAndNothingAfterIt) {
    struct Case {
        std::string text;
        TextValue value;
    } cases[] = {
        {"n", std::monostate{}},
        {"y3:abcXYZ", std::string("abc")},
        {"y:", std::string("")},  // no digits: length 0
        {"bhbh", TextMap{}},
        {"bh\n", TextMap{}},
        // Either case of hex digits; "+" is a space; a "%" without two hex
        // digits after it, or among the last two characters, stands for itself.
        {"y13:%c3%A9+%zz%4%", std::string("\xc3\xa9 %zz%4%")},
        {"y2:%4", std::string("%4")},
        // Readers accept any order; a later equal key replaces an earlier one.
        {"by1:by1:xy1:ay1:yR0R2h", TextMap{{"a", "y"}, {"b", "a"}}},
        // A key with no value is the text "null".
        {"bny1:vh", TextMap{{"null", "v"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_value_text(c.text), c.value) << c.text;
}

TEST(ValueText, DamagedTextFailsWithItsReason) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "Invalid char  at position 0"},
        {"x", "Invalid char x at position 0"},
        {"h", "Invalid char h at position 0"},
        {"b", "Invalid char  at position 1"},
        {"by1:a", "Invalid char  at position 5"},
        {"by1:ay1:bZ", "Invalid char Z at position 9"},
        // Texts only inside a map.
        {"by1:abhh", "Invalid char b at position 5"},
        {"y4:abc", "Invalid string length"},
        {"y3abc", "Invalid string length"},
        {"y-1:a", "Invalid string length"},
        {"y99999999999999999999999:a", "Invalid string length"},
        {"R0", "Invalid string reference"},
        {"by1:aR1h", "Invalid string reference"},
        {"by1:aR-0h", "Invalid string reference"},
        {"by1:aR99999999999999999999h", "Invalid string reference"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cellarnix::test::thrown_text<loom::TextError>([&] { read_value_text(c.text); }),
                  c.error)
            << c.text;
    }
}

}  // namespace
