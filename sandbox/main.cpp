#include <cstdio>

#include "platform/Fatal.h"

int main() {
    return loom::run_guarded([] {
        std::fputs("cellarnix: the game is not built yet\n", stderr);
        return 1;
    });
}
