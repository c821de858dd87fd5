/*
 * Reads a starting text, then applies a stream of UTF-8 operations to it, one of 28 chosen by each
 * step's byte, and checks what each result must satisfy. Those checks cover code units that are
 * bytes, widths from 1 to 4, substrings that occur in the text, offsets that move only in their
 * direction, indices within the text and antisymmetric comparison. The text is shared by all
 * steps: case 26 replaces it and case 27 extends it. A unitext Exception ends only its own step;
 * any other exception escapes as a fault.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "utilities/unitext/CodePoint.h"
#include "utilities/unitext/CodePointIter.h"
#include "utilities/unitext/Exception.h"
#include "utilities/unitext/InternalEncoding.h"
#include "utilities/unitext/InternalEncodingIter.h"
#include "utilities/unitext/Unitext.h"
#include "utilities/unitext/Utf8.h"
#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"

namespace cellarnix::fuzz {

namespace {

using kiln::utils::unitext::CodePointIter;
using kiln::utils::unitext::Exception;
using kiln::utils::unitext::InternalEncoding;
using kiln::utils::unitext::InternalEncodingIter;
using kiln::utils::unitext::Unitext;
namespace Utf8 = kiln::utils::unitext::Utf8;
namespace CodePoint = kiln::utils::unitext::CodePoint;

// Work that walks from one offset to another is linear in their distance; those offsets are
// kept near the text so that a run stays short. Every other index takes any 32-bit value.
int32_t near(Input& in, const std::string& s) {
    // For a 10-byte text, indices are drawn from about -8 to 18, so positions both before the
    // start and past the end are tried.
    return in.in_range(-8, static_cast<int32_t>(s.size()) + 8);
}

// The flag byte is read first; an odd flag gives no value and consumes no integer.
std::optional<int32_t> maybe(Input& in) {
    uint8_t pick = in.byte();
    if (pick & 1) return std::nullopt;
    return in.i32();
}

void is_piece_of(const std::string& piece, const std::string& s, const char* what) {
    // This checks only that the piece occurs somewhere in s as bytes, not where it occurs.
    check(piece.empty() || s.find(piece) != std::string::npos, what);
}

void step(Input& in, std::string& s) {
    // Taken before the switch; the cases that compare against it leave s unchanged, so it still
    // equals the size there.
    const int32_t length = static_cast<int32_t>(s.size());
    switch (in.byte() % 28) {
        case 0: {
            int32_t unit = Utf8::codeUnitAt(s, in.i32());
            // A unit must fit in one byte, so a negative value, such as a sign-extended char,
            // fails.
            check(unit >= 0 && unit <= 255, "a code unit is a byte");
            break;
        }
        case 1:
            InternalEncoding::codePointAt(s, in.i32());
            break;
        case 2:
            is_piece_of(InternalEncoding::charAt(s, in.i32()), s, "charAt is a piece of the text");
            break;
        case 3: {
            // The first bound goes into a named local because C++ leaves the order of evaluating
            // function arguments unspecified, and that would make the input bytes read in an
            // unpredictable order; the same holds wherever a value is read before its call.
            int32_t from = near(in, s);
            InternalEncoding::codePointCount(s, from, near(in, s));
            break;
        }
        case 4: {
            int32_t width = InternalEncoding::codePointWidthAt(s, in.i32());
            check(width >= 1 && width <= 4, "a width is 1 to 4");
            break;
        }
        case 5: {
            int32_t width = InternalEncoding::codePointWidthBefore(s, in.i32());
            check(width >= 1 && width <= 4, "a width before is 1 to 4");
            break;
        }
        case 6: {
            int32_t index = near(in, s);
            InternalEncoding::offsetByCodePoints(s, index, in.i32());
            break;
        }
        case 7: {
            int32_t index = near(in, s);
            InternalEncoding::backwardOffsetByCodePoints(s, index, in.i32());
            break;
        }
        case 8: {
            int32_t pos = in.i32();
            is_piece_of(Utf8::substr(s, pos, maybe(in)), s, "substr is a piece of the text");
            break;
        }
        case 9:
            // validate runs only on text that isValidString accepts, so a throw there would be a
            // disagreement between the two, which is swallowed as an Exception.
            if (InternalEncoding::isValidString(s)) InternalEncoding::validate(s);
            break;
        case 10: {
            int32_t index = near(in, s);
            int32_t offset = Utf8::forward_offset_by_code_points(s, index, in.i32());
            // This must hold for any count, negative ones included.
            check(offset >= index, "a forward offset does not go back");
            break;
        }
        case 11: {
            int32_t index = near(in, s);
            int32_t offset = Utf8::backward_offset_by_code_points(s, index, in.i32());
            check(offset <= index, "a backward offset does not go forward");
            break;
        }
        case 12: {
            std::string encoded = InternalEncoding::fromCodePoint(in.i32());
            // An invalid code point is expected to throw, which is caught; any value that is
            // returned must take 1 to 4 bytes.
            check(!encoded.empty() && encoded.size() <= 4, "a code point takes 1 to 4 bytes");
            break;
        }
        case 13: {
            int32_t count = Unitext::uLength(s);
            // For example, "é" is 2 bytes but one code point.
            check(count >= 0 && count <= length, "no more code points than bytes");
            break;
        }
        case 14:
            Unitext::uCharAt(s, in.i32());
            break;
        case 15:
            Unitext::uCodePointAt(s, in.i32());
            Unitext::uCharCodeAt(s, in.i32());
            break;
        case 16: {
            std::string value = in.text();
            int32_t found = Unitext::uIndexOf(s, value, maybe(in));
            // -1 means not found; the upper bound is the length rather than length - 1, to allow a
            // match at the very end.
            check(found >= -1 && found <= length, "an index found lies in the text");
            break;
        }
        case 17: {
            std::string value = in.text();
            int32_t found = Unitext::uLastIndexOf(s, value, maybe(in));
            check(found >= -1 && found <= length, "an index found lies in the text");
            break;
        }
        case 18: {
            std::string delimiter = in.text();
            std::vector<std::string> pieces = Unitext::uSplit(s, delimiter);
            for (const auto& piece : pieces) is_piece_of(piece, s, "a split piece is a piece");
            break;
        }
        case 19: {
            int32_t start = in.i32();
            is_piece_of(Unitext::uSubstr(s, start, maybe(in)), s, "uSubstr is a piece");
            break;
        }
        case 20: {
            int32_t start = in.i32();
            is_piece_of(Unitext::uSubstring(s, start, maybe(in)), s, "uSubstring is a piece");
            break;
        }
        case 21: {
            std::string other = in.text();
            int32_t order = Unitext::uCompare(s, other);
            check(order == -Unitext::uCompare(other, s), "comparison is antisymmetric");
            break;
        }
        case 22: {
            // Walks to the end; only that the walk stops and stays in bounds is tested.
            CodePointIter iter = Unitext::uIterator(s);
            while (iter.hasNext()) iter.next();
            break;
        }
        case 23: {
            int32_t from = near(in, s);
            InternalEncodingIter iter(s, from, near(in, s));
            while (iter.hasNext()) iter.next();
            break;
        }
        case 24: {
            std::vector<int32_t> points;
            // Up to seven code points, each any 32-bit value, valid or not.
            for (uint8_t n = in.byte() % 8; n > 0; --n) points.push_back(in.i32());
            Unitext::uToString(points);
            break;
        }
        case 25: {
            int32_t point = in.i32();
            // The results are discarded, so all five calls receive the same point.
            CodePoint::addInt(point, in.i32());
            CodePoint::subInt(point, in.i32());
            CodePoint::create(point);
            CodePoint::cons(point, s);
            CodePoint::snoc(s, point);
            break;
        }
        case 26:
            // Later steps work on another text.
            s = in.text();
            break;
        case 27:
            s += in.text();
            break;
    }
}

}  // namespace

// Layout: the text (a length byte and its bytes), then steps, each an operation byte and its
// arguments (32-bit integers, texts, and a flag byte before an optional integer).
int fuzz_unitext(const uint8_t* data, size_t size) {
    Input in(data, size);
    // Per the layout, the starting text comes before the first step.
    std::string s = in.text();
    while (!in.empty()) {
        try {
            step(in, s);
        } catch (const Exception&) {
            // An invalid code point or an ill-formed sequence, reported by design.
        }
    }
    return 0;
}

}  // namespace cellarnix::fuzz
