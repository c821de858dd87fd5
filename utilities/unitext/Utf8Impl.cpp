#include "utilities/unitext/Utf8Impl.h"

#include "utilities/unitext/Exception.h"

namespace kiln::utils::unitext {

namespace {
bool is_continuation(int32_t unit) {
    return (unit & 0xC0) == 0x80;
}
}  // namespace

int32_t Utf8Impl::code_point_width(int32_t lead) {
    if (lead < 0xC0) return 1;  // ASCII, and a stray continuation byte
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    if (lead < 0xF8) return 4;
    return 1;
}

int32_t Utf8Impl::find_prev_code_point(const UnitReader& codeUnitAt, int32_t index) {
    // Before offset 0 every byte reads as 0, a width of 1; checked first so
    // that index - 4 cannot overflow.
    if (index <= 0) return 1;
    int32_t last = codeUnitAt(index - 1);
    if (last < 0x80 || last >= 0xC0) return 1;
    if ((codeUnitAt(index - 2) & 0xE0) == 0xC0) return 2;
    if ((codeUnitAt(index - 3) & 0xF0) == 0xE0) return 3;
    if ((codeUnitAt(index - 4) & 0xF8) == 0xF0) return 4;
    return 1;
}

void Utf8Impl::encode_code_point(const UnitWriter& addUnit, int32_t c) {
    if (c <= 0x7F) {
        addUnit(c);
    } else if (c <= 0x7FF) {
        addUnit(0xC0 | (c >> 6));
        addUnit(0x80 | (c & 0x3F));
    } else if (c <= 0xFFFF) {
        addUnit(0xE0 | (c >> 12));
        addUnit(0x80 | ((c >> 6) & 0x3F));
        addUnit(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        addUnit(0xF0 | (c >> 18));
        addUnit(0x80 | ((c >> 12) & 0x3F));
        addUnit(0x80 | ((c >> 6) & 0x3F));
        addUnit(0x80 | (c & 0x3F));
    } else {
        throw Exception::InvalidCodePoint(c);
    }
}

int32_t Utf8Impl::decode_code_point(int32_t length, const UnitReader& codeUnitAt, int32_t index) {
    auto fail = [index] { return Exception::InvalidCodeUnitSequence(index); };
    // A missing byte is reported before the lead's range is judged, so a
    // truncated sequence fails like an ill-formed one.
    // Bytes are addressed by their distance from `index`, which is checked
    // against the room left before being added, so no sum can overflow.
    if (index < 0 || index >= length) throw fail();
    auto unit = [&](int32_t ahead) {
        if (ahead >= length - index) throw fail();
        return codeUnitAt(index + ahead);
    };

    int32_t u1 = unit(0);
    if (u1 < 0x80) return u1;
    if (u1 < 0xC0) throw fail();

    int32_t u2 = unit(1);
    if (u1 < 0xE0) {
        if ((u1 & 0x1E) != 0 && is_continuation(u2)) return ((u1 & 0x1F) << 6) | (u2 & 0x3F);
        throw fail();
    }

    int32_t u3 = unit(2);
    if (u1 < 0xF0) {
        bool not_overlong = (u1 & 0x0F) != 0 || (u2 & 0x20) != 0;
        bool not_surrogate = !(u1 == 0xED && u2 >= 0xA0);
        if (not_overlong && not_surrogate && is_continuation(u2) && is_continuation(u3)) {
            return ((u1 & 0x0F) << 12) | ((u2 & 0x3F) << 6) | (u3 & 0x3F);
        }
        throw fail();
    }

    int32_t u4 = unit(3);
    if (u1 >= 0xF8) throw fail();
    bool not_overlong = (u1 & 0x07) != 0 || (u2 & 0x30) != 0;
    bool in_range = u1 <= 0xF4 && !(u1 == 0xF4 && u2 > 0x8F);
    if (not_overlong && in_range && is_continuation(u2) && is_continuation(u3) &&
        is_continuation(u4)) {
        return ((u1 & 0x07) << 18) | ((u2 & 0x3F) << 12) | ((u3 & 0x3F) << 6) | (u4 & 0x3F);
    }
    throw fail();
}

}  // namespace kiln::utils::unitext
