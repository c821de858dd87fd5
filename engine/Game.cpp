#include "engine/Game.h"

#include "engine/Engine.h"

namespace kiln {

Game::~Game() = default;

void Game::main(const std::shared_ptr<Game>& game) {
    game->app = std::make_shared<Engine>(game.get());
    game->app->run();
}

}  // namespace kiln
