/*
 * Checks base64_encode and base64_decode against the standard vectors in both directions. It then
 * shows that decoding is lenient at the end of the text and strict everywhere else. Failures
 * surface as loom::TextError, and thrown_text captures the message, which names the bad byte and
 * its zero-based index.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/TextError.h"
#include "platform/text/Base64.h"
#include "tests/support/Thrown.h"

namespace {

using loom::text::base64_decode;
using loom::text::base64_encode;

TEST(Base64, MatchesTheStandardVectorsBothWays) {
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        // Every alphabet character, "+" and "/" included, and bytes above 127.
        {std::string("\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97"
                     "\x61\x96\x9b\x71\xd7\x9f\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf"
                     "\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf",
                     48),
         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64_encode(c.bytes), c.text) << c.text;
        EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, DecodingDropsEndPaddingAndLeftoverBits) {
    // Missing padding is accepted, so "Zm8" yields the same two bytes as "Zm8=".
    EXPECT_EQ(base64_decode("Zm8"), "fo");
    EXPECT_EQ(base64_decode("Zg"), "f");
    EXPECT_EQ(base64_decode("Zg======"), "f");
    EXPECT_EQ(base64_decode("Z"), "");  // six bits make no byte
    // Z is 011001 and h is 100001; the first eight bits, 01100110, make "f", and the four leftover
    // bits are discarded even though they are not zero.
    EXPECT_EQ(base64_decode("Zh=="), "f");
    EXPECT_EQ(base64_decode("===="), "");
}

// Printable bytes appear as themselves and the rest as \x plus two uppercase hex digits; an "="
// followed by more data is refused at its own position.
TEST(Base64, AnythingOutsideTheAlphabetFails) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"Zm9v\n", "Invalid Base64 char \\x0A at position 4"},
        {"Zg==Zg==", "Invalid Base64 char = at position 2"},
        {"Zm-v", "Invalid Base64 char - at position 2"},
        {" Zm9v", "Invalid Base64 char \\x20 at position 0"},
        {std::string("Zm\0v", 4), "Invalid Base64 char \\x00 at position 2"},
        {"\xc3\xa9", "Invalid Base64 char \\xC3 at position 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cellarnix::test::thrown_text<loom::TextError>([&] { base64_decode(c.text); }),
                  c.error);
    }
}

}  // namespace
