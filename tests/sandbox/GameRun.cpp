/*
 * Looks up entities of the running game's default scene for the scripted tests and turns their
 * pivots into screen coordinates. Name lookups search every root and its children; the anchor
 * lookup checks roots only. A miss records a test failure and returns null, and the position
 * helpers then answer (-1, -1).
 */
#include "tests/sandbox/GameRun.h"

#include <cmath>

#include "engine/Entity.h"
#include "engine/Kiln.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "render/Matrix.h"
#include "render/Spatial.h"
#include "render/Transform.h"
#include "render/Vector.h"
#include "sandbox/Anchor.h"
#include "sandbox/Button.h"

namespace cellarnix::test {

namespace {

// Depth-first over every root, taking the last pushed first, so when names repeat, the match
// returned depends on that order.
kiln::EntityPtr find_entity(const std::string& name) {
    std::vector<kiln::EntityPtr> open;
    for (const auto& [key, root] : kiln::Kiln::scene->entities) open.push_back(root);
    while (!open.empty()) {
        auto entity = open.back();
        open.pop_back();
        if (entity->get_name() == name) return entity;
        open.insert(open.end(), entity->children.begin(), entity->children.end());
    }
    ADD_FAILURE() << "no entity " << name;
    return nullptr;
}

// Moves a clone of the origin through the entity's world matrix, leaving the entity's own origin
// as it was.
std::pair<double, double> pivot_on_screen(const kiln::Entity& entity) {
    auto pivot = entity.get_origin()->clone();
    pivot->transform(*entity.get_transform()->get_world()->get_matrix());
    return {pivot->x(), pivot->y()};
}

}  // namespace

std::shared_ptr<Button> ScriptedGame::material_button(int32_t material) const {
    // Buttons are named "button" plus the material id, e.g. material 4 gives "button4"; the cast
    // yields null if that entity is no Button.
    return std::dynamic_pointer_cast<Button>(find_entity("button" + std::to_string(material)));
}

kiln::EntityPtr ScriptedGame::entity(const std::string& name) const {
    return find_entity(name);
}

double ScriptedGame::rotate_button_turn() const {
    return rotateGravityButton->get_rotation_z();
}

std::pair<double, double> ScriptedGame::world_sprite_size() const {
    return {frontQuad->size->x(), frontQuad->size->y()};
}

std::pair<double, double> ScriptedGame::world_position(const std::string& name) const {
    auto entity = find_entity(name);
    return entity ? pivot_on_screen(*entity) : std::make_pair(-1.0, -1.0);
}

std::shared_ptr<Anchor> ScriptedGame::anchor(double fx, double fy) const {
    // Only roots are checked, and both screen coordinates must equal the arguments exactly, as
    // doubles.
    for (const auto& [key, root] : kiln::Kiln::scene->entities) {
        auto found = std::dynamic_pointer_cast<Anchor>(root);
        if (found && found->screenPos->x() == fx && found->screenPos->y() == fy) return found;
    }
    ADD_FAILURE() << "no anchor at " << fx << ", " << fy;
    return nullptr;
}

std::pair<double, double> ScriptedGame::anchor_position(double fx, double fy) const {
    auto found = anchor(fx, fy);
    return found ? pivot_on_screen(*found) : std::make_pair(-1.0, -1.0);
}

}  // namespace cellarnix::test
