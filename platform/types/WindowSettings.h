#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace loom::types {

// How the window is opened.
struct WindowSettings {
    // SDL's "undefined" position: the system places the window.
    static constexpr int32_t undefined_position = 0x1FFF0000;

    int32_t x = undefined_position;
    int32_t y = undefined_position;
    int32_t width = 960;
    int32_t height = 640;
    std::optional<std::string> title = "loom app";
    bool fullscreen = false;
    // With `fullscreen`: an exclusive mode instead of a desktop-sized window.
    bool true_fullscreen = false;
    bool borderless = false;
    bool resizable = true;
    // Carried along in copies; nothing reads it.
    std::optional<bool> no_input;
};

}  // namespace loom::types
