#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/MouseEvent.h"
#include "sandbox/Button.h"
#include "tests/sandbox/GameRun.h"

// Call-outs of the game whose callee ends what called it, each row on one material button of
// one game run: the button's action ends the action itself or the button.
namespace {

using cellarnix::test::push_button;
using cellarnix::test::ScriptedGame;

struct Row {
    const char* site;
    const char* ends;
    int32_t material;
    // What the action does to its button before it counts the press.
    std::function<void(Button&)> act;
};

const Row rows[] = {
    {"Button::onmousedown, the button's action", "the action: a one-shot action drops itself", 2,
     [](Button& button) { button.action = nullptr; }},
    {"Button::onmousedown, the button's action", "the action: it puts another in its place", 3,
     [](Button& button) { button.action = [](const kiln::MouseEvent&) {}; }},
    {"Button::onmousedown, the button's action", "the button: the action destroys it", 5,
     [](Button& button) { button.destroy(); }},
};

// A press runs the action once, which counts after ending what it ends; the press still
// belongs to the buttons; a second press runs nothing more.
TEST(CallbackEndsCallerGame, EachButtonActionEndsWhatCalledIt) {
    auto game = std::make_shared<ScriptedGame>();
    for (const Row& row : rows) {
        const double y = 20 + (row.material - 1) * 22.5;
        auto presses = std::make_shared<int>(0);
        game->then([=] {
            std::weak_ptr<Button> held = game->material_button(row.material);
            held.lock()->action = [held, presses, act = row.act](const kiln::MouseEvent&) {
                if (auto button = held.lock()) act(*button);
                ++*presses;  // read from the action's own captures after the act
            };
            push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, static_cast<Sint32>(y));
        });
        game->then([=] {
            SCOPED_TRACE(std::string(row.site) + " ends " + row.ends);
            EXPECT_EQ(*presses, 1);
            EXPECT_TRUE(Button::anyButtonPressed);
            push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, static_cast<Sint32>(y));
            push_button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, static_cast<Sint32>(y));
            push_button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, static_cast<Sint32>(y));
        });
        game->then([=] {
            SCOPED_TRACE(std::string(row.site) + " ends " + row.ends);
            EXPECT_EQ(*presses, 1);
            EXPECT_FALSE(Button::anyButtonPressed);
        });
    }
    ScriptedGame::run(game);
}

}  // namespace
