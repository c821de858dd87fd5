#pragma once

#include <functional>
#include <memory>

#include "engine/Sprite.h"

namespace kiln {
struct MouseEvent;
}

// A sprite that runs its action when a mouse button goes down over it. The press then belongs
// to the buttons until the next release anywhere, so the game does not also paint with it.
class Button : public kiln::Sprite {
public:
    using Action = std::function<void(const kiln::MouseEvent&)>;

    // True from a press that hit a button until the next mouse release.
    static inline bool anyButtonPressed = false;

    static std::shared_ptr<Button> create(kiln::SpriteOptions options, Action action);

    Action action;

    void init() override;
    void ondestroy() override;
    void onmousedown(const kiln::MouseEvent& event) override;
    void onmouseup(const kiln::MouseEvent& event) override;

protected:
    Button() = default;
};
