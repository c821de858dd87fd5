/*
 * Tests the key code constants and their conversions. Keys that type a character equal that
 * character's value, and other keys are scan codes with Scancodes::MASK (bit 30) set. from_scan
 * sets the mask and to_scan clears it; for unmasked codes, to_scan looks up a small table of
 * positions instead. name gives the table text for named keys, UTF-8 text for other code points up
 * to 0x10FFFF, and an empty string otherwise.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "platform/input/Keycodes.h"

namespace {

using loom::systems::input::Keycodes;
using loom::systems::input::Scancodes;
using K = Keycodes;

TEST(Keycodes, CharacterKeysCarryTheirCharacter) {
    const std::pair<int32_t, char> punctuation[] = {
        {K::exclaim, '!'},      {K::quotedbl, '"'},   {K::hash, '#'},        {K::dollar, '$'},
        {K::percent, '%'},      {K::ampersand, '&'},  {K::quote, '\''},      {K::leftparen, '('},
        {K::rightparen, ')'},   {K::asterisk, '*'},   {K::plus, '+'},        {K::comma, ','},
        {K::minus, '-'},        {K::period, '.'},     {K::slash, '/'},       {K::colon, ':'},
        {K::semicolon, ';'},    {K::less, '<'},       {K::equals, '='},      {K::greater, '>'},
        {K::question, '?'},     {K::at, '@'},         {K::leftbracket, '['}, {K::backslash, '\\'},
        {K::rightbracket, ']'}, {K::caret, '^'},      {K::underscore, '_'},  {K::backquote, '`'},
        {K::space, ' '},        {K::enter, '\r'},     {K::escape, '\x1b'},   {K::backspace, '\b'},
        {K::tab, '\t'},         {K::delete_, '\x7f'}, {K::unknown, '\0'},
    };
    // Each constant must equal its character's value, so K::enter is '\r' (13), K::delete_ is
    // 0x7f, and K::unknown is 0.
    for (auto [code, ch] : punctuation) EXPECT_EQ(code, ch) << "character " << ch;
    const int32_t digits[] = {K::key_0, K::key_1, K::key_2, K::key_3, K::key_4,
                              K::key_5, K::key_6, K::key_7, K::key_8, K::key_9};
    // The digit keys follow '0' in order, so key_5 must equal '0' + 5, which is 53.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(digits[i], '0' + i);
    EXPECT_EQ(K::key_a, 'a');
    EXPECT_EQ(K::key_p, 'p');
    EXPECT_EQ(K::key_v, 'v');
    EXPECT_EQ(K::key_z, 'z');
}

TEST(Keycodes, KeysWithoutCharacterAreMaskedScanCodes) {
    // capslock is scan code 57 (0x39, its place in the scan code runs) with bit 30 set, which
    // gives 0x40000039. The arrow keys are scan codes 79 to 82, masked the same way.
    EXPECT_EQ(K::capslock, 0x40000039);
    EXPECT_EQ(K::right, 0x4000004F);
    EXPECT_EQ(K::left, 0x40000050);
    EXPECT_EQ(K::down, 0x40000051);
    EXPECT_EQ(K::up, 0x40000052);
    EXPECT_EQ(K::lctrl, 0x400000E0);
    EXPECT_EQ(K::sleep, 0x4000011A);
    EXPECT_EQ(K::return2, Scancodes::return2 | Scancodes::MASK);
    EXPECT_EQ(K::kp_hexadecimal, Scancodes::kp_hexadecimal | Scancodes::MASK);
    // The sandbox finds its arrow keys this way.
    EXPECT_EQ(K::from_scan(Scancodes::right), K::right);
    EXPECT_EQ(K::from_scan(Scancodes::up), K::up);
}

TEST(Keycodes, FromScanAndToScanRoundTrip) {
    // The loop runs past the last scan constant, 284. Each scan code survives from_scan and then
    // to_scan, and each masked code survives the reverse trip, so the mask is the only difference
    // between the two forms.
    for (int32_t s = 0; s <= 300; ++s) {
        EXPECT_EQ(K::to_scan(K::from_scan(s)), s) << "scan code " << s;
        const int32_t masked = s | Scancodes::MASK;
        EXPECT_EQ(K::from_scan(K::to_scan(masked)), masked) << "scan code " << s;
    }
    // Scan code 0 becomes the bare mask 0x40000000, not K::unknown, which is 0.
    EXPECT_EQ(K::from_scan(Scancodes::unknown), 0x40000000);
    // A character key comes back as the position's key code, not its character.
    EXPECT_EQ(K::from_scan(K::to_scan(K::key_a)), Scancodes::key_a | Scancodes::MASK);
}

TEST(Keycodes, ToScanOfCharacterKeys) {
    // Unmasked codes convert only through this table. Letters map to 4 to 29 and the digits 1 to 9
    // map to 30 to 38, so 'c' gives 4 + 2 = 6. key_0 is listed on its own because its position,
    // 39, comes after 9 while its character comes before '1'.
    std::map<int32_t, int32_t> expected = {
        {K::backspace, Scancodes::backspace}, {K::tab, Scancodes::tab},
        {K::enter, Scancodes::enter},         {K::escape, Scancodes::escape},
        {K::space, Scancodes::space},         {K::slash, Scancodes::slash},
        {K::key_0, Scancodes::key_0},         {K::semicolon, Scancodes::semicolon},
        {K::equals, Scancodes::equals},       {K::leftbracket, Scancodes::leftbracket},
        {K::backslash, Scancodes::backslash}, {K::rightbracket, Scancodes::rightbracket},
        {K::backquote, Scancodes::grave},
    };
    for (int32_t i = 0; i < 9; ++i) expected[K::key_1 + i] = 30 + i;
    for (int32_t i = 0; i < 26; ++i) expected[K::key_a + i] = 4 + i;
    // Everything else without the mask has no position, the comma, period,
    // quote, minus and delete keys included.
    for (int32_t k = 0; k <= 0x3000; ++k) {
        // Every unmasked code from 0 to 0x3000 that is not in the table must give
        // Scancodes::unknown, including character keys with a physical key such as ',' and '-'.
        const auto it = expected.find(k);
        EXPECT_EQ(K::to_scan(k), it == expected.end() ? Scancodes::unknown : it->second)
            << "key code " << k;
    }
    // Backquote shares its position with the grave scan code, 53.
    EXPECT_EQ(K::to_scan(K::backquote), 53);
    // Only bit 30 decides; the other bits pass through unchanged.
    EXPECT_EQ(K::to_scan(INT_MIN), Scancodes::unknown);
    // -1 has bit 30 set, so it is treated as masked and only that bit is cleared. INT_MIN lacks
    // bit 30 and is not in the table, so it gives unknown.
    EXPECT_EQ(K::to_scan(-1), -1 & ~Scancodes::MASK);
}

TEST(Keycodes, Names) {
    // Named keys take the scan code table's names, so both enter and return2 read "Enter" and 0x7F
    // reads "Delete". K::unknown gives a single NUL character, not an empty string. Other code
    // points come back as UTF-8 and are chosen at the encoding's length boundaries. Masked codes
    // without table text, values above 0x10FFFF and negative values give empty strings.
    const std::pair<int32_t, std::string> cases[] = {
        {K::capslock, "CapsLock"},
        {K::kp_enter, "Keypad Enter"},
        {K::lmeta, "Left Meta"},
        {K::return2, "Enter"},
        {K::backspace, "Backspace"},
        {K::tab, "Tab"},
        {K::enter, "Enter"},
        {K::escape, "Escape"},
        {K::space, "Space"},
        {K::delete_, "Delete"},
        {K::key_1, "1"},
        {K::key_a, "a"},
        {K::exclaim, "!"},
        {K::unknown, std::string(1, '\0')},
        {0x7F, "Delete"},
        {0x80, "\xC2\x80"},
        {233, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        // No text in the scan code table.
        {Scancodes::nonusbackslash | Scancodes::MASK, ""},
        {Scancodes::app1 | Scancodes::MASK, ""},
        {Scancodes::MASK | 0x1000, ""},
        // Beyond Unicode there is no character.
        {0x110000, ""},
        {-1, ""},
        {INT_MIN, ""},
    };
    // name is compared as a whole string, so the NUL case checks a length of one.
    for (const auto& [code, text] : cases) EXPECT_EQ(K::name(code), text) << "key code " << code;
}

}  // namespace
