// Plays the running game for a picture: waits for its window, paints a small scene with the
// keys and the mouse, lets the world move for a while, saves the screen as a PNG and quits the
// game with Escape. Driven by tools/screenshot.sh.
#include <X11/keysym.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "tests/support/XSession.h"

namespace {

void pause_for(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Holds the left button while the pointer walks from (x0, y0) to (x1, y1).
void stroke(cellarnix::test::XSession& x11, int x0, int y0, int x1, int y1, double seconds) {
    const int steps = 40;
    x11.move(x0, y0);
    x11.button(1, true);
    for (int i = 0; i <= steps; ++i) {
        x11.move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        pause_for(seconds / steps);
    }
    x11.button(1, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: screenshot OUTPUT.png\n");
        return 2;
    }
    cellarnix::test::XSession x11;
    Window window = 0;
    for (int i = 0; i < 600 && !(window = x11.find_window("Cellarnix")); ++i) pause_for(0.1);
    if (!window) {
        std::fprintf(stderr, "screenshot: no game window\n");
        return 1;
    }
    x11.focus(window);
    pause_for(2);

    const int w = x11.width;
    const int h = x11.height;
    // A wall basin with a plant bed on its right rim, sand poured on one side and water on the
    // other.
    x11.key(XK_5);
    stroke(x11, w * 22 / 100, h * 70 / 100, w * 78 / 100, h * 70 / 100, 1.5);
    stroke(x11, w * 22 / 100, h * 45 / 100, w * 22 / 100, h * 70 / 100, 0.8);
    stroke(x11, w * 78 / 100, h * 45 / 100, w * 78 / 100, h * 70 / 100, 0.8);
    x11.key(XK_6);
    stroke(x11, w * 74 / 100, h * 42 / 100, w * 82 / 100, h * 42 / 100, 0.5);
    x11.key(XK_4);
    stroke(x11, w * 35 / 100, h * 15 / 100, w * 40 / 100, h * 20 / 100, 2.5);
    x11.key(XK_3);
    stroke(x11, w * 55 / 100, h * 15 / 100, w * 60 / 100, h * 20 / 100, 2.5);
    x11.key(XK_4);
    x11.move(w / 2, h * 30 / 100);
    // Long enough for the water to find its level around the heap.
    pause_for(12);

    const auto pixels = x11.capture(0, 0, w, h);
    std::vector<unsigned char> rgb;
    rgb.reserve(pixels.size() * 3);
    for (const auto& p : pixels) {
        rgb.push_back(static_cast<unsigned char>(p.r));
        rgb.push_back(static_cast<unsigned char>(p.g));
        rgb.push_back(static_cast<unsigned char>(p.b));
    }
    const int saved = stbi_write_png(argv[1], w, h, 3, rgb.data(), w * 3);
    x11.key(XK_Escape);
    if (!saved) {
        std::fprintf(stderr, "screenshot: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
