#pragma once

#include <memory>

#include "engine/InputHooks.h"
#include "platform/types/StartupSettings.h"
#include "platform/types/SystemEvent.h"
#include "platform/types/WindowEvent.h"

namespace kiln {

class Engine;

// Base of the game: the engine calls these hooks at fixed points of start-up, of every frame,
// of input and window handling and of shutdown. Every default does nothing (`config` returns
// its record).
class Game : public InputHooks {
public:
    ~Game() override;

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
    virtual void onevent(const loom::types::SystemEvent& /*event*/) {}
};

}  // namespace kiln
