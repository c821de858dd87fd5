// The game from its start to its first drawn frame: the real game in a window of the given
// size, ended once that frame is drawn and shown. tools/startup.sh times it as a whole process.
//
//   cellarnix_firstframe [WIDTH=960] [HEIGHT=640]   (needs a display)
#include <cstdlib>
#include <memory>

#include "tests/support/WindowedMain.h"
#include "engine/Game.h"
#include "engine/Kiln.h"
#include "platform/Fatal.h"

namespace {

class FirstFrame : public WindowedMain {
public:
    bool drawn = false;

    // The shutdown waits for the next pass of the loop, so this frame is still swapped in.
    void onpostrender() override {
        Main::onpostrender();
        if (drawn) return;
        drawn = true;
        kiln::Kiln::shutdown();
    }
};

}  // namespace

int main(int argc, char** argv) {
    auto game = std::make_shared<FirstFrame>();
    if (argc > 1) game->width = std::atoi(argv[1]);
    if (argc > 2) game->height = std::atoi(argv[2]);
    const int status = loom::run_guarded([&] {
        kiln::Game::main(game);
        return 0;
    });
    return status == 0 && game->drawn ? 0 : 1;
}
