/*
 * Converts key codes to scan codes and to display text. A code with Scancodes::MASK set already
 * carries its scan code, so both directions just clear the mask. A character code goes through
 * character_scan's fixed list and ranges, and name() either borrows a scan code's name or encodes
 * the character as UTF-8.
 */
#include "platform/input/Keycodes.h"

namespace loom::systems::input {

namespace {

// Character keys whose position does not depend on the layout.
int32_t character_scan(int32_t keycode) {
    // Keys that type the same character on any layout; any other character, such as '!' or 'A',
    // ends as unknown.
    switch (keycode) {
        case Keycodes::backspace:
            return Scancodes::backspace;
        case Keycodes::tab:
            return Scancodes::tab;
        case Keycodes::enter:
            return Scancodes::enter;
        case Keycodes::escape:
            return Scancodes::escape;
        case Keycodes::space:
            return Scancodes::space;
        case Keycodes::slash:
            return Scancodes::slash;
        // Kept apart from the range below, since the scan codes run 1 to 9 then 0 while the
        // characters run 0 to 9.
        case Keycodes::key_0:
            return Scancodes::key_0;
        case Keycodes::semicolon:
            return Scancodes::semicolon;
        case Keycodes::equals:
            return Scancodes::equals;
        case Keycodes::leftbracket:
            return Scancodes::leftbracket;
        case Keycodes::backslash:
            return Scancodes::backslash;
        case Keycodes::rightbracket:
            return Scancodes::rightbracket;
        case Keycodes::backquote:
            return Scancodes::grave;
        default:
            break;
    }
    // key_5 (53) gives Scancodes::key_1 + 4.
    if (keycode >= Keycodes::key_1 && keycode <= Keycodes::key_9) {
        return Scancodes::key_1 + (keycode - Keycodes::key_1);
    }
    // key_c (99) gives Scancodes::key_a + 2.
    if (keycode >= Keycodes::key_a && keycode <= Keycodes::key_z) {
        return Scancodes::key_a + (keycode - Keycodes::key_a);
    }
    return Scancodes::unknown;
}

// One code point as one to four UTF-8 bytes: 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC.
std::string utf8(uint32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

int32_t Keycodes::to_scan(int32_t keycode) {
    // Undoes from_scan for masked codes.
    if ((keycode & Scancodes::MASK) != 0) return keycode & ~Scancodes::MASK;
    return character_scan(keycode);
}

std::string Keycodes::name(int32_t keycode) {
    if ((keycode & Scancodes::MASK) != 0) return Scancodes::name(keycode & ~Scancodes::MASK);
    // Control and blank characters would show as invisible text, so these borrow their scan code's
    // name.
    switch (keycode) {
        case backspace:
            return Scancodes::name(Scancodes::backspace);
        case tab:
            return Scancodes::name(Scancodes::tab);
        case enter:
            return Scancodes::name(Scancodes::enter);
        case escape:
            return Scancodes::name(Scancodes::escape);
        case space:
            return Scancodes::name(Scancodes::space);
        case delete_:
            return Scancodes::name(Scancodes::delete_);
        default:
            break;
    }
    // Beyond Unicode there is no character to name.
    if (keycode < 0 || keycode > 0x10FFFF) return {};
    return utf8(static_cast<uint32_t>(keycode));
}

}  // namespace loom::systems::input
