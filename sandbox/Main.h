#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/Game.h"

namespace kiln {
class Sprite;
}
namespace pigment {
class Shader;
class Texture;
}  // namespace pigment

class Button;
class VirelmProcessor;

// The sandbox game: builds the world and its controls when the engine is ready, steps the
// world at a fixed rate, and answers keys, the wheel and window changes.
class Main : public kiln::Game {
public:
    std::shared_ptr<kiln::Sprite> frontQuad;
    std::shared_ptr<pigment::Shader> virelm;
    std::shared_ptr<pigment::Shader> virelmpalette;
    std::shared_ptr<VirelmProcessor> processor;
    // Simulation time earned and not yet stepped; a pair of steps may leave it below zero.
    double timeCredit = 0;
    bool paused = false;
    std::shared_ptr<pigment::Texture> whitePixel;
    // Gravity quarter turns from tilt input, and from the arrow keys and the rotate button.
    int32_t physicalOrientation = 0;
    int32_t virualOrientation = 0;
    std::shared_ptr<Button> rotateGravityButton;

    // The window's vertical sync as `ready` and the v key switch it: SDL's swap interval, unless
    // a test puts its own in place (a display's driver may have no swap control).
    struct SwapInterval {
        std::function<int32_t()> get;
        std::function<int32_t(int32_t)> set;
    };
    static SwapInterval swapInterval;

    // Screen pixels per world cell along each axis.
    static constexpr double scaleFactor = 3.0;
    // The simulation time one world step stands for.
    static constexpr double stepTime = 1.0 / 90;

    std::shared_ptr<loom::types::StartupSettings> config(
        std::shared_ptr<loom::types::StartupSettings> config) override;
    void ready() override;
    void update(double dt) override;
    void onprerender() override;
    void onwindowresized(const loom::types::WindowEvent& event) override;
    void onkeyup(const kiln::KeyEvent& event) override;
    void onmousewheel(const kiln::MouseEvent& event) override;
    virtual void increaseBrushSize();
    virtual void decreaseBrushSize();
};
