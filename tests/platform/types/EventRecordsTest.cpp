/*
 * Checks the loom::types event records: what `to_string` prints, how the setters fill and clear
 * fields, and how records share nested records through shared_ptr. Every record prints a JSON-like
 * line that opens with its own name set to true. Empty optional fields print null, and nested
 * records print inline through their own `to_string`. `InputEvent` and `SystemEvent` hold one
 * pointer per nested kind, and each `InputEvent` setter leaves only the pointer of its own kind
 * set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/types/GamepadEvent.h"
#include "platform/types/InputEvent.h"
#include "platform/types/KeyEvent.h"
#include "platform/types/ModState.h"
#include "platform/types/MouseEvent.h"
#include "platform/types/SystemEvent.h"
#include "platform/types/TextEvent.h"
#include "platform/types/TouchEvent.h"
#include "platform/types/WindowEvent.h"

namespace {

using namespace loom::types;

// Empty optional numbers print a bare null, but empty optional strings (`text`, `device_id`) print
// "null" inside quotes. `InputEvent` and `WindowEvent` start with window -1 and time 0.
TEST(EventRecords, NewRecordsPrintTheirDefaults) {
    EXPECT_EQ(SystemEvent{}.to_string(), R"({ "SystemEvent":true, "type":"se_unknown" })");
    EXPECT_EQ(
        WindowEvent{}.to_string(),
        R"({ "WindowEvent":true, "type":"we_unknown", "window":-1, "x":null, "y":null, "time":0 })");
    EXPECT_EQ(InputEvent{}.to_string(),
              R"({ "InputEvent":true, "type":"ie_unknown", "window":-1, "time":0 })");
    EXPECT_EQ(
        KeyEvent{}.to_string(),
        R"({ "KeyEvent":true, "type":"ke_unknown", "keycode":null, "scancode":null, "repeat":null, "mod":null })");
    EXPECT_EQ(
        TextEvent{}.to_string(),
        R"({ "TextEvent":true, "type":"te_unknown", "text":"null", "start":null, "length":null })");
    EXPECT_EQ(
        MouseEvent{}.to_string(),
        R"({ "MouseEvent":true, "type":"me_unknown", "x":0, "y":0, "button":0, "x_rel":0, "y_rel":0, "wheel_x":0, "wheel_y":0 })");
    EXPECT_EQ(
        TouchEvent{}.to_string(),
        R"({ "TouchEvent":true, "type":"te_unknown", "touch_id":0, "x":0, "y":0, "dx":0, "dy":0 })");
    EXPECT_EQ(
        GamepadEvent{}.to_string(),
        R"({ "GamepadEvent":true, "type":"ge_unknown", "gamepad":0, "axis":null, "button":null, "value":null, "device_id":"null", "device_event":"ge_unknown" })");
    // With no flag set, `ModState` prints only its name.
    EXPECT_EQ(ModState{}.to_string(), R"({ "ModState":true })");
}

TEST(EventRecords, KindsWithoutTextPrintTheirNumber) {
    SystemEvent system;
    // `se_suspend` has no text, so the type prints as "6". With both nested pointers null, neither
    // `window` nor `input` is printed.
    system.set(SystemEventType::se_suspend, nullptr, nullptr);
    EXPECT_EQ(system.to_string(), R"({ "SystemEvent":true, "type":"6" })");

    MouseEvent mouse;
    // 9 lies past the last named `MouseEventType`, so it prints as a number.
    mouse.type = static_cast<MouseEventType>(9);
    EXPECT_NE(mouse.to_string().find(R"("type":"9")"), std::string::npos);
}

// Flags print in a fixed order, not in the order they were set. Note the space before the comma
// that follows `"ModState":true`.
TEST(EventRecords, ModStatePrintsOnlyItsSetFlags) {
    ModState mod;
    mod.lshift = true;
    mod.ctrl = true;
    EXPECT_EQ(mod.to_string(), R"({ "ModState":true , "lshift":true, "ctrl":true})");

    mod.meta = true;
    // `rshift` is set after `meta` but still prints before `ctrl` and `meta`.
    mod.rshift = true;
    EXPECT_EQ(mod.to_string(),
              R"({ "ModState":true , "lshift":true, "rshift":true, "ctrl":true, "meta":true})");

    // `none` hides every other flag.
    mod.none = true;
    // Even `shift`, set together with `none`, is dropped. Here the line ends with " }" rather than
    // "}".
    mod.shift = true;
    EXPECT_EQ(mod.to_string(), R"({ "ModState":true , "none":true })");
}

// `KeyEvent` keeps the very shared_ptr it is given, so the record and the caller see the same
// `ModState`.
TEST(EventRecords, KeyEventHoldsTheSharedModState) {
    auto mod = std::make_shared<ModState>();
    mod->none = true;
    KeyEvent key;
    // The arguments are keycode 97, scancode 4, repeat false, and the shared modifiers.
    key.set(KeyEventType::ke_down, 97, 4, false, mod);
    EXPECT_EQ(
        key.to_string(),
        R"({ "KeyEvent":true, "type":"ke_down", "keycode":97, "scancode":4, "repeat":false, "mod":{ "ModState":true , "none":true } })");

    // A later change of the shared modifiers shows in the key record.
    mod->none = false;
    mod->caps = true;
    EXPECT_EQ(key.mod, mod);
    EXPECT_NE(key.to_string().find(R"("mod":{ "ModState":true , "caps":true} })"),
              std::string::npos);
}

// Each setter nulls the pointer of the previous kind and sets `type`.
TEST(EventRecords, InputEventHoldsOnlyTheDeviceOfItsKind) {
    auto key = std::make_shared<KeyEvent>();
    InputEvent input;
    // The arguments are window 2 and time 1.5; the nested key prints between `type` and `window`.
    input.set_key(key, 2, 1.5);
    EXPECT_EQ(input.to_string(), R"({ "InputEvent":true, "type":"ie_key", "key":)" +
                                     key->to_string() + R"(, "window":2, "time":1.5 })");
    EXPECT_EQ(input.key, key);

    auto touch = std::make_shared<TouchEvent>();
    touch->set(TouchEventType::te_down, 3, 0.25, 0.75, -0.5, 0);
    // `set_touch` takes only a time (3) and sets `window_id` to 0 instead of keeping 2.
    input.set_touch(touch, 3);
    EXPECT_EQ(input.key, nullptr);
    EXPECT_EQ(input.touch, touch);
    EXPECT_EQ(input.type, InputEventType::ie_touch);
    EXPECT_EQ(input.window_id, 0);
    EXPECT_EQ(
        input.to_string(),
        R"({ "InputEvent":true, "type":"ie_touch", "touch":{ "TouchEvent":true, "type":"te_down", "touch_id":3, "x":0.25, "y":0.75, "dx":-0.5, "dy":0 }, "window":0, "time":3 })");

    auto mouse = std::make_shared<MouseEvent>();
    // `set_mouse` takes window 7 and time 4.
    input.set_mouse(mouse, 7, 4);
    EXPECT_EQ(input.touch, nullptr);
    EXPECT_EQ(input.mouse, mouse);
    EXPECT_EQ(input.window_id, 7);

    auto gamepad = std::make_shared<GamepadEvent>();
    // Setting the window to 5 first shows that `set_gamepad` also resets `window_id` to 0.
    input.window_id = 5;
    input.set_gamepad(gamepad, 6);
    EXPECT_EQ(input.mouse, nullptr);
    EXPECT_EQ(input.gamepad, gamepad);
    EXPECT_EQ(input.type, InputEventType::ie_gamepad);
    EXPECT_EQ(input.window_id, 0);

    auto text = std::make_shared<TextEvent>();
    input.set_text(text, 1, 8);
    EXPECT_EQ(input.gamepad, nullptr);
    EXPECT_EQ(input.text, text);
    EXPECT_EQ(input.type, InputEventType::ie_text);

    // `reset` drops every nested pointer, so the line prints no nested record.
    input.reset(InputEventType::ie_mouse, 1, 0.25);
    EXPECT_EQ(input.text, nullptr);
    EXPECT_EQ(input.to_string(),
              R"({ "InputEvent":true, "type":"ie_mouse", "window":1, "time":0.25 })");
}

TEST(EventRecords, SystemEventNestsPresentRecordsOnly) {
    auto window = std::make_shared<WindowEvent>();
    // The arguments give time 0.5, window 1, x 640 and y 480, judging by the printed line.
    window->set(WindowEventType::we_resized, 0.5, 1, 640, 480);
    SystemEvent system;
    system.set(SystemEventType::se_window, window, nullptr);
    EXPECT_EQ(
        system.to_string(),
        R"({ "SystemEvent":true, "type":"se_window", "window":{ "WindowEvent":true, "type":"we_resized", "window":1, "x":640, "y":480, "time":0.5 } })");

    auto input = std::make_shared<InputEvent>();
    // Passing null for the window removes it from the output even though it was set before.
    system.set(SystemEventType::se_input, nullptr, input);
    EXPECT_EQ(system.to_string(),
              R"({ "SystemEvent":true, "type":"se_input", "input":)" + input->to_string() + " }");

    // A window change without values prints its x and y as null again.
    window->set(WindowEventType::we_close, 2, 1, std::nullopt, std::nullopt);
    EXPECT_EQ(
        window->to_string(),
        R"({ "WindowEvent":true, "type":"we_close", "window":1, "x":null, "y":null, "time":2 })");
}

TEST(EventRecords, GamepadSettersClearTheOtherKindsFields) {
    GamepadEvent pad;
    // The arguments are gamepad 0, axis 1, value -0.5. Device fields stay empty.
    pad.set_axis(0, 1, -0.5);
    EXPECT_EQ(
        pad.to_string(),
        R"({ "GamepadEvent":true, "type":"ge_axis", "gamepad":0, "axis":1, "button":null, "value":-0.5, "device_id":"null", "device_event":"ge_unknown" })");

    // The arguments are type, gamepad 2, button 11, value 1; the earlier axis is cleared.
    pad.set_button(GamepadEventType::ge_down, 2, 11, 1);
    EXPECT_EQ(
        pad.to_string(),
        R"({ "GamepadEvent":true, "type":"ge_down", "gamepad":2, "axis":null, "button":11, "value":1, "device_id":"null", "device_event":"ge_unknown" })");

    // `set_device` forces type `ge_device` and clears axis, button and value.
    pad.set_device(1, "usb-pad", GamepadDeviceEventType::ge_device_added);
    EXPECT_EQ(
        pad.to_string(),
        R"({ "GamepadEvent":true, "type":"ge_device", "gamepad":1, "axis":null, "button":null, "value":null, "device_id":"usb-pad", "device_event":"ge_device_added" })");

    // Switching back to an axis clears the device fields set before.
    pad.set_axis(3, 0, 0.25);
    EXPECT_FALSE(pad.device_id.has_value());
    EXPECT_FALSE(pad.device_event.has_value());
    EXPECT_FALSE(pad.button.has_value());
}

TEST(EventRecords, FieldValuesPrintUnchanged) {
    MouseEvent mouse;
    mouse.set(MouseEventType::me_move, 10, 20, 1, -2, 0, 0, 0);
    EXPECT_EQ(
        mouse.to_string(),
        R"({ "MouseEvent":true, "type":"me_move", "x":10, "y":20, "button":0, "x_rel":1, "y_rel":-2, "wheel_x":0, "wheel_y":0 })");
    // 0.1 + 0.2 is not exactly 0.3 in a double, yet it prints 0.3, and -1e20 prints as -1e+20.
    // Printed doubles are therefore shortened and may take exponent form.
    mouse.set(MouseEventType::me_wheel, 0, 0, 0, 0, 3, 0.1 + 0.2, -1e20);
    EXPECT_NE(mouse.to_string().find(
                  R"("button":3, "x_rel":0, "y_rel":0, "wheel_x":0.3, "wheel_y":-1e+20 })"),
              std::string::npos);

    // Texts stand unescaped; an empty one prints nothing between its quotes.
    TextEvent text;
    // The inner quote is copied into the output as is.
    text.set(TextEventType::te_edit, "a\"b", 1, 2);
    EXPECT_EQ(text.to_string(),
              R"({ "TextEvent":true, "type":"te_edit", "text":"a"b", "start":1, "length":2 })");
    text.set(TextEventType::te_input, "", 0, 0);
    EXPECT_EQ(text.to_string(),
              R"({ "TextEvent":true, "type":"te_input", "text":"", "start":0, "length":0 })");
}

TEST(EventRecords, CopiesShareTheDeviceRecords) {
    // A receiver that keeps an event copies it; the copy is not refilled by the
    // next event, but still points at the shared device records.
    auto key = std::make_shared<KeyEvent>();
    InputEvent shared;
    shared.set_key(key, 1, 1);
    // `kept` copies the fields at this moment, including the same `key` pointer.
    InputEvent kept = shared;
    // Refilling `shared` with a mouse leaves `kept`'s type, key and window unchanged.
    shared.set_mouse(std::make_shared<MouseEvent>(), 2, 2);
    EXPECT_EQ(kept.type, InputEventType::ie_key);
    EXPECT_EQ(kept.key, key);
    EXPECT_EQ(kept.window_id, 1);
}

}  // namespace
