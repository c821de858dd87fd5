/*
 * Tests three things: number, which formats a double as text; to_int32, which turns a double into
 * a 32-bit integer; and the field order of Record's printed output.
 */
#include "platform/text/Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/text/Record.h"

namespace {

// The expected texts follow %.15g: 0.1 + 0.2 rounds to 0.3, and an exponent appears below 1e-4 or
// beyond fifteen digits.
TEST(Number, PrintsInFifteenSignificantDigits) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1"},
        {1.5, "1.5"},
        {0.1 + 0.2, "0.3"},
        {-0.0, "-0"},
        {123456789012345678.0, "1.23456789012346e+17"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {2147483647.0, "2147483647"},
        {std::nan(""), "nan"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(loom::text::number(c.value), c.text) << c.text;
}

// Truncates, then wraps modulo 2^32: 4294967297 is 2^32 + 1 and becomes 1, while NaN and
// infinities give 0.
TEST(Number, ToInt32TruncatesWrapsAndDefinesNonFinite) {
    struct Case {
        double value;
        int32_t expected;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {2147483647.0, 2147483647},
        {2147483648.0, -2147483648},
        {4294967297.0, 1},
        {-2147483649.0, 2147483647},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(loom::text::to_int32(c.value), c.expected) << c.value;
}

TEST(Record, PrintsFieldsInOrder) {
    loom::text::Record r("KeyEvent");
    r.integer("keycode", 97).text("type", "ke_down").boolean("repeat", false).null("x").number("t", 0.5);
    // The name passed to the constructor leads the record as a field set to true.
    EXPECT_EQ(r.str(), R"({ "KeyEvent":true, "keycode":97, "type":"ke_down", "repeat":false, "x":null, "t":0.5 })");
}

}  // namespace
