#pragma once

#include "platform/types/WindowEvent.h"

namespace kiln {

struct GamepadEvent;
struct InputEvent;
struct KeyEvent;
struct MouseEvent;
struct TextEvent;
struct TouchEvent;

// The input and window hooks that the game, entities and components offer their subclasses;
// each does nothing here. Input records are the engine's reused ones: a hook copies what it
// keeps.
class InputHooks {
public:
    virtual ~InputHooks() = default;

    virtual void oninputdown(const InputEvent& /*event*/) {}
    virtual void oninputup(const InputEvent& /*event*/) {}
    virtual void onmousedown(const MouseEvent& /*event*/) {}
    virtual void onmouseup(const MouseEvent& /*event*/) {}
    virtual void onmousewheel(const MouseEvent& /*event*/) {}
    virtual void onmousemove(const MouseEvent& /*event*/) {}
    virtual void onkeydown(const KeyEvent& /*event*/) {}
    virtual void onkeyup(const KeyEvent& /*event*/) {}
    virtual void ontextinput(const TextEvent& /*event*/) {}
    virtual void ontouchdown(const TouchEvent& /*event*/) {}
    virtual void ontouchup(const TouchEvent& /*event*/) {}
    virtual void ontouchmove(const TouchEvent& /*event*/) {}
    virtual void ongamepadaxis(const GamepadEvent& /*event*/) {}
    virtual void ongamepaddown(const GamepadEvent& /*event*/) {}
    virtual void ongamepadup(const GamepadEvent& /*event*/) {}
    virtual void ongamepaddevice(const GamepadEvent& /*event*/) {}
    virtual void onwindowmoved(const loom::types::WindowEvent& /*event*/) {}
    virtual void onwindowresized(const loom::types::WindowEvent& /*event*/) {}
    virtual void onwindowsized(const loom::types::WindowEvent& /*event*/) {}
    virtual void onwindowminimized(const loom::types::WindowEvent& /*event*/) {}
    virtual void onwindowrestored(const loom::types::WindowEvent& /*event*/) {}
};

}  // namespace kiln
