/*
 * Checks the unitext helpers over UTF-8 byte strings. Unitext works in code-point indexes,
 * InternalEncoding and Utf8 work in byte offsets, and Utf8Impl supplies the lead-byte widths and
 * the replacing decoder. The fixture strings mix one-, two-, three- and four-byte sequences so
 * every width gets used. The ill_formed table is read twice, once by decode_replacing and once
 * through code-point indexing, so the two readings must agree. Strict reads throw an Exception
 * with a kind and a value, and thrown_by captures it so a test can check the offset or code point
 * it names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilities/unitext/CodePoint.h"
#include "utilities/unitext/Exception.h"
#include "utilities/unitext/InternalEncoding.h"
#include "utilities/unitext/InternalEncodingIter.h"
#include "utilities/unitext/StringU8.h"
#include "utilities/unitext/Unicode.h"
#include "utilities/unitext/Unitext.h"
#include "utilities/unitext/Utf8Impl.h"

namespace {

using namespace kiln::utils::unitext;

// The four code points start at byte offsets 0, 1, 3 and 6, and the text is 10 bytes long; many
// offsets and widths expected below follow from this layout.
const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, é, €, 😀
const std::string e_acute = "\xC3\xA9";
const std::string euro = "\xE2\x82\xAC";
const std::string grin = "\xF0\x9F\x98\x80";

// Runs `body` and returns the unitext error it throws.
template <class F>
Exception thrown_by(F body) {
    try {
        body();
    } catch (const Exception& e) {
        return e;
    }
    // ADD_FAILURE records the failure but does not leave the function, so an Exception still has
    // to be returned; its value -1 makes the caller's own value() check fail as well.
    ADD_FAILURE() << "nothing was thrown";
    return Exception::InvalidCodePoint(-1);
}

TEST(Unitext, IndexesCutsAndSearchesByCodePoint) {
    EXPECT_EQ(Unitext::uLength(mixed), 4);
    const int32_t expected[] = {0x61, 0xE9, 0x20AC, 0x1F600};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Unitext::uCodePointAt(mixed, i), expected[i]) << i;
        EXPECT_EQ(Unitext::uCharCodeAt(mixed, i), expected[i]) << i;
    }
    EXPECT_EQ(Unitext::uCodePointAt(mixed, 4), 0);
    EXPECT_EQ(Unitext::uCodePointAt(mixed, -1), 0);
    EXPECT_EQ(Unitext::uCharAt(mixed, 2), euro);
    EXPECT_EQ(Unitext::uCharAt(mixed, 9), std::string(1, '\0'));

    // InternalEncoding::codePointAt takes a byte offset, not an index, so the same four values are
    // read at offsets 0, 1, 3 and 6.
    const int32_t offsets[] = {0, 1, 3, 6};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(InternalEncoding::codePointAt(mixed, offsets[i]), expected[i]);

    // uSubstr takes a start and a length. Start 1 with length 2 gives é and €. A negative start
    // counts back from the end, so -1 is the last code point. A negative length gives the empty
    // string.
    EXPECT_EQ(Unitext::uSubstr(mixed, 1, 2), e_acute + euro);
    EXPECT_EQ(Unitext::uSubstr(mixed, -1), grin);
    EXPECT_EQ(Unitext::uSubstr(mixed, 1, -3), "");
    // uSubstring takes two ends in either order, so (3, 1) means (1, 3). A negative end clamps to
    // 0, so (2, -5) becomes (0, 2). A negative start alone becomes 0 and runs to the end.
    EXPECT_EQ(Unitext::uSubstring(mixed, 3, 1), e_acute + euro);
    EXPECT_EQ(Unitext::uSubstring(mixed, 2, -5), "a" + e_acute);
    EXPECT_EQ(Unitext::uSubstring(mixed, -2), mixed);

    // uIndexOf answers in code points: € starts at byte 3 but at index 2. Splitting on the empty
    // separator gives every code point as its own piece.
    EXPECT_EQ(Unitext::uIndexOf(mixed, euro), 2);
    EXPECT_EQ(Unitext::uSplit(mixed, ""), (std::vector<std::string>{"a", e_acute, euro, grin}));
}

// Start indexes count code points. A negative start searches from 0. A start past the end is
// clamped to the length, so the empty value is found at 2 in the two-point "ab". An empty value
// matches right at the start. uLastIndexOf looks backwards from its start and also clamps a
// negative start to 0.
TEST(Unitext, SearchesFromAStartIndex) {
    const std::string s = e_acute + "b" + e_acute + "b";
    struct Case {
        const char* what;
        int32_t got;
        int32_t expected;
    } cases[] = {
        {"first", Unitext::uIndexOf(s, "b"), 1},
        {"from 2", Unitext::uIndexOf(s, "b", 2), 3},
        {"negative start searches from 0", Unitext::uIndexOf(s, "b", -4), 1},
        {"absent", Unitext::uIndexOf(s, "x"), -1},
        {"empty value at the start", Unitext::uIndexOf(s, "", 2), 2},
        {"empty value at the end", Unitext::uIndexOf(s, "", 4), 4},
        {"start past the end", Unitext::uIndexOf("ab", "", 5), 2},
        {"last", Unitext::uLastIndexOf(s, "b"), 3},
        {"last at or before 2", Unitext::uLastIndexOf(s, "b", 2), 1},
        {"last with a negative start", Unitext::uLastIndexOf(s, e_acute, -1), 0},
        {"last, value longer than text", Unitext::uLastIndexOf("ab", "abc"), -1},
        {"last, empty value", Unitext::uLastIndexOf(s, "", 1), 1},
        {"last in the empty text", Unitext::uLastIndexOf("", ""), 0},
    };
    // Each result carries its label, so a failure names the case that broke.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    // Stepping over a truncated last sequence puts the start past the end.
    EXPECT_EQ(Unitext::uIndexOf("a\xE2", "", 2), -1);
}

// A final separator leaves a trailing empty piece, and an empty text gives one empty piece. The
// exception is the empty separator, for which an empty text gives no pieces at all. Separators of
// several bytes, and separators next to multi-byte code points, cut only between whole sequences.
TEST(Unitext, SplitsKeepEmptyPieces) {
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(Unitext::uSplit("a,b,", ","), (Pieces{"a", "b", ""}));
    EXPECT_EQ(Unitext::uSplit("", ","), (Pieces{""}));
    EXPECT_EQ(Unitext::uSplit("", ""), Pieces{});
    EXPECT_EQ(Unitext::uSplit("a::b", "::"), (Pieces{"a", "b"}));
    EXPECT_EQ(Unitext::uSplit(e_acute + "-" + e_acute, "-"), (Pieces{e_acute, e_acute}));
    // A truncated last sequence is cut at the end of the text.
    EXPECT_EQ(Unitext::uSplit("a\xE2\x82", ""), (Pieces{"a", "\xE2\x82"}));
}

// uCompare returns -1, 0 or 1 by code point. A proper prefix sorts first, and é (U+00E9) sorts
// after z (U+007A).
TEST(Unitext, ComparesByCodePoint) {
    EXPECT_EQ(Unitext::uCompare("a", "ab"), -1);
    EXPECT_EQ(Unitext::uCompare("ab", "b"), -1);
    EXPECT_EQ(Unitext::uCompare(e_acute, "z"), 1);
    EXPECT_EQ(Unitext::uCompare("ab", "a"), 1);
    EXPECT_EQ(Unitext::uCompare(mixed, mixed), 0);
    EXPECT_EQ(Unitext::uCompare("", ""), 0);
    // Unlike indexing, comparison decodes strictly. The stray continuation byte at byte offset 1
    // throws, and the Exception's value is that offset.
    EXPECT_EQ(thrown_by([] { Unitext::uCompare("a\x80", "ab"); }).value(), 1);
}

// Ill-formed UTF-8 as the Unicode Standard recommends reading it (its "maximal subpart"
// practice, chapter 3, Table 3-8): each longest start of a well-formed sequence, or else a
// single byte, is one U+FFFD, and the next character starts right after it. The expected code
// points are worked out from the table of well-formed sequences (Table 3-7); Python's
// bytes.decode("utf-8", "replace") gives the same.
struct IllFormed {
    // Label printed with a failing expectation.
    const char* what;
    std::string bytes;
    std::vector<int32_t> code_points;
};
// The code point that each ill-formed stretch in the table below reads as.
constexpr int32_t R = 0xFFFD;
// All entries contain replacements except the last two, which are well-formed. The strict check in
// the Utf8Impl test therefore expects exactly those two to validate.
const IllFormed ill_formed[] = {
    {"a Latin-1 e acute before a space",
     "caf\xE9 au lait",
     {'c', 'a', 'f', R, ' ', 'a', 'u', ' ', 'l', 'a', 'i', 't'}},
    {"a byte that leads nothing",
     "a\xF8"
     "b",
     {'a', R, 'b'}},
    {"0xFF",
     "ab\xFF"
     "cd",
     {'a', 'b', R, 'c', 'd'}},
    {"0xF5 and a continuation", "\xF5\x80", {R, R}},
    {"stray continuation bytes", "\x80\xBF", {R, R}},
    {"a stray continuation byte before letters",
     "\x80"
     "ab",
     {R, 'a', 'b'}},
    {"an overlong two-byte slash",
     "a\xC0\xAF"
     "b",
     {'a', R, R, 'b'}},
    {"an overlong three-byte form", "\xE0\x80\xAF", {R, R, R}},
    {"an overlong four-byte form", "\xF0\x80\x80\xAF", {R, R, R, R}},
    {"an encoded surrogate", "\xED\xA0\x80", {R, R, R}},
    {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
    {"a three-byte sequence cut by a letter", "\xE2\x82x", {R, 'x'}},
    {"a four-byte sequence cut by a letter",
     "\xF0\x9F\x98"
     "a",
     {R, 'a'}},
    {"a lead cut by another lead", "\xC2\xC2\xA9", {R, 0xA9}},
    {"cut by the end of the text", "A\xC3", {'A', R}},
    {"three bytes cut by the end", "\xF0\x9F\x98", {R}},
    {"two of four bytes cut by the end", "a\xF0\x9F", {'a', R}},
    {"the Standard's own example",
     "a\xF1\x80\x80\xE1\x80\xC2"
     "b\x80"
     "c\x80\xBF"
     "d",
     {'a', R, R, R, 'b', R, 'c', R, R, 'd'}},
    {"the edges of the well-formed ranges",
     "\xC2\x80\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     {0x80, 0x800, 0xD7FF, 0xE000, 0x10000, 0x10FFFF}},
    {"a well-formed replacement character", "\xEF\xBF\xBD", {R}},
};

// Re-encoding the expected code points gives back the original bytes only when no replacement was
// needed. So isValidString must be true for just those entries, which ties the strict reading to
// the lenient one.
TEST(Utf8Impl, EachIllFormedStretchIsOneReplacementAndWhatFollowsIsKept) {
    for (const IllFormed& c : ill_formed) {
        EXPECT_EQ(Utf8Impl::decode_replacing(c.bytes), c.code_points) << c.what;
        // The strict reading accepts exactly the texts that are their code points' encoding.
        EXPECT_EQ(InternalEncoding::isValidString(c.bytes),
                  Utf8::fromCodePoints(c.code_points) == c.bytes)
            << c.what;
    }
}

// Indexing by code point reads ill-formed text the same way, and never fails; for a
// well-formed text it counts as uLength does.
TEST(Unitext, CodePointsAtAnIndexReplaceIllFormedStretches) {
    // Each expected code point is read back by its own index. The indexing path must therefore
    // skip each replaced stretch by the same amount as decode_replacing, or later indexes would
    // drift.
    for (const IllFormed& c : ill_formed) {
        const auto count = static_cast<int32_t>(c.code_points.size());
        for (int32_t i = 0; i < count; ++i) {
            EXPECT_EQ(Unitext::uCodePointAt(c.bytes, i), c.code_points[size_t(i)])
                << c.what << " at " << i;
            // uCharAt returns the UTF-8 encoding of the same code point, so every U+FFFD comes
            // back as three bytes.
            EXPECT_EQ(Unitext::uCharAt(c.bytes, i), Utf8::fromCodePoint(c.code_points[size_t(i)]))
                << c.what << " at " << i;
        }
        // One past the last code point reads as 0, the same out-of-range answer as in well-formed
        // text.
        EXPECT_EQ(Unitext::uCodePointAt(c.bytes, count), 0) << c.what;
    }
    // A byte that leads no sequence is replaced on its own at index 0, and uCharAt gives the
    // replacement's three-byte encoding.
    EXPECT_EQ(Unitext::uCharAt("\xF8\x80\x80\x80", 0), "\xEF\xBF\xBD");
}

// Strict decoding at a byte offset throws InvalidCodeUnitSequence, and its value is the offset
// asked for. The kinds of bad sequence here are the ones in the ill_formed table. The offsets 2
// and -1 in "ab" show that reading outside the text is rejected the same way.
TEST(InternalEncoding, StrictDecodingRejectsIllFormedSequences) {
    struct Case {
        const char* bytes;
        int32_t offset;
    } rejected[] = {
        {"\x80", 0},
        {"\xC0\x80", 0},
        {"\xC1\xBF", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xED\xA0\x80", 0},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xF8\x80\x80\x80", 0},
        {"a\xC3", 1},
        {"ab", 2},
        {"ab", -1},
        {"\xE2\x82", 0},
        {"\xC3\x41", 0},
    };
    // The offset in each case is also the expected Exception value.
    for (const auto& c : rejected) {
        Exception e = thrown_by([&] { InternalEncoding::codePointAt(c.bytes, c.offset); });
        EXPECT_EQ(e.kind(), Exception::Kind::InvalidCodeUnitSequence) << c.bytes;
        EXPECT_EQ(e.value(), c.offset) << c.bytes;
    }
    // These are the lowest and highest values of each well-formed range, the same edges that the
    // ill_formed table expects to decode unchanged.
    struct Accepted {
        const char* bytes;
        int32_t code_point;
    } accepted[] = {
        {"\xC2\x80", 0x80},       {"\xE0\xA0\x80", 0x800},       {"\xED\x9F\xBF", 0xD7FF},
        {"\xEE\x80\x80", 0xE000}, {"\xF0\x90\x80\x80", 0x10000}, {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(InternalEncoding::codePointAt(c.bytes, 0), c.code_point);
}

// The empty text is valid. validate throws with the byte offset of the first bad sequence: "ab"
// plus the two-byte é puts the cut lead byte at offset 4.
TEST(InternalEncoding, ValidatesWholeTexts) {
    EXPECT_TRUE(InternalEncoding::isValidString(""));
    EXPECT_TRUE(InternalEncoding::isValidString(mixed));
    EXPECT_FALSE(InternalEncoding::isValidString("ab\xE2"));
    EXPECT_EQ(thrown_by([] { InternalEncoding::validate("ab" + e_acute + "\xE2"); }).value(), 4);
    // Counting never checks the bytes.
    EXPECT_EQ(Unitext::uLength("\x80\x80"), 2);
    // The cut lead byte still counts as one code point, so the length is 3 rather than 2.
    EXPECT_EQ(Unitext::uLength("ab\xE2"), 3);
}

// fromCodePoint encodes by value, so a four-byte value gives four bytes. fromCodePoints and
// uToString join the encodings of a whole list, and an empty list gives an empty text.
TEST(InternalEncoding, EncodesWithinTheCodeSpace) {
    EXPECT_EQ(InternalEncoding::fromCodePoint(0x1F600), grin);
    EXPECT_EQ(InternalEncoding::fromCodePoints(std::vector<int32_t>{0x61, 0xE9, 0x20AC}),
              "a" + e_acute + euro);
    EXPECT_EQ(Unitext::uToString(std::vector<int32_t>{}), "");

    // Values above 0x10FFFF throw InvalidCodePoint carrying the value.
    Exception e = thrown_by([] { InternalEncoding::fromCodePoint(0x110000); });
    EXPECT_EQ(e.kind(), Exception::Kind::InvalidCodePoint);
    EXPECT_EQ(e.value(), 0x110000);
    // text() renders the kind with the value in decimal; 1114112 is 0x110000.
    EXPECT_EQ(e.text(), "InvalidCodePoint(1114112)");
    EXPECT_EQ(thrown_by([] {
                  Unitext::uToString(std::vector<int32_t>{0x61, 0x110000});
              }).value(),
              0x110000);

    // Surrogates encode like any value, and validation then rejects them.
    std::string surrogate = InternalEncoding::fromCodePoint(0xD800);
    EXPECT_EQ(surrogate, "\xED\xA0\x80");
    EXPECT_FALSE(InternalEncoding::isValidString(surrogate));
    // A negative value keeps its low 8 bits.
    EXPECT_EQ(InternalEncoding::fromCodePoint(-1), "\xFF");
}

// Forward and backward moves step by the width each lead byte announces, and stop at 0 or at the
// text's length. Three steps from 0 reach 6, and 99 steps stop at 10. Minus 2 from 10 steps back
// over 😀 and € to 3. codePointCount(1, 6) counts é and €.
TEST(InternalEncoding, NavigatesByLeadByteWidths) {
    EXPECT_EQ(InternalEncoding::offsetByCodePoints(mixed, 0, 3), 6);
    EXPECT_EQ(InternalEncoding::offsetByCodePoints(mixed, 0, 99), 10);
    EXPECT_EQ(InternalEncoding::offsetByCodePoints(mixed, 10, -2), 3);
    EXPECT_EQ(InternalEncoding::backwardOffsetByCodePoints(mixed, 10, 99), 0);
    EXPECT_EQ(InternalEncoding::codePointCount(mixed, 1, 6), 2);
    // codePointWidthBefore gives the width of the sequence ending at an offset: 4 before the end,
    // and 2 before €'s offset 3. At 0, or over stray continuation bytes, it answers 1.
    EXPECT_EQ(InternalEncoding::codePointWidthBefore(mixed, 10), 4);
    EXPECT_EQ(InternalEncoding::codePointWidthBefore(mixed, 3), 2);
    EXPECT_EQ(InternalEncoding::codePointWidthBefore(mixed, 0), 1);
    EXPECT_EQ(InternalEncoding::codePointWidthBefore("\x80\x80", 2), 1);
    // At the end offset 10 the width is 1, because codeUnitAt reads 0 there.
    EXPECT_EQ(InternalEncoding::codePointWidthAt(mixed, 6), 4);
    EXPECT_EQ(InternalEncoding::codePointWidthAt(mixed, 10), 1);
    // charAt takes a byte offset and returns the whole sequence starting there; codeUnitAt returns
    // one raw byte.
    EXPECT_EQ(InternalEncoding::charAt(mixed, 3), euro);
    EXPECT_EQ(InternalEncoding::codeUnitAt(mixed, 1), 0xC3);
    EXPECT_EQ(InternalEncoding::codeUnitAt(mixed, 10), 0);
    // A forward step over a truncated last sequence ends past the text.
    EXPECT_EQ(InternalEncoding::offsetByCodePoints("a\xE2", 1, 1), 4);
    // charAt stops at the text's end, so the cut lead gives one byte, even though the step above
    // counted three.
    EXPECT_EQ(InternalEncoding::charAt("a\xE2", 1), "\xE2");

    // Width depends only on the lead byte's range. Bytes 0x00 to 0xBF count 1, which includes
    // continuation bytes. 0xC0 to 0xDF count 2, 0xE0 to 0xEF count 3, 0xF0 to 0xF7 count 4, and
    // 0xF8 upward count 1.
    struct Width {
        int32_t lead;
        int32_t width;
    } widths[] = {{0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2},
                  {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 1}, {0xFF, 1}};
    for (const auto& w : widths) EXPECT_EQ(Utf8Impl::code_point_width(w.lead), w.width) << w.lead;
}

TEST(InternalEncoding, OffsetsAtTheEndsOfTheIntegerRangeStayLenient) {
    // Outside the text every byte reads as 0 and is one step wide; nothing here
    // may overflow or walk the whole range byte by byte.
    EXPECT_EQ(InternalEncoding::codePointWidthBefore(mixed, INT32_MIN), 1);
    EXPECT_EQ(InternalEncoding::codePointWidthBefore(mixed, INT32_MIN + 3), 1);
    EXPECT_EQ(InternalEncoding::codePointWidthBefore(mixed, INT32_MAX), 1);
    EXPECT_EQ(Utf8::codePointWidthBefore("", INT32_MIN), 1);
    EXPECT_EQ(InternalEncoding::codePointWidthAt(mixed, INT32_MIN), 1);
    EXPECT_EQ(thrown_by([] { InternalEncoding::codePointAt(mixed, INT32_MAX); }).value(),
              INT32_MAX);
    EXPECT_EQ(thrown_by([] { InternalEncoding::codePointAt(mixed, INT32_MIN); }).value(),
              INT32_MIN);

    // Outside the text each byte is one step. From INT32_MIN, INT32_MAX steps therefore land at -1
    // without overflowing. From -3, five steps pass three out-of-text bytes, then a and é, and end
    // at 3.
    EXPECT_EQ(InternalEncoding::offsetByCodePoints(mixed, INT32_MIN, INT32_MAX), -1);
    EXPECT_EQ(InternalEncoding::offsetByCodePoints(mixed, -3, 5), 3);
    // A negative count moves backwards. From INT32_MAX it stops at 0. From 13, five steps back
    // pass 12, 11 and 10 byte by byte, then 😀 and €, ending at 3.
    EXPECT_EQ(InternalEncoding::offsetByCodePoints(mixed, INT32_MAX, INT32_MIN), 0);
    EXPECT_EQ(InternalEncoding::offsetByCodePoints(mixed, 13, -5), 3);
    // backwardOffsetByCodePoints also stops at 0 from INT32_MAX, and a count of INT32_MIN leaves
    // the offset where it was.
    EXPECT_EQ(InternalEncoding::backwardOffsetByCodePoints(mixed, INT32_MAX, INT32_MAX), 0);
    EXPECT_EQ(InternalEncoding::backwardOffsetByCodePoints(mixed, INT32_MAX, INT32_MIN), INT32_MAX);

    struct Count {
        int32_t begin;
        int32_t end;
        int32_t count;
    } counts[] = {
        {-3, 6, 6},                   // three bytes before the text, then a, é, €
        {8, 12, 4},                   // two continuation bytes of 😀, then two past the end
        {INT32_MIN, 0, INT32_MAX},    // 2^31 steps stop at the largest count
        {INT32_MIN, INT32_MAX, INT32_MAX},
        {0, INT32_MAX, INT32_MAX - 10 + 4},
        {INT32_MAX, INT32_MIN, 0},
    };
    // The count saturates at INT32_MAX, and an end before the begin counts 0. For 0..INT32_MAX the
    // 10 bytes of text hold 4 code points and every other byte is one step, which gives INT32_MAX
    // - 10 + 4.
    for (const auto& c : counts)
        EXPECT_EQ(InternalEncoding::codePointCount(mixed, c.begin, c.end), c.count)
            << c.begin << ".." << c.end;
}

// Utf8::substr works in bytes. A negative start counts back from the end and clamps at 0, and a
// length past the end is cut short. A start at the end, or a negative length, gives the empty
// string.
TEST(Utf8, BytePiecesAndBuffers) {
    EXPECT_EQ(Utf8::substr("hello", 1, 3), "ell");
    EXPECT_EQ(Utf8::substr("hello", -3), "llo");
    EXPECT_EQ(Utf8::substr("hello", -9, 2), "he");
    EXPECT_EQ(Utf8::substr("hello", 4, 9), "o");
    EXPECT_EQ(Utf8::substr("hello", 5), "");
    EXPECT_EQ(Utf8::substr("hello", 1, -1), "");
    // toBytes and ofBytes round-trip a text through a byte buffer.
    Utf8::Bytes bytes = Utf8::toBytes(e_acute);
    EXPECT_EQ(bytes, (Utf8::Bytes{0xC3, 0xA9}));
    EXPECT_EQ(StringU8::ofBytes(bytes), e_acute);
    // get_length counts bytes, 10 for the same text that uLength counts as 4.
    EXPECT_EQ(StringU8::get_length(mixed), 10);
    EXPECT_EQ(InternalEncoding::get_internalEncoding(), "UTF-8");
}

// The surrogate helpers split a supplementary code point into a high and a low half and join the
// halves back: 0x1F600 gives 0xD83D and 0xDE00.
TEST(Unicode, SurrogatesAndScalars) {
    EXPECT_EQ(Unicode::decodeSurrogate(0xD83D, 0xDE00), 0x1F600);
    EXPECT_EQ(Unicode::encodeHighSurrogate(0x1F600), 0xD83D);
    EXPECT_EQ(Unicode::encodeLowSurrogate(0x1F600), 0xDE00);
    EXPECT_TRUE(Unicode::isHighSurrogate(0xDBFF));
    EXPECT_FALSE(Unicode::isHighSurrogate(0xDC00));
    EXPECT_TRUE(Unicode::isLowSurrogate(0xDFFF));
    EXPECT_FALSE(Unicode::isLowSurrogate(0xE000));

    // isScalar rejects negatives, the surrogate range and values above 0x10FFFF. CodePoint::create
    // returns a scalar unchanged and throws with the value for anything else.
    for (int32_t value : {0, 0xD7FF, 0xE000, 0x10FFFF}) {
        EXPECT_TRUE(Unicode::isScalar(value));
        EXPECT_EQ(CodePoint::create(value), value);
    }
    for (int32_t value : {-1, 0xD800, 0xDFFF, 0x110000}) {
        EXPECT_FALSE(Unicode::isScalar(value));
        EXPECT_EQ(thrown_by([&] { CodePoint::create(value); }).value(), value);
    }
    // cons prepends and snoc appends a code point's UTF-8 encoding. addInt, sub and subInt act on
    // the integer values.
    EXPECT_EQ(CodePoint::cons(0xE9, "x"), e_acute + "x");
    EXPECT_EQ(CodePoint::snoc("x", 0x20AC), "x" + euro);
    EXPECT_EQ(CodePoint::addInt(0x61, 1), 0x62);
    EXPECT_EQ(CodePoint::sub(0x62, 0x61), 1);
    EXPECT_EQ(CodePoint::subInt(0x62, 2), 0x60);
}

// CodePointIter yields code points in order, and hasNext is false at once for an empty text.
TEST(CodePointIter, WalkCodePointsAndOffsets) {
    CodePointIter empty = Unitext::uIterator("");
    EXPECT_FALSE(empty.hasNext());

    CodePointIter one = Unitext::uIterator(e_acute);
    ASSERT_TRUE(one.hasNext());
    EXPECT_EQ(one.next(), 0xE9);
    EXPECT_FALSE(one.hasNext());

    std::vector<int32_t> seen;
    for (CodePointIter it(mixed); it.hasNext();) seen.push_back(it.next());
    EXPECT_EQ(seen, (std::vector<int32_t>{0x61, 0xE9, 0x20AC, 0x1F600}));

    std::vector<int32_t> offsets;
    // InternalEncodingIter(text, begin, end) yields the byte offset of each code point that starts
    // in the range, so 1..6 gives é at 1 and € at 3.
    for (InternalEncodingIter it(mixed, 1, 6); it.hasNext();) offsets.push_back(it.next());
    EXPECT_EQ(offsets, (std::vector<int32_t>{1, 3}));

    // The iterator decodes strictly. The first next() reads a, and the second throws with the bad
    // byte's offset, 1.
    CodePointIter broken("a\x80");
    broken.next();
    EXPECT_EQ(thrown_by([&] { broken.next(); }).value(), 1);
}

}  // namespace
