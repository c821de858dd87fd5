/*
 * Checks the engine's plain input records: how each enum kind prints, what a new mouse record
 * holds, and how each record's fill methods overwrite the fields the event carries while resetting
 * those its kind does not. It also checks that touch position callbacks run only after both
 * coordinates are stored. Other cases confirm that a named input record's typed setters clear the
 * source pointer an earlier setter left, and that a key record holds the modifier record it is
 * given rather than a snapshot of it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GamepadEvent.h"
#include "engine/GamepadEventType.h"
#include "engine/InputEvent.h"
#include "engine/InputEventType.h"
#include "engine/InteractState.h"
#include "engine/KeyEvent.h"
#include "engine/MouseEvent.h"
#include "engine/TextEvent.h"
#include "engine/TextEventType.h"
#include "engine/TouchEvent.h"

namespace {

using namespace kiln;

TEST(InputRecordsTest, KindsReadAsTheirNames) {
    EXPECT_EQ(to_string(InteractState::down), "down");
    EXPECT_EQ(qualified_text(InteractState::down), "InteractState.down");
    EXPECT_EQ(static_cast<int32_t>(InteractState::axis), 6);
    EXPECT_EQ(to_string(InputEventType::gamepad), "gamepad");
    EXPECT_EQ(qualified_text(InputEventType::key), "InputEventType.key");
    EXPECT_EQ(to_string(GamepadEventType::device_added), "device_added");
    EXPECT_EQ(static_cast<int32_t>(GamepadEventType::device_remapped), 5);
    EXPECT_EQ(qualified_text(TextEventType::input), "TextEventType.input");
    // A value outside the enum prints as its number, so 9 reads "9".
    EXPECT_EQ(to_string(static_cast<InteractState>(9)), "9");
}

TEST(InputRecordsTest, ANewMouseRecord) {
    MouseEvent mouse;
    EXPECT_EQ(mouse.timestamp, 0);
    // A new record starts on window 1, not 0, with no state and its position vector at the origin.
    EXPECT_EQ(mouse.window_id, 1);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.y, 0);
    EXPECT_EQ(mouse.x_rel, 0);
    EXPECT_EQ(mouse.y_rel, 0);
    EXPECT_EQ(mouse.button, 0);
    EXPECT_FALSE(mouse.state.has_value());
    EXPECT_TRUE(mouse.pos->equals(*pigment::Vector::create(0, 0, 0, 0)));
}

TEST(InputRecordsTest, MouseFillsResetWhatTheirKindDoesNotCarry) {
    MouseEvent mouse;
    auto pos = mouse.pos;
    mouse.set_press(10, 20, 3, InteractState::down, 1.5, 2);
    // A move keeps x_rel and y_rel but puts the button the earlier press set back to 0; the next
    // press then zeroes the relative motion again.
    mouse.set_move(11, 22, 1, 2, 1.6, 2);
    EXPECT_EQ(mouse.button, 0);
    EXPECT_EQ(mouse.state, InteractState::move);
    EXPECT_EQ(mouse.x_rel, 1);
    mouse.set_press(12, 24, 1, InteractState::up, 1.7, 2);
    EXPECT_EQ(mouse.x_rel, 0);
    EXPECT_EQ(mouse.y_rel, 0);
    EXPECT_EQ(mouse.button, 1);

    // A wheel fill stores the scroll amounts in x and y rounded down (0.5 to 0, -0.5 to -1),
    // resets the button and leaves pos untouched.
    mouse.set_wheel(0.5, -0.5, 1.8, 3);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(mouse.y, -1);
    EXPECT_EQ(mouse.state, InteractState::wheel);
    EXPECT_EQ(mouse.button, 0);
    EXPECT_EQ(mouse.window_id, 3);
    EXPECT_EQ(mouse.timestamp, 1.8);
    // The position is the last press's, in the same vector.
    EXPECT_EQ(mouse.pos, pos);
    EXPECT_EQ(pos->x(), 12);
    EXPECT_EQ(pos->y(), 24);

    struct Turn {
        double amount;
        int32_t read;
    };
    // Rounding is floor, not toward zero: 1.5 reads 1, -0.5 reads -1 and -2.5 reads -3.
    for (Turn turn : {Turn{1.5, 1}, Turn{0.5, 0}, Turn{-0.5, -1}, Turn{-1, -1}, Turn{-2.5, -3}}) {
        mouse.set_wheel(turn.amount, 0, 0, 1);
        EXPECT_EQ(mouse.x, turn.read) << turn.amount;
    }
}

TEST(InputRecordsTest, PositionCallbacksRunOnceEachAfterBothComponentsAreStored) {
    TouchEvent touch;
    std::vector<std::string> seen;
    // The x callback reads pos.y as it runs; seeing the new y proves both components are written
    // before either callback fires.
    touch.pos->listen_x = [&](double x) {
        seen.push_back("x" + std::to_string(static_cast<int>(x)) + " y" +
                       std::to_string(static_cast<int>(touch.pos->y())));
    };
    touch.pos->listen_y = [&](double y) {
        seen.push_back("y" + std::to_string(static_cast<int>(y)));
    };
    touch.set(4, 5, 0.5, 0.25, 7, InteractState::move, 2.0);
    // One call per component, x first, each given the value just stored.
    EXPECT_EQ(seen, (std::vector<std::string>{"x4 y5", "y5"}));
    EXPECT_EQ(touch.touch_id, 7);
    EXPECT_EQ(touch.dy, 0.25);
    EXPECT_EQ(touch.state, InteractState::move);

    // With ignore_listeners set the values are still stored but no callback runs.
    touch.pos->ignore_listeners = true;
    touch.set(8, 9, 0, 0, 7, InteractState::up, 2.1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(touch.pos->x(), 8);
}

TEST(InputRecordsTest, GamepadFillsClearWhatTheirKindDoesNotCarry) {
    GamepadEvent pad;
    // An axis fill marks the button as -1, the value for none.
    pad.set_axis(1, 2, 0.75, 1.0);
    EXPECT_EQ(pad.type, GamepadEventType::axis);
    EXPECT_EQ(pad.state, InteractState::axis);
    EXPECT_EQ(pad.button, -1);

    // A device fill resets axis and button to -1, value to 0 and state to none, and it is the one
    // fill here that sets id.
    pad.set_device(1, "pad-id", GamepadEventType::device_added, 2.0);
    EXPECT_EQ(pad.axis, -1);
    EXPECT_EQ(pad.button, -1);
    EXPECT_EQ(pad.value, 0);
    EXPECT_EQ(pad.state, InteractState::none);
    EXPECT_EQ(pad.id, "pad-id");

    // A later axis fill empties id again.
    pad.set_axis(1, 0, -0.5, 3.0);
    EXPECT_FALSE(pad.id.has_value());

    pad.set_device(1, "x", GamepadEventType::device_removed, 3.5);
    // A button fill after a device fill likewise puts axis back to -1 and clears id.
    pad.set_button(0, 4, 1.0, InteractState::down, 4.0);
    EXPECT_EQ(pad.type, GamepadEventType::button);
    EXPECT_EQ(pad.axis, -1);
    EXPECT_EQ(pad.button, 4);
    EXPECT_FALSE(pad.id.has_value());
}

TEST(InputRecordsTest, NamedInputRecordsPointAtOneSource) {
    KeyEvent key;
    MouseEvent mouse;
    TouchEvent touch;
    GamepadEvent pad;
    InputEvent input;
    // Each typed setter sets the type and its own pointer and clears the pointer a previous setter
    // left.
    input.set_mouse("fire", InteractState::down, &mouse);
    EXPECT_EQ(input.type, InputEventType::mouse);
    EXPECT_EQ(input.mouse_event, &mouse);

    input.set_key("jump", InteractState::up, &key);
    EXPECT_EQ(input.name, "jump");
    EXPECT_EQ(input.type, InputEventType::key);
    EXPECT_EQ(input.state, InteractState::up);
    EXPECT_EQ(input.key_event, &key);
    EXPECT_EQ(input.mouse_event, nullptr);

    input.set_gamepad("pad", InteractState::down, &pad);
    EXPECT_EQ(input.gamepad_event, &pad);
    EXPECT_EQ(input.key_event, nullptr);
    input.set_touch("tap", InteractState::down, &touch);
    EXPECT_EQ(input.touch_event, &touch);
    EXPECT_EQ(input.gamepad_event, nullptr);

    // set_unknown clears the source pointer as well.
    input.set_unknown("x", InteractState::down);
    EXPECT_EQ(input.type, InputEventType::unknown);
    EXPECT_EQ(input.touch_event, nullptr);

    // set_events assigns all four pointers at once, so it can leave more than one source set.
    input.set_events(&key, &mouse, nullptr, nullptr);
    EXPECT_EQ(input.key_event, &key);
    EXPECT_EQ(input.mouse_event, &mouse);
}

TEST(InputRecordsTest, KeyAndTextFills) {
    auto mod = std::make_shared<loom::types::ModState>();
    KeyEvent key;
    key.set(97, 4, true, mod, InteractState::down, 1.25, 2);
    EXPECT_EQ(key.keycode, 97);
    EXPECT_EQ(key.scancode, 4);
    EXPECT_TRUE(key.repeat);
    EXPECT_EQ(key.state, InteractState::down);
    // The platform refills its one modifier record; the key record shows it.
    mod->lshift = true;
    EXPECT_TRUE(key.mod->lshift);

    TextEvent text;
    // Start and length are stored as given.
    text.set("é", 1, 2, TextEventType::edit, 3.0, 4);
    EXPECT_EQ(text.text, "é");
    EXPECT_EQ(text.start, 1);
    EXPECT_EQ(text.length, 2);
    EXPECT_EQ(text.type, TextEventType::edit);
    EXPECT_EQ(text.window_id, 4);
}

}  // namespace
