/*
 * Gives every key one 32-bit number by what it means. A key that types a character is numbered by
 * that character's code, and a key without one by its scan code with Scancodes::MASK set, so the
 * two kinds never collide as long as characters stay below the mask. The constants are only names
 * for such numbers. from_scan and to_scan convert between a masked key code and a scan code.
 * name() turns any number into display text, through Scancodes' name table or the character
 * itself.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/input/Scancodes.h"

namespace loom::systems::input {

// What a key means on the layout in use: the character it types, or for a key
// without a character its scan code with Scancodes::MASK set. The numbering is
// SDL2's, since key events carry SDL's key code through unchanged.
class Keycodes {
public:
    // Only static members, so the class is never instantiated and serves as a scope for constants
    // and converters.
    Keycodes() = delete;

    // The layout-independent key code of a position: the scan code with MASK set.
    static constexpr int32_t from_scan(int32_t scancode) { return scancode | Scancodes::MASK; }

    // The scan code of a key code; Scancodes::unknown for a character without one.
    static int32_t to_scan(int32_t keycode);

    // The display name of a key code; never absent.
    static std::string name(int32_t keycode);

    // Keys with a character: its code.
    static constexpr int32_t unknown = 0;
    // The carriage-return character. The keypad's enter key is kp_enter, a masked scan code, so
    // the two keys have different numbers.
    static constexpr int32_t enter = 13;
    // The ESC character; to_scan gives Scancodes::escape, and name() gives that scan code's name.
    static constexpr int32_t escape = 27;
    // Backspace and tab are the control characters 8 and 9, so name() shows their scan code names
    // rather than the raw byte.
    static constexpr int32_t backspace = 8;
    static constexpr int32_t tab = 9;
    // name() shows space by its scan code's name, since the character itself would print as a
    // blank.
    static constexpr int32_t space = 32;
    // A character reached with a modifier, like this one, has no case in to_scan and converts to
    // Scancodes::unknown; name() still shows the character itself, here "!".
    static constexpr int32_t exclaim = 33;
    static constexpr int32_t quotedbl = 34;
    static constexpr int32_t hash = 35;
    // The values are the characters' ASCII codes, so the order of declaration carries no meaning:
    // percent (37) sits after dollar (36) in the numbering.
    static constexpr int32_t percent = 37;
    static constexpr int32_t dollar = 36;
    static constexpr int32_t ampersand = 38;
    static constexpr int32_t quote = 39;
    static constexpr int32_t leftparen = 40;
    static constexpr int32_t rightparen = 41;
    static constexpr int32_t asterisk = 42;
    static constexpr int32_t plus = 43;
    static constexpr int32_t comma = 44;
    static constexpr int32_t minus = 45;
    static constexpr int32_t period = 46;
    // to_scan maps slash to a fixed position, as it does semicolon, equals, both brackets,
    // backslash and backquote.
    static constexpr int32_t slash = 47;
    // Digit 0 (48) is mapped on its own: in Scancodes' name table "0" follows "9", so the digits'
    // scan codes do not start at 0 as the characters do.
    static constexpr int32_t key_0 = 48;
    // key_1 to key_9 are contiguous (49..57), and to_scan relies on that offset: key_7 (55)
    // becomes Scancodes::key_1 + 6.
    static constexpr int32_t key_1 = 49;
    static constexpr int32_t key_2 = 50;
    static constexpr int32_t key_3 = 51;
    static constexpr int32_t key_4 = 52;
    static constexpr int32_t key_5 = 53;
    static constexpr int32_t key_6 = 54;
    static constexpr int32_t key_7 = 55;
    static constexpr int32_t key_8 = 56;
    static constexpr int32_t key_9 = 57;
    static constexpr int32_t colon = 58;
    // semicolon and equals have scan codes in to_scan, while colon, less, greater, question and at
    // convert to Scancodes::unknown.
    static constexpr int32_t semicolon = 59;
    static constexpr int32_t less = 60;
    static constexpr int32_t equals = 61;
    static constexpr int32_t greater = 62;
    static constexpr int32_t question = 63;
    static constexpr int32_t at = 64;
    // leftbracket, backslash and rightbracket (91..93) each map to their own scan code. caret and
    // underscore, between here and backquote, do not.
    static constexpr int32_t leftbracket = 91;
    static constexpr int32_t backslash = 92;
    static constexpr int32_t rightbracket = 93;
    static constexpr int32_t caret = 94;
    static constexpr int32_t underscore = 95;
    // to_scan returns Scancodes::grave for backquote, the scan code's own name for this key.
    static constexpr int32_t backquote = 96;
    // Only the lower-case letters, 97..122, are declared and mapped: to_scan(key_q) is
    // Scancodes::key_a + 16, while an upper-case 'Q' (81) yields unknown.
    static constexpr int32_t key_a = 97;
    static constexpr int32_t key_b = 98;
    static constexpr int32_t key_c = 99;
    static constexpr int32_t key_d = 100;
    static constexpr int32_t key_e = 101;
    static constexpr int32_t key_f = 102;
    static constexpr int32_t key_g = 103;
    static constexpr int32_t key_h = 104;
    static constexpr int32_t key_i = 105;
    static constexpr int32_t key_j = 106;
    static constexpr int32_t key_k = 107;
    static constexpr int32_t key_l = 108;
    static constexpr int32_t key_m = 109;
    static constexpr int32_t key_n = 110;
    static constexpr int32_t key_o = 111;
    static constexpr int32_t key_p = 112;
    static constexpr int32_t key_q = 113;
    static constexpr int32_t key_r = 114;
    static constexpr int32_t key_s = 115;
    static constexpr int32_t key_t = 116;
    static constexpr int32_t key_u = 117;
    static constexpr int32_t key_v = 118;
    static constexpr int32_t key_w = 119;
    static constexpr int32_t key_x = 120;
    static constexpr int32_t key_y = 121;
    // The end of the letter range: key_z (122) becomes Scancodes::key_a + 25.
    static constexpr int32_t key_z = 122;

    // Keys without a character: the scan code of the same name with MASK set.
    static constexpr int32_t capslock = Scancodes::capslock | Scancodes::MASK;
    // Each function key is built from its own scan code, so a value made with
    // from_scan(Scancodes::f1) compares equal to f1.
    static constexpr int32_t f1 = Scancodes::f1 | Scancodes::MASK;
    static constexpr int32_t f2 = Scancodes::f2 | Scancodes::MASK;
    static constexpr int32_t f3 = Scancodes::f3 | Scancodes::MASK;
    static constexpr int32_t f4 = Scancodes::f4 | Scancodes::MASK;
    static constexpr int32_t f5 = Scancodes::f5 | Scancodes::MASK;
    static constexpr int32_t f6 = Scancodes::f6 | Scancodes::MASK;
    static constexpr int32_t f7 = Scancodes::f7 | Scancodes::MASK;
    static constexpr int32_t f8 = Scancodes::f8 | Scancodes::MASK;
    static constexpr int32_t f9 = Scancodes::f9 | Scancodes::MASK;
    static constexpr int32_t f10 = Scancodes::f10 | Scancodes::MASK;
    static constexpr int32_t f11 = Scancodes::f11 | Scancodes::MASK;
    static constexpr int32_t f12 = Scancodes::f12 | Scancodes::MASK;
    static constexpr int32_t printscreen = Scancodes::printscreen | Scancodes::MASK;
    static constexpr int32_t scrolllock = Scancodes::scrolllock | Scancodes::MASK;
    static constexpr int32_t pause = Scancodes::pause | Scancodes::MASK;
    static constexpr int32_t insert = Scancodes::insert | Scancodes::MASK;
    static constexpr int32_t home = Scancodes::home | Scancodes::MASK;
    static constexpr int32_t pageup = Scancodes::pageup | Scancodes::MASK;
    // Being unmasked, delete_ goes down the character path, where name() special-cases it to
    // Scancodes::delete_'s name instead of encoding character 127.
    static constexpr int32_t delete_ = 127;  // a character key, declared where the key sits
    static constexpr int32_t end = Scancodes::end | Scancodes::MASK;
    static constexpr int32_t pagedown = Scancodes::pagedown | Scancodes::MASK;
    static constexpr int32_t right = Scancodes::right | Scancodes::MASK;
    static constexpr int32_t left = Scancodes::left | Scancodes::MASK;
    static constexpr int32_t down = Scancodes::down | Scancodes::MASK;
    static constexpr int32_t up = Scancodes::up | Scancodes::MASK;
    static constexpr int32_t numlockclear = Scancodes::numlockclear | Scancodes::MASK;
    // Keypad keys have codes of their own, apart from the main keys: kp_1 and key_1 differ, since
    // one is a masked scan code and the other the character '1'.
    static constexpr int32_t kp_divide = Scancodes::kp_divide | Scancodes::MASK;
    static constexpr int32_t kp_multiply = Scancodes::kp_multiply | Scancodes::MASK;
    static constexpr int32_t kp_minus = Scancodes::kp_minus | Scancodes::MASK;
    static constexpr int32_t kp_plus = Scancodes::kp_plus | Scancodes::MASK;
    static constexpr int32_t kp_enter = Scancodes::kp_enter | Scancodes::MASK;
    static constexpr int32_t kp_1 = Scancodes::kp_1 | Scancodes::MASK;
    static constexpr int32_t kp_2 = Scancodes::kp_2 | Scancodes::MASK;
    static constexpr int32_t kp_3 = Scancodes::kp_3 | Scancodes::MASK;
    static constexpr int32_t kp_4 = Scancodes::kp_4 | Scancodes::MASK;
    static constexpr int32_t kp_5 = Scancodes::kp_5 | Scancodes::MASK;
    static constexpr int32_t kp_6 = Scancodes::kp_6 | Scancodes::MASK;
    static constexpr int32_t kp_7 = Scancodes::kp_7 | Scancodes::MASK;
    static constexpr int32_t kp_8 = Scancodes::kp_8 | Scancodes::MASK;
    static constexpr int32_t kp_9 = Scancodes::kp_9 | Scancodes::MASK;
    // Keypad digits need no offset arithmetic, since each masked constant already holds its scan
    // code; kp_0 following kp_9 here changes nothing.
    static constexpr int32_t kp_0 = Scancodes::kp_0 | Scancodes::MASK;
    static constexpr int32_t kp_period = Scancodes::kp_period | Scancodes::MASK;
    static constexpr int32_t application = Scancodes::application | Scancodes::MASK;
    static constexpr int32_t power = Scancodes::power | Scancodes::MASK;
    static constexpr int32_t kp_equals = Scancodes::kp_equals | Scancodes::MASK;
    static constexpr int32_t f13 = Scancodes::f13 | Scancodes::MASK;
    static constexpr int32_t f14 = Scancodes::f14 | Scancodes::MASK;
    static constexpr int32_t f15 = Scancodes::f15 | Scancodes::MASK;
    static constexpr int32_t f16 = Scancodes::f16 | Scancodes::MASK;
    static constexpr int32_t f17 = Scancodes::f17 | Scancodes::MASK;
    static constexpr int32_t f18 = Scancodes::f18 | Scancodes::MASK;
    static constexpr int32_t f19 = Scancodes::f19 | Scancodes::MASK;
    static constexpr int32_t f20 = Scancodes::f20 | Scancodes::MASK;
    static constexpr int32_t f21 = Scancodes::f21 | Scancodes::MASK;
    static constexpr int32_t f22 = Scancodes::f22 | Scancodes::MASK;
    static constexpr int32_t f23 = Scancodes::f23 | Scancodes::MASK;
    static constexpr int32_t f24 = Scancodes::f24 | Scancodes::MASK;
    static constexpr int32_t execute = Scancodes::execute | Scancodes::MASK;
    static constexpr int32_t help = Scancodes::help | Scancodes::MASK;
    static constexpr int32_t menu = Scancodes::menu | Scancodes::MASK;
    static constexpr int32_t select = Scancodes::select | Scancodes::MASK;
    static constexpr int32_t stop = Scancodes::stop | Scancodes::MASK;
    static constexpr int32_t again = Scancodes::again | Scancodes::MASK;
    static constexpr int32_t undo = Scancodes::undo | Scancodes::MASK;
    static constexpr int32_t cut = Scancodes::cut | Scancodes::MASK;
    static constexpr int32_t copy = Scancodes::copy | Scancodes::MASK;
    static constexpr int32_t paste = Scancodes::paste | Scancodes::MASK;
    static constexpr int32_t find = Scancodes::find | Scancodes::MASK;
    static constexpr int32_t mute = Scancodes::mute | Scancodes::MASK;
    static constexpr int32_t volumeup = Scancodes::volumeup | Scancodes::MASK;
    static constexpr int32_t volumedown = Scancodes::volumedown | Scancodes::MASK;
    static constexpr int32_t kp_comma = Scancodes::kp_comma | Scancodes::MASK;
    static constexpr int32_t kp_equalsas400 = Scancodes::kp_equalsas400 | Scancodes::MASK;
    static constexpr int32_t alterase = Scancodes::alterase | Scancodes::MASK;
    static constexpr int32_t sysreq = Scancodes::sysreq | Scancodes::MASK;
    static constexpr int32_t cancel = Scancodes::cancel | Scancodes::MASK;
    static constexpr int32_t clear = Scancodes::clear | Scancodes::MASK;
    static constexpr int32_t prior = Scancodes::prior | Scancodes::MASK;
    static constexpr int32_t return2 = Scancodes::return2 | Scancodes::MASK;
    static constexpr int32_t separator = Scancodes::separator | Scancodes::MASK;
    static constexpr int32_t out = Scancodes::out | Scancodes::MASK;
    static constexpr int32_t oper = Scancodes::oper | Scancodes::MASK;
    static constexpr int32_t clearagain = Scancodes::clearagain | Scancodes::MASK;
    static constexpr int32_t crsel = Scancodes::crsel | Scancodes::MASK;
    static constexpr int32_t exsel = Scancodes::exsel | Scancodes::MASK;
    static constexpr int32_t kp_00 = Scancodes::kp_00 | Scancodes::MASK;
    static constexpr int32_t kp_000 = Scancodes::kp_000 | Scancodes::MASK;
    static constexpr int32_t thousandsseparator = Scancodes::thousandsseparator | Scancodes::MASK;
    static constexpr int32_t decimalseparator = Scancodes::decimalseparator | Scancodes::MASK;
    static constexpr int32_t currencyunit = Scancodes::currencyunit | Scancodes::MASK;
    static constexpr int32_t currencysubunit = Scancodes::currencysubunit | Scancodes::MASK;
    static constexpr int32_t kp_leftparen = Scancodes::kp_leftparen | Scancodes::MASK;
    static constexpr int32_t kp_rightparen = Scancodes::kp_rightparen | Scancodes::MASK;
    static constexpr int32_t kp_leftbrace = Scancodes::kp_leftbrace | Scancodes::MASK;
    static constexpr int32_t kp_rightbrace = Scancodes::kp_rightbrace | Scancodes::MASK;
    static constexpr int32_t kp_tab = Scancodes::kp_tab | Scancodes::MASK;
    static constexpr int32_t kp_backspace = Scancodes::kp_backspace | Scancodes::MASK;
    static constexpr int32_t kp_a = Scancodes::kp_a | Scancodes::MASK;
    static constexpr int32_t kp_b = Scancodes::kp_b | Scancodes::MASK;
    static constexpr int32_t kp_c = Scancodes::kp_c | Scancodes::MASK;
    static constexpr int32_t kp_d = Scancodes::kp_d | Scancodes::MASK;
    static constexpr int32_t kp_e = Scancodes::kp_e | Scancodes::MASK;
    static constexpr int32_t kp_f = Scancodes::kp_f | Scancodes::MASK;
    static constexpr int32_t kp_xor = Scancodes::kp_xor | Scancodes::MASK;
    static constexpr int32_t kp_power = Scancodes::kp_power | Scancodes::MASK;
    static constexpr int32_t kp_percent = Scancodes::kp_percent | Scancodes::MASK;
    static constexpr int32_t kp_less = Scancodes::kp_less | Scancodes::MASK;
    static constexpr int32_t kp_greater = Scancodes::kp_greater | Scancodes::MASK;
    static constexpr int32_t kp_ampersand = Scancodes::kp_ampersand | Scancodes::MASK;
    static constexpr int32_t kp_dblampersand = Scancodes::kp_dblampersand | Scancodes::MASK;
    static constexpr int32_t kp_verticalbar = Scancodes::kp_verticalbar | Scancodes::MASK;
    static constexpr int32_t kp_dblverticalbar = Scancodes::kp_dblverticalbar | Scancodes::MASK;
    static constexpr int32_t kp_colon = Scancodes::kp_colon | Scancodes::MASK;
    static constexpr int32_t kp_hash = Scancodes::kp_hash | Scancodes::MASK;
    static constexpr int32_t kp_space = Scancodes::kp_space | Scancodes::MASK;
    static constexpr int32_t kp_at = Scancodes::kp_at | Scancodes::MASK;
    static constexpr int32_t kp_exclam = Scancodes::kp_exclam | Scancodes::MASK;
    static constexpr int32_t kp_memstore = Scancodes::kp_memstore | Scancodes::MASK;
    static constexpr int32_t kp_memrecall = Scancodes::kp_memrecall | Scancodes::MASK;
    static constexpr int32_t kp_memclear = Scancodes::kp_memclear | Scancodes::MASK;
    static constexpr int32_t kp_memadd = Scancodes::kp_memadd | Scancodes::MASK;
    static constexpr int32_t kp_memsubtract = Scancodes::kp_memsubtract | Scancodes::MASK;
    static constexpr int32_t kp_memmultiply = Scancodes::kp_memmultiply | Scancodes::MASK;
    static constexpr int32_t kp_memdivide = Scancodes::kp_memdivide | Scancodes::MASK;
    static constexpr int32_t kp_plusminus = Scancodes::kp_plusminus | Scancodes::MASK;
    static constexpr int32_t kp_clear = Scancodes::kp_clear | Scancodes::MASK;
    static constexpr int32_t kp_clearentry = Scancodes::kp_clearentry | Scancodes::MASK;
    static constexpr int32_t kp_binary = Scancodes::kp_binary | Scancodes::MASK;
    static constexpr int32_t kp_octal = Scancodes::kp_octal | Scancodes::MASK;
    static constexpr int32_t kp_decimal = Scancodes::kp_decimal | Scancodes::MASK;
    static constexpr int32_t kp_hexadecimal = Scancodes::kp_hexadecimal | Scancodes::MASK;
    // Left and right modifiers are declared apart, each from its own scan code. A test for either
    // side must check both constants of the pair.
    static constexpr int32_t lctrl = Scancodes::lctrl | Scancodes::MASK;
    static constexpr int32_t lshift = Scancodes::lshift | Scancodes::MASK;
    static constexpr int32_t lalt = Scancodes::lalt | Scancodes::MASK;
    // The name table shows the meta pair as "Left Meta" and "Right Meta".
    static constexpr int32_t lmeta = Scancodes::lmeta | Scancodes::MASK;
    static constexpr int32_t rctrl = Scancodes::rctrl | Scancodes::MASK;
    static constexpr int32_t rshift = Scancodes::rshift | Scancodes::MASK;
    static constexpr int32_t ralt = Scancodes::ralt | Scancodes::MASK;
    static constexpr int32_t rmeta = Scancodes::rmeta | Scancodes::MASK;
    static constexpr int32_t mode = Scancodes::mode | Scancodes::MASK;
    static constexpr int32_t audionext = Scancodes::audionext | Scancodes::MASK;
    static constexpr int32_t audioprev = Scancodes::audioprev | Scancodes::MASK;
    static constexpr int32_t audiostop = Scancodes::audiostop | Scancodes::MASK;
    static constexpr int32_t audioplay = Scancodes::audioplay | Scancodes::MASK;
    static constexpr int32_t audiomute = Scancodes::audiomute | Scancodes::MASK;
    static constexpr int32_t mediaselect = Scancodes::mediaselect | Scancodes::MASK;
    static constexpr int32_t www = Scancodes::www | Scancodes::MASK;
    static constexpr int32_t mail = Scancodes::mail | Scancodes::MASK;
    static constexpr int32_t calculator = Scancodes::calculator | Scancodes::MASK;
    static constexpr int32_t computer = Scancodes::computer | Scancodes::MASK;
    static constexpr int32_t ac_search = Scancodes::ac_search | Scancodes::MASK;
    static constexpr int32_t ac_home = Scancodes::ac_home | Scancodes::MASK;
    static constexpr int32_t ac_back = Scancodes::ac_back | Scancodes::MASK;
    static constexpr int32_t ac_forward = Scancodes::ac_forward | Scancodes::MASK;
    static constexpr int32_t ac_stop = Scancodes::ac_stop | Scancodes::MASK;
    static constexpr int32_t ac_refresh = Scancodes::ac_refresh | Scancodes::MASK;
    static constexpr int32_t ac_bookmarks = Scancodes::ac_bookmarks | Scancodes::MASK;
    static constexpr int32_t brightnessdown = Scancodes::brightnessdown | Scancodes::MASK;
    static constexpr int32_t brightnessup = Scancodes::brightnessup | Scancodes::MASK;
    static constexpr int32_t displayswitch = Scancodes::displayswitch | Scancodes::MASK;
    static constexpr int32_t kbdillumtoggle = Scancodes::kbdillumtoggle | Scancodes::MASK;
    static constexpr int32_t kbdillumdown = Scancodes::kbdillumdown | Scancodes::MASK;
    static constexpr int32_t kbdillumup = Scancodes::kbdillumup | Scancodes::MASK;
    static constexpr int32_t eject = Scancodes::eject | Scancodes::MASK;
    // Scancodes' name table has 283 entries and ends with "Sleep". A masked code whose scan code
    // is 283 or more gets an empty string from name().
    static constexpr int32_t sleep = Scancodes::sleep | Scancodes::MASK;
};

}  // namespace loom::systems::input
