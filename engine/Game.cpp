#include "engine/Game.h"

#include "engine/Engine.h"

namespace kiln {

Game::~Game() = default;

void Game::main(const std::shared_ptr<Game>& game) {
    game->app = std::make_shared<Engine>(game.get());
    // Held for the whole run: a hook of the game may let go of the engine that is calling it.
    const std::shared_ptr<Engine> engine = game->app;
    engine->run();
}

}  // namespace kiln
