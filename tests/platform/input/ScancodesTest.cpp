/*
 * Tests the scan code constants, their name table and name(). In declaration order, the constants
 * must count up through five runs: 4–129, 133–164, 176–221, 224–231 and 257–284, leaving the gaps
 * between runs empty. scancode_names holds 283 optional entries indexed by code. name() gives an
 * entry's text, or an empty string when the entry is absent or the code is outside the table.
 * Apart from the enter and meta keys, every name in the table's range must equal what
 * SDL_GetScancodeName gives.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/input/Scancodes.h"

namespace {

using loom::systems::input::Scancodes;
using S = Scancodes;

// Every key constant in declaration order; they must count up through five
// runs and leave the gaps between them empty.
TEST(Scancodes, ConstantsFillFiveRunsInOrder) {
    // clang-format off
    const std::vector<int32_t> declared = {
        S::key_a, S::key_b, S::key_c, S::key_d, S::key_e, S::key_f, S::key_g, S::key_h, S::key_i,
        S::key_j, S::key_k, S::key_l, S::key_m, S::key_n, S::key_o, S::key_p, S::key_q, S::key_r,
        S::key_s, S::key_t, S::key_u, S::key_v, S::key_w, S::key_x, S::key_y, S::key_z, S::key_1,
        S::key_2, S::key_3, S::key_4, S::key_5, S::key_6, S::key_7, S::key_8, S::key_9, S::key_0,
        S::enter, S::escape, S::backspace, S::tab, S::space, S::minus, S::equals, S::leftbracket,
        S::rightbracket, S::backslash, S::nonushash, S::semicolon, S::apostrophe, S::grave,
        S::comma, S::period, S::slash, S::capslock, S::f1, S::f2, S::f3, S::f4, S::f5, S::f6, S::f7,
        S::f8, S::f9, S::f10, S::f11, S::f12, S::printscreen, S::scrolllock, S::pause, S::insert,
        S::home, S::pageup, S::delete_, S::end, S::pagedown, S::right, S::left, S::down, S::up,
        S::numlockclear, S::kp_divide, S::kp_multiply, S::kp_minus, S::kp_plus, S::kp_enter,
        S::kp_1, S::kp_2, S::kp_3, S::kp_4, S::kp_5, S::kp_6, S::kp_7, S::kp_8, S::kp_9, S::kp_0,
        S::kp_period, S::nonusbackslash, S::application, S::power, S::kp_equals, S::f13, S::f14,
        S::f15, S::f16, S::f17, S::f18, S::f19, S::f20, S::f21, S::f22, S::f23, S::f24, S::execute,
        S::help, S::menu, S::select, S::stop, S::again, S::undo, S::cut, S::copy, S::paste, S::find,
        S::mute, S::volumeup, S::volumedown, S::kp_comma, S::kp_equalsas400, S::international1,
        S::international2, S::international3, S::international4, S::international5,
        S::international6, S::international7, S::international8, S::international9, S::lang1,
        S::lang2, S::lang3, S::lang4, S::lang5, S::lang6, S::lang7, S::lang8, S::lang9, S::alterase,
        S::sysreq, S::cancel, S::clear, S::prior, S::return2, S::separator, S::out, S::oper,
        S::clearagain, S::crsel, S::exsel, S::kp_00, S::kp_000, S::thousandsseparator,
        S::decimalseparator, S::currencyunit, S::currencysubunit, S::kp_leftparen, S::kp_rightparen,
        S::kp_leftbrace, S::kp_rightbrace, S::kp_tab, S::kp_backspace, S::kp_a, S::kp_b, S::kp_c,
        S::kp_d, S::kp_e, S::kp_f, S::kp_xor, S::kp_power, S::kp_percent, S::kp_less, S::kp_greater,
        S::kp_ampersand, S::kp_dblampersand, S::kp_verticalbar, S::kp_dblverticalbar, S::kp_colon,
        S::kp_hash, S::kp_space, S::kp_at, S::kp_exclam, S::kp_memstore, S::kp_memrecall,
        S::kp_memclear, S::kp_memadd, S::kp_memsubtract, S::kp_memmultiply, S::kp_memdivide,
        S::kp_plusminus, S::kp_clear, S::kp_clearentry, S::kp_binary, S::kp_octal, S::kp_decimal,
        S::kp_hexadecimal, S::lctrl, S::lshift, S::lalt, S::lmeta, S::rctrl, S::rshift, S::ralt,
        S::rmeta, S::mode, S::audionext, S::audioprev, S::audiostop, S::audioplay, S::audiomute,
        S::mediaselect, S::www, S::mail, S::calculator, S::computer, S::ac_search, S::ac_home,
        S::ac_back, S::ac_forward, S::ac_stop, S::ac_refresh, S::ac_bookmarks, S::brightnessdown,
        S::brightnessup, S::displayswitch, S::kbdillumtoggle, S::kbdillumdown, S::kbdillumup,
        S::eject, S::sleep, S::app1, S::app2,
    };
    // clang-format on
    std::vector<int32_t> expected;
    // The runs hold 126, 32, 46, 8 and 28 values, 240 in all. The declared list must equal them
    // element for element, so a constant out of order, doubled or skipped fails.
    for (auto [first, last] : {std::pair{4, 129}, {133, 164}, {176, 221}, {224, 231}, {257, 284}}) {
        for (int32_t v = first; v <= last; ++v) expected.push_back(v);
    }
    EXPECT_EQ(declared, expected);
    // unknown is 0, below the first run, and MASK is bit 30, the bit that Keycodes ORs onto scan
    // codes.
    EXPECT_EQ(S::unknown, 0);
    EXPECT_EQ(S::MASK, 0x40000000);
}

// Spot checks cover each kind of name: letters in capitals, punctuation as its character, keypad
// keys prefixed "Keypad", and the left and right modifiers spelled out. return2 shares "Enter"
// with enter.
TEST(Scancodes, TellingNames) {
    struct Case {
        int32_t code;
        const char* name;
    };
    // Names are compared as exact strings, so a case or spacing difference such as
    // "CurrencySubUnit" fails.
    const Case cases[] = {
        {S::key_a, "A"},
        {S::key_z, "Z"},
        {S::key_1, "1"},
        {S::key_9, "9"},
        {S::key_0, "0"},
        {S::enter, "Enter"},
        {S::escape, "Escape"},
        {S::backspace, "Backspace"},
        {S::space, "Space"},
        {S::minus, "-"},
        {S::equals, "="},
        {S::leftbracket, "["},
        {S::rightbracket, "]"},
        {S::backslash, "\\"},
        {S::nonushash, "#"},
        {S::semicolon, ";"},
        {S::apostrophe, "'"},
        {S::grave, "`"},
        {S::comma, ","},
        {S::period, "."},
        {S::slash, "/"},
        {S::capslock, "CapsLock"},
        {S::f1, "F1"},
        {S::printscreen, "PrintScreen"},
        {S::delete_, "Delete"},
        {S::right, "Right"},
        {S::numlockclear, "Numlock"},
        {S::kp_divide, "Keypad /"},
        {S::kp_enter, "Keypad Enter"},
        {S::kp_period, "Keypad ."},
        {S::application, "Application"},
        {S::kp_equalsas400, "Keypad = (AS400)"},
        {S::alterase, "AltErase"},
        {S::return2, "Enter"},
        {S::clearagain, "Clear / Again"},
        {S::thousandsseparator, "ThousandsSeparator"},
        {S::currencysubunit, "CurrencySubUnit"},
        {S::kp_xor, "Keypad XOR"},
        {S::kp_power, "Keypad ^"},
        {S::kp_dblampersand, "Keypad &&"},
        {S::kp_plusminus, "Keypad +/-"},
        {S::kp_clearentry, "Keypad ClearEntry"},
        {S::lctrl, "Left Ctrl"},
        {S::lmeta, "Left Meta"},
        {S::ralt, "Right Alt"},
        {S::rmeta, "Right Meta"},
        {S::mode, "ModeSwitch"},
        {S::www, "WWW"},
        {S::ac_search, "AC Search"},
        {S::ac_bookmarks, "AC Bookmarks"},
        {S::kbdillumtoggle, "KBDIllumToggle"},
        {S::sleep, "Sleep"},
    };
    for (const auto& c : cases) EXPECT_EQ(S::name(c.code), c.name) << "scan code " << c.code;
}

TEST(Scancodes, NamesAreEmptyWithoutAnEntryOrOutOfRange) {
    std::set<int32_t> absent;
    // Indices with no name are those before key_a (0 to 3) and the gaps between runs. The list
    // also includes 100 and 135 to 152, which lie inside runs, so those declared constants have no
    // name either.
    for (auto [first, last] : {std::pair{0, 3},
                               {100, 100},
                               {130, 132},
                               {135, 152},
                               {165, 175},
                               {222, 223},
                               {232, 256}}) {
        for (int32_t v = first; v <= last; ++v) absent.insert(v);
    }
    // With 283 entries, the indices run from 0 to 282, so app1 (283) and app2 (284) fall past the
    // end and give empty names.
    ASSERT_EQ(S::scancode_names.size(), 283u);
    for (int32_t s = 0; s < 283; ++s) {
        // For each index, both the table entry and name() must agree with the absent set: empty
        // exactly when the index is listed there.
        EXPECT_EQ(!S::scancode_names[static_cast<size_t>(s)].has_value(), absent.count(s) == 1)
            << "scan code " << s;
        EXPECT_EQ(S::name(s).empty(), absent.count(s) == 1) << "scan code " << s;
    }
    // Codes past the table, negative values, INT_MAX and the bare mask all give an empty string
    // rather than an out-of-range read.
    for (int32_t s : {S::app1, S::app2, -1, INT_MIN, INT_MAX, S::MASK}) {
        EXPECT_EQ(S::name(s), "") << "scan code " << s;
    }
}

// Apart from the enter and meta keys, the names are the ones SDL itself gives.
TEST(Scancodes, NamesMatchSdlApartFromEnterAndMeta) {
    // These four keys carry their own names, which differ from SDL's: both enter codes read
    // "Enter", and the meta keys read "Left Meta" and "Right Meta".
    const std::set<int32_t> own = {S::enter, S::return2, S::lmeta, S::rmeta};
    for (int32_t s = 0; s < 283; ++s) {
        if (own.count(s)) continue;
        // Every other index from 0 to 282 is compared with SDL's name, including the absent ones,
        // so SDL is also expected to give an empty name there.
        EXPECT_EQ(S::name(s), SDL_GetScancodeName(static_cast<SDL_Scancode>(s)))
            << "scan code " << s;
    }
}

}  // namespace
