#include "engine/debug/SceneDebugView.h"

#include <algorithm>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Entity.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/debug/Inspector.h"
#include "render/Rectangle.h"
#include "render/Renderer.h"
#include "utilities/base/DebugError.h"

namespace kiln::debug {

namespace {

constexpr int32_t key_2 = 50;

}  // namespace

SceneDebugView::SceneDebugView(Debug* debug_) : DebugView(debug_) {
    set_name("Scenes");
}

std::vector<std::shared_ptr<Scene>> SceneDebugView::listed() const {
    std::vector<std::shared_ptr<Scene>> out;
    out.reserve(scenes.size());
    for (const auto& weak : scenes) {
        if (auto scene = weak.lock()) out.push_back(std::move(scene));
    }
    return out;
}

void SceneDebugView::add_scene(const std::shared_ptr<Scene>& scene) {
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const auto& weak) {
        return weak.lock() == scene;
    });
    DebugError::assert_that(found == scenes.end(), "scenes.indexOf(_scene) == -1");
    // A scene dropped without being destroyed leaves its place here.
    std::erase_if(scenes, [](const auto& weak) { return weak.expired(); });
    scenes.push_back(scene);
}

bool SceneDebugView::remove_scene(const Scene& scene) {
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const auto& weak) {
        return weak.lock().get() == &scene;
    });
    DebugError::assert_that(found != scenes.end(), "scenes.indexOf(_scene) != -1");
    scenes.erase(found);
    refresh();
    return true;
}

void SceneDebugView::toggle_ids() {
    hide_ids = !hide_ids;
    refresh();
}

std::string SceneDebugView::tabs(int32_t n) {
    std::string out;
    for (int32_t k = 0; k < n; ++k) out += "    ";
    return out;
}

std::string SceneDebugView::list_entity(std::string list, const Entity& e, int32_t d) const {
    const std::string prefix = d == 1 ? tabs(d) : tabs(d) + "> ";
    list += prefix + (hide_ids ? std::string() : e.get_id()) + " " + e.get_name() + " " + "> " +
            std::to_string(e.children.size()) + " " + "• " +
            std::to_string(e.get_components().keys().size()) + " " +
            (e.active ? "" : "/ inactive") + "\n";
    const auto& components = e.get_components();
    for (const auto& key : components.keys()) {
        auto c = components.get(key);
        if (!c) continue;
        list += tabs(d + 1) + "•" + (hide_ids ? std::string() : " " + c->id) + " " + c->name + "\n";
    }
    for (const auto& child : e.children) {
        if (child) list = list_entity(std::move(list), *child, d + 2);
    }
    return list;
}

std::string SceneDebugView::get_list() const {
    std::string list;
    for (const auto& s : listed()) {
        if (!hide_ids) list += s->get_id() + " ";
        list += s->get_name() + " " + "( " + std::to_string(s->get_length()) + " )\n";
        for (const auto& [name, e] : s->entities) {
            if (e) list = list_entity(std::move(list), *e, 1);
        }
    }
    return list;
}

void SceneDebugView::process() {
    if (!visible) return;
    bool changed = false;
    for (const auto& s : listed()) {
        if (s->has_changed) {
            s->has_changed = false;
            changed = true;
        }
    }
    if (changed) refresh();
}

void SceneDebugView::refresh() {
    if (items_list) items_list->set_text(get_list());
}

void SceneDebugView::create() {
    auto options = console_text("debug.scene.list", 999.3, hex_color(0xf6007b),
                                pigment::Vector::create(0, 0), get_list(), font_size);
    options.font = Kiln::renderer ? Kiln::renderer->font : nullptr;
    items_list = Text::create(std::move(options));
    if (items_list->geometry) items_list->geometry->id = "debug.scene.list.geometry";
    resize();
}

void SceneDebugView::resize() {
    if (!items_list) return;
    const pigment::Vector& padding = *debug->padding;
    const pigment::Vector& at = *debug->inspector->get_pos();
    const pigment::Vector& size = *debug->inspector->get_size();
    const double m = margin;
    items_list->set_pos(pigment::Vector::create(padding.x() + m, padding.y() + 1.5 * m));
    items_list->set_clip_rect(pigment::Rectangle::create(at.x() + 0.5 * m, at.y() + 1.5 * m,
                                                         size.x() - m, size.y() - 2.5 * m));
}

void SceneDebugView::onwindowsized(const loom::types::WindowEvent& /*e*/) {
    resize();
}

void SceneDebugView::onkeydown(const KeyEvent& e) {
    if (e.keycode == key_2 && visible) toggle_ids();
}

void SceneDebugView::onmousewheel(const MouseEvent& e) {
    if (!items_list) return;
    const double m = margin;
    scroll_by_wheel(*items_list, debug->padding->y() + 1.5 * m,
                    debug->inspector->get_size()->y() - m, m, e.y);
}

void SceneDebugView::show() {
    DebugView::show();
    refresh();
    if (items_list) items_list->set_visible(true);
}

void SceneDebugView::hide() {
    DebugView::hide();
    if (items_list) items_list->set_visible(false);
}

}  // namespace kiln::debug
