/*
 * Checks the settings that `Main::config` writes into a shared `StartupSettings`: it returns the
 * same object, forces the window options, and appends its assets to the `ParcelList` kept under
 * `extra["preload"]`, which the test reads back and flattens to strings.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/Parcel.h"
#include "platform/types/StartupSettings.h"
#include "sandbox/Main.h"

namespace {

// Each item becomes "id frag vert", with "?" for a missing id and "-" for a missing shader file,
// so a whole list compares as one vector.
std::vector<std::string> described(const kiln::ParcelItems& items) {
    std::vector<std::string> out;
    for (const auto& item : *items) {
        out.push_back(item.id.value_or("?") + " " + item.options.frag_id.value_or("-") + " " +
                      item.options.vert_id.value_or("-"));
    }
    return out;
}

// The game asks for a full-screen window with its title and appends its five assets to the
// preload lists, after whatever was there; the user's file changes none of it.
TEST(GameConfig, AsksForAFullScreenWindowAndPreloadsItsAssets) {
    auto config = std::make_shared<loom::types::StartupSettings>();
    // The user's file asks for another title and no full screen, so the checks below show these
    // are ignored.
    config->user = {{"window", {{"title", "mine"}, {"fullscreen", false}}}};
    config->window.title = "kiln game";
    auto lists = kiln::Parcel::empty_list();
    // A texture already listed shows the game appends after it instead of replacing the list.
    lists.textures->push_back(kiln::ParcelItem{.id = "earlier.png"});
    config->extra["preload"] = lists;

    Main game;
    auto returned = game.config(config);

    EXPECT_EQ(returned, config);
    EXPECT_TRUE(config->window.fullscreen);
    EXPECT_FALSE(config->window.true_fullscreen);
    EXPECT_EQ(config->window.title, "Cellarnix");
    EXPECT_EQ(config->window.width, 960);
    // Throws `std::bad_any_cast` if anything other than a `ParcelList` was stored.
    const auto& after = std::any_cast<const kiln::ParcelList&>(config->extra["preload"]);
    EXPECT_EQ(described(after.shaders),
              (std::vector<std::string>{
                  "virelm assets/shaders/virelm.frag default",
                  "virelmpalette assets/shaders/virelmpalette.frag default",
                  "brush assets/shaders/brush.frag default"}));
    EXPECT_EQ(described(after.fonts),
              std::vector<std::string>{"assets/defaultfont/default.fnt - -"});
    EXPECT_EQ(described(after.textures),
              (std::vector<std::string>{"earlier.png - -", "assets/thiswayup.png - -"}));
    for (const auto& list : {after.bytes, after.texts, after.jsons, after.sounds}) {
        EXPECT_TRUE(list->empty());
    }
}

}  // namespace
