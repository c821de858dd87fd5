#pragma once

#include <cstdint>
#include <memory>

#include "platform/types/StartupSettings.h"
#include "sandbox/Main.h"

// The game in a window of a chosen size instead of the full screen, so runs under a virtual
// display without a window manager, and measures, compare alike.
class WindowedMain : public Main {
public:
    int32_t width = 960;
    int32_t height = 640;

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        config = Main::config(config);
        config->window.fullscreen = false;
        config->window.width = width;
        config->window.height = height;
        return config;
    }
};
