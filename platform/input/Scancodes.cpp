/*
 * Names keys by scan code. A fixed table of 283 entries is indexed by the scan code itself, and an
 * empty optional marks a code that has no key name. name() reads that table with a bounds check.
 * Keycodes::name relies on it for every masked key code and for the few control characters it
 * names by position.
 */
#include "platform/input/Scancodes.h"

namespace loom::systems::input {

// SDL2's key names, except that both enter keys read "Enter" and the two
// meta keys "Left Meta" and "Right Meta".
// clang-format off
const std::array<std::optional<std::string_view>, 283> Scancodes::scancode_names = {{
    /*   0 */ {}, {}, {}, {},
    /*   4 */ "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    /*  21 */ "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "1", "2", "3", "4", "5", "6", "7", "8",
    /*  38 */ "9", "0",
    /*  40 */ "Enter", "Escape", "Backspace", "Tab", "Space", "-", "=", "[", "]", "\\", "#", ";",
    /*  52 */ "'", "`", ",", ".", "/", "CapsLock",
    /*  58 */ "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    /*  70 */ "PrintScreen", "ScrollLock", "Pause", "Insert", "Home", "PageUp", "Delete", "End",
    /*  78 */ "PageDown", "Right", "Left", "Down", "Up", "Numlock",
    /*  84 */ "Keypad /", "Keypad *", "Keypad -", "Keypad +", "Keypad Enter", "Keypad 1",
    /*  90 */ "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8",
    /*  97 */ "Keypad 9", "Keypad 0", "Keypad .", {},
    /* 101 */ "Application", "Power", "Keypad =", "F13", "F14", "F15", "F16", "F17", "F18", "F19",
    /* 111 */ "F20", "F21", "F22", "F23", "F24", "Execute", "Help", "Menu", "Select", "Stop",
    /* 121 */ "Again", "Undo", "Cut", "Copy", "Paste", "Find", "Mute", "VolumeUp", "VolumeDown", {},
    /* 131 */ {}, {},
    /* 133 */ "Keypad ,", "Keypad = (AS400)",
    /* 135 */ {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 153 */ "AltErase", "SysReq", "Cancel", "Clear", "Prior", "Enter", "Separator", "Out", "Oper",
    /* 162 */ "Clear / Again", "CrSel", "ExSel", {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 176 */ "Keypad 00", "Keypad 000", "ThousandsSeparator", "DecimalSeparator", "CurrencyUnit",
    /* 181 */ "CurrencySubUnit", "Keypad (", "Keypad )", "Keypad {", "Keypad }", "Keypad Tab",
    /* 187 */ "Keypad Backspace", "Keypad A", "Keypad B", "Keypad C", "Keypad D", "Keypad E",
    /* 193 */ "Keypad F", "Keypad XOR", "Keypad ^", "Keypad %", "Keypad <", "Keypad >", "Keypad &",
    /* 200 */ "Keypad &&", "Keypad |", "Keypad ||", "Keypad :", "Keypad #", "Keypad Space",
    /* 206 */ "Keypad @", "Keypad !", "Keypad MemStore", "Keypad MemRecall", "Keypad MemClear",
    /* 211 */ "Keypad MemAdd", "Keypad MemSubtract", "Keypad MemMultiply", "Keypad MemDivide",
    /* 215 */ "Keypad +/-", "Keypad Clear", "Keypad ClearEntry", "Keypad Binary", "Keypad Octal",
    /* 220 */ "Keypad Decimal", "Keypad Hexadecimal", {}, {},
    /* 224 */ "Left Ctrl", "Left Shift", "Left Alt", "Left Meta", "Right Ctrl", "Right Shift",
    /* 230 */ "Right Alt", "Right Meta",
    /* 232 */ {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 253 */ {}, {}, {}, {},
    /* 257 */ "ModeSwitch", "AudioNext", "AudioPrev", "AudioStop", "AudioPlay", "AudioMute",
    /* 263 */ "MediaSelect", "WWW", "Mail", "Calculator", "Computer", "AC Search", "AC Home",
    /* 270 */ "AC Back", "AC Forward", "AC Stop", "AC Refresh", "AC Bookmarks", "BrightnessDown",
    /* 276 */ "BrightnessUp", "DisplaySwitch", "KBDIllumToggle", "KBDIllumDown", "KBDIllumUp",
    /* 281 */ "Eject", "Sleep",
}};
// clang-format on

std::string Scancodes::name(int32_t scancode) {
    // Negative codes and codes from 283 up return an empty string instead of indexing past the
    // table: name(-1) and name(283) both give "", while name(282) reads the last entry.
    if (scancode < 0 || scancode >= static_cast<int32_t>(scancode_names.size())) return {};
    // A reference into the table, which has static storage, so it stays valid for the whole run.
    const auto& entry = scancode_names[static_cast<size_t>(scancode)];
    // Gaps give an empty string too (codes 0 to 3, or 100), so an empty result cannot tell an
    // out-of-range code from an unnamed one. The view's characters are copied into a string the
    // caller owns.
    return entry ? std::string(*entry) : std::string();
}

}  // namespace loom::systems::input
