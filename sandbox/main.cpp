/*
 * Hands a new Main to kiln::Game::main inside loom::run_guarded; the guarded lambda itself returns
 * 0.
 */
#include <memory>

#include "engine/Game.h"
#include "platform/Fatal.h"
#include "sandbox/Main.h"

int main() {
    return loom::run_guarded([] {
        kiln::Game::main(std::make_shared<Main>());
        return 0;
    });
}
