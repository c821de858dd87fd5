#pragma once

#include <memory>

#include "platform/types/StartupSettings.h"
#include "platform/types/SystemEvent.h"
#include "platform/types/WindowEvent.h"

namespace kiln {

class Engine;
struct GamepadEvent;
struct InputEvent;
struct KeyEvent;
struct MouseEvent;
struct TextEvent;
struct TouchEvent;

// Base of the game: the engine calls these hooks at fixed points of start-up, of every frame,
// of input and window handling and of shutdown. Every default does nothing (`config` returns
// its record). Input records are the engine's reused ones: a hook copies what it keeps.
class Game {
public:
    virtual ~Game();

    // The engine this game runs on; made by `main`.
    std::shared_ptr<Engine> app;

    // Makes the engine for `game` and runs it; returns once the program is over.
    static void main(const std::shared_ptr<Game>& game);

    virtual std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) {
        return config;
    }
    virtual void ready() {}
    virtual void update(double /*dt*/) {}
    virtual void ondestroy() {}
    virtual void onprerender() {}
    virtual void onrender() {}
    virtual void onpostrender() {}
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
    virtual void onevent(const loom::types::SystemEvent& /*event*/) {}
};

}  // namespace kiln
