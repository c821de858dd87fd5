#pragma once

#include <memory>

#include "platform/types/StartupSettings.h"
#include "sandbox/Main.h"

// The game in a window of a chosen size instead of the full screen, so measures compare alike.
class WindowedMain : public Main {
public:
    int width = 960;
    int height = 640;

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override {
        config = Main::config(config);
        config->window.fullscreen = false;
        config->window.width = width;
        config->window.height = height;
        return config;
    }
};
