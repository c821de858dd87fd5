/*
 * Defines fixed integer codes for physical key positions as static constants of a class that
 * cannot be made, plus a name lookup over a 283-entry table indexed by the code itself. The values
 * are plain int32_t, so they compare and index directly, with no enum conversion. A key code with
 * bit 30 (MASK) set carries one of these codes in its low bits. name() and scancode_names cover 0
 * to 282 only; anything outside, or an empty entry, gives "".
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace loom::systems::input {

// Physical key positions, the same on every layout. The numbering is SDL2's,
// since key events carry SDL's scan code through unchanged.
class Scancodes {
public:
    // The class only groups constants and the name table, so it can never be constructed.
    Scancodes() = delete;

    // The display name of a scan code; "" outside the table or where it has no text.
    static std::string name(int32_t scancode);

    // Bit 30: no scan code has it; a key code with it set is a scan code.
    static constexpr int32_t MASK = 0x40000000;

    // 0 names no key. The letters start at 4, so codes 1 to 3 have no constant here and no name a
    // caller can rely on.
    static constexpr int32_t unknown = 0;

    // Letters run without gaps from 4 to 29 in alphabet order, so key_a + n is the letter n places
    // after a; for example key_a + 2 is 6, which is key_c.
    static constexpr int32_t key_a = 4;
    static constexpr int32_t key_b = 5;
    static constexpr int32_t key_c = 6;
    static constexpr int32_t key_d = 7;
    static constexpr int32_t key_e = 8;
    static constexpr int32_t key_f = 9;
    static constexpr int32_t key_g = 10;
    static constexpr int32_t key_h = 11;
    static constexpr int32_t key_i = 12;
    static constexpr int32_t key_j = 13;
    static constexpr int32_t key_k = 14;
    static constexpr int32_t key_l = 15;
    static constexpr int32_t key_m = 16;
    static constexpr int32_t key_n = 17;
    static constexpr int32_t key_o = 18;
    static constexpr int32_t key_p = 19;
    static constexpr int32_t key_q = 20;
    static constexpr int32_t key_r = 21;
    static constexpr int32_t key_s = 22;
    static constexpr int32_t key_t = 23;
    static constexpr int32_t key_u = 24;
    static constexpr int32_t key_v = 25;
    static constexpr int32_t key_w = 26;
    static constexpr int32_t key_x = 27;
    static constexpr int32_t key_y = 28;
    static constexpr int32_t key_z = 29;
    // The digit row puts 0 after 9, not before 1. Digit d from 1 to 9 is key_1 + d - 1 (key_1 + 4
    // is 34, key_5), but 0 is 39 and must be handled apart.
    static constexpr int32_t key_1 = 30;
    static constexpr int32_t key_2 = 31;
    static constexpr int32_t key_3 = 32;
    static constexpr int32_t key_4 = 33;
    static constexpr int32_t key_5 = 34;
    static constexpr int32_t key_6 = 35;
    static constexpr int32_t key_7 = 36;
    static constexpr int32_t key_8 = 37;
    static constexpr int32_t key_9 = 38;
    static constexpr int32_t key_0 = 39;
    // Enter to capslock fill 40 to 57 with no gaps; these are physical positions, so the same code
    // comes whatever character a layout prints there.
    static constexpr int32_t enter = 40;
    static constexpr int32_t escape = 41;
    static constexpr int32_t backspace = 42;
    static constexpr int32_t tab = 43;
    static constexpr int32_t space = 44;
    static constexpr int32_t minus = 45;
    static constexpr int32_t equals = 46;
    static constexpr int32_t leftbracket = 47;
    static constexpr int32_t rightbracket = 48;
    static constexpr int32_t backslash = 49;
    static constexpr int32_t nonushash = 50;
    static constexpr int32_t semicolon = 51;
    static constexpr int32_t apostrophe = 52;
    static constexpr int32_t grave = 53;
    static constexpr int32_t comma = 54;
    static constexpr int32_t period = 55;
    static constexpr int32_t slash = 56;
    static constexpr int32_t capslock = 57;
    // f1 to f12 run from 58 to 69, so f1 + n - 1 is Fn only for n up to 12. f13 resumes at 104,
    // and the same sum for n = 13 gives 70, which is printscreen.
    static constexpr int32_t f1 = 58;
    static constexpr int32_t f2 = 59;
    static constexpr int32_t f3 = 60;
    static constexpr int32_t f4 = 61;
    static constexpr int32_t f5 = 62;
    static constexpr int32_t f6 = 63;
    static constexpr int32_t f7 = 64;
    static constexpr int32_t f8 = 65;
    static constexpr int32_t f9 = 66;
    static constexpr int32_t f10 = 67;
    static constexpr int32_t f11 = 68;
    static constexpr int32_t f12 = 69;
    // printscreen, scrolllock and pause sit right after f12 at 70 to 72, ahead of the navigation
    // block.
    static constexpr int32_t printscreen = 70;
    static constexpr int32_t scrolllock = 71;
    static constexpr int32_t pause = 72;
    static constexpr int32_t insert = 73;
    static constexpr int32_t home = 74;
    static constexpr int32_t pageup = 75;
    // The trailing underscore keeps the name clear of the C++ keyword delete.
    static constexpr int32_t delete_ = 76;
    static constexpr int32_t end = 77;
    static constexpr int32_t pagedown = 78;
    // The four arrow keys sit at 79 to 82 in the order right, left, down, up, not in screen order,
    // so code that loops over them must not assume a layout.
    static constexpr int32_t right = 79;
    static constexpr int32_t left = 80;
    static constexpr int32_t down = 81;
    static constexpr int32_t up = 82;
    // numlockclear at 83 opens the kp_ block that runs up to kp_period at 99.
    static constexpr int32_t numlockclear = 83;
    static constexpr int32_t kp_divide = 84;
    static constexpr int32_t kp_multiply = 85;
    static constexpr int32_t kp_minus = 86;
    static constexpr int32_t kp_plus = 87;
    static constexpr int32_t kp_enter = 88;
    // As on the main row, kp_1 to kp_9 run from 89 to 97 and kp_0 comes after them at 98. So kp_1
    // + d - 1 works for d from 1 to 9 only.
    static constexpr int32_t kp_1 = 89;
    static constexpr int32_t kp_2 = 90;
    static constexpr int32_t kp_3 = 91;
    static constexpr int32_t kp_4 = 92;
    static constexpr int32_t kp_5 = 93;
    static constexpr int32_t kp_6 = 94;
    static constexpr int32_t kp_7 = 95;
    static constexpr int32_t kp_8 = 96;
    static constexpr int32_t kp_9 = 97;
    static constexpr int32_t kp_0 = 98;
    static constexpr int32_t kp_period = 99;
    static constexpr int32_t nonusbackslash = 100;
    static constexpr int32_t application = 101;
    static constexpr int32_t power = 102;
    static constexpr int32_t kp_equals = 103;
    // f13 to f24 run without gaps from 104 to 115, so f13 + n - 13 is Fn for n from 13 to 24; for
    // example f13 + 3 is 107, f16.
    static constexpr int32_t f13 = 104;
    static constexpr int32_t f14 = 105;
    static constexpr int32_t f15 = 106;
    static constexpr int32_t f16 = 107;
    static constexpr int32_t f17 = 108;
    static constexpr int32_t f18 = 109;
    static constexpr int32_t f19 = 110;
    static constexpr int32_t f20 = 111;
    static constexpr int32_t f21 = 112;
    static constexpr int32_t f22 = 113;
    static constexpr int32_t f23 = 114;
    static constexpr int32_t f24 = 115;
    static constexpr int32_t execute = 116;
    static constexpr int32_t help = 117;
    static constexpr int32_t menu = 118;
    static constexpr int32_t select = 119;
    static constexpr int32_t stop = 120;
    static constexpr int32_t again = 121;
    static constexpr int32_t undo = 122;
    static constexpr int32_t cut = 123;
    static constexpr int32_t copy = 124;
    static constexpr int32_t paste = 125;
    static constexpr int32_t find = 126;
    static constexpr int32_t mute = 127;
    static constexpr int32_t volumeup = 128;
    // After volumedown at 129, codes 130 to 132 have no constant here; the next named code is
    // kp_comma at 133.
    static constexpr int32_t volumedown = 129;

    static constexpr int32_t kp_comma = 133;
    static constexpr int32_t kp_equalsas400 = 134;
    // international1 to international9 run from 135 to 143, and lang1 to lang9 follow straight on
    // from 144 to 152.
    static constexpr int32_t international1 = 135;
    static constexpr int32_t international2 = 136;
    static constexpr int32_t international3 = 137;
    static constexpr int32_t international4 = 138;
    static constexpr int32_t international5 = 139;
    static constexpr int32_t international6 = 140;
    static constexpr int32_t international7 = 141;
    static constexpr int32_t international8 = 142;
    static constexpr int32_t international9 = 143;
    static constexpr int32_t lang1 = 144;
    static constexpr int32_t lang2 = 145;
    static constexpr int32_t lang3 = 146;
    static constexpr int32_t lang4 = 147;
    static constexpr int32_t lang5 = 148;
    static constexpr int32_t lang6 = 149;
    static constexpr int32_t lang7 = 150;
    static constexpr int32_t lang8 = 151;
    static constexpr int32_t lang9 = 152;
    static constexpr int32_t alterase = 153;
    static constexpr int32_t sysreq = 154;
    static constexpr int32_t cancel = 155;
    static constexpr int32_t clear = 156;
    static constexpr int32_t prior = 157;
    static constexpr int32_t return2 = 158;
    static constexpr int32_t separator = 159;
    static constexpr int32_t out = 160;
    static constexpr int32_t oper = 161;
    static constexpr int32_t clearagain = 162;
    static constexpr int32_t crsel = 163;
    // After exsel at 164, codes 165 to 175 have no constant; the next named code is kp_00 at 176.
    static constexpr int32_t exsel = 164;

    static constexpr int32_t kp_00 = 176;
    static constexpr int32_t kp_000 = 177;
    static constexpr int32_t thousandsseparator = 178;
    static constexpr int32_t decimalseparator = 179;
    static constexpr int32_t currencyunit = 180;
    static constexpr int32_t currencysubunit = 181;
    static constexpr int32_t kp_leftparen = 182;
    static constexpr int32_t kp_rightparen = 183;
    static constexpr int32_t kp_leftbrace = 184;
    static constexpr int32_t kp_rightbrace = 185;
    static constexpr int32_t kp_tab = 186;
    static constexpr int32_t kp_backspace = 187;
    static constexpr int32_t kp_a = 188;
    static constexpr int32_t kp_b = 189;
    static constexpr int32_t kp_c = 190;
    static constexpr int32_t kp_d = 191;
    static constexpr int32_t kp_e = 192;
    static constexpr int32_t kp_f = 193;
    static constexpr int32_t kp_xor = 194;
    static constexpr int32_t kp_power = 195;
    static constexpr int32_t kp_percent = 196;
    static constexpr int32_t kp_less = 197;
    static constexpr int32_t kp_greater = 198;
    static constexpr int32_t kp_ampersand = 199;
    static constexpr int32_t kp_dblampersand = 200;
    static constexpr int32_t kp_verticalbar = 201;
    static constexpr int32_t kp_dblverticalbar = 202;
    static constexpr int32_t kp_colon = 203;
    static constexpr int32_t kp_hash = 204;
    static constexpr int32_t kp_space = 205;
    static constexpr int32_t kp_at = 206;
    static constexpr int32_t kp_exclam = 207;
    static constexpr int32_t kp_memstore = 208;
    static constexpr int32_t kp_memrecall = 209;
    static constexpr int32_t kp_memclear = 210;
    static constexpr int32_t kp_memadd = 211;
    static constexpr int32_t kp_memsubtract = 212;
    static constexpr int32_t kp_memmultiply = 213;
    static constexpr int32_t kp_memdivide = 214;
    static constexpr int32_t kp_plusminus = 215;
    static constexpr int32_t kp_clear = 216;
    static constexpr int32_t kp_clearentry = 217;
    static constexpr int32_t kp_binary = 218;
    static constexpr int32_t kp_octal = 219;
    static constexpr int32_t kp_decimal = 220;
    // kp_hexadecimal at 221 ends this block; 222 and 223 have no constant before the modifiers
    // begin.
    static constexpr int32_t kp_hexadecimal = 221;

    // The eight modifiers fill 224 to 231, left side first and the right side in the same order.
    // So each right modifier is its left one plus 4: rctrl - lctrl and rshift - lshift are both 4.
    static constexpr int32_t lctrl = 224;
    static constexpr int32_t lshift = 225;
    static constexpr int32_t lalt = 226;
    static constexpr int32_t lmeta = 227;
    static constexpr int32_t rctrl = 228;
    static constexpr int32_t rshift = 229;
    static constexpr int32_t ralt = 230;
    static constexpr int32_t rmeta = 231;

    // Codes 232 to 256 have no constant; mode opens the last block at 257.
    static constexpr int32_t mode = 257;
    static constexpr int32_t audionext = 258;
    static constexpr int32_t audioprev = 259;
    static constexpr int32_t audiostop = 260;
    static constexpr int32_t audioplay = 261;
    static constexpr int32_t audiomute = 262;
    static constexpr int32_t mediaselect = 263;
    static constexpr int32_t www = 264;
    static constexpr int32_t mail = 265;
    static constexpr int32_t calculator = 266;
    static constexpr int32_t computer = 267;
    static constexpr int32_t ac_search = 268;
    static constexpr int32_t ac_home = 269;
    static constexpr int32_t ac_back = 270;
    static constexpr int32_t ac_forward = 271;
    static constexpr int32_t ac_stop = 272;
    static constexpr int32_t ac_refresh = 273;
    static constexpr int32_t ac_bookmarks = 274;
    static constexpr int32_t brightnessdown = 275;
    static constexpr int32_t brightnessup = 276;
    static constexpr int32_t displayswitch = 277;
    static constexpr int32_t kbdillumtoggle = 278;
    static constexpr int32_t kbdillumdown = 279;
    static constexpr int32_t kbdillumup = 280;
    static constexpr int32_t eject = 281;
    // sleep at 282 is the highest code that scancode_names covers, since its 283 entries are
    // indexed 0 to 282.
    static constexpr int32_t sleep = 282;
    // app1 (283) and app2 (284) lie past the end of scancode_names, so name() gives "" for both.
    static constexpr int32_t app1 = 283;
    static constexpr int32_t app2 = 284;

    // Display names by scan code, 0 to 282; an empty entry has no text.
    static const std::array<std::optional<std::string_view>, 283> scancode_names;
};

}  // namespace loom::systems::input
