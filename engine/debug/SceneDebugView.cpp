/*
 * Keeps weak handles to the registered scenes and turns them, with their root entities, components
 * and children, into one indented text that shows inside the console inspector's area. list_lines
 * and entity_lines walk the scenes in order through a Lines counter. The same walk therefore
 * yields the whole list (get_list, list_entity), a count of its lines (onmousewheel) or only the
 * window that shows (refresh). list_y_ holds where the top of the whole list stands: resize resets
 * it, wheel scrolling moves it, and refresh places the text at the first shown line below it.
 * process redraws only when some scene reports a change.
 */
#include "engine/debug/SceneDebugView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Entity.h"
#include "engine/KeyEvent.h"
#include "engine/Kiln.h"
#include "engine/MouseEvent.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/debug/Inspector.h"
#include "render/BitmapFont.h"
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
        // Scenes whose last owner let go are skipped, so callers see only live ones. Their expired
        // handles stay in `scenes` until add_scene prunes them.
        if (auto scene = weak.lock()) out.push_back(std::move(scene));
    }
    return out;
}

void SceneDebugView::add_scene(const std::shared_ptr<Scene>& scene) {
    // Compares locked pointers, so an expired handle never matches a live scene.
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const auto& weak) {
        return weak.lock() == scene;
    });
    // Registering the same scene a second time is reported here, before anything changes.
    DebugError::assert_that(found == scenes.end(), "scenes.indexOf(_scene) == -1");
    // A scene dropped without being destroyed leaves its place here.
    std::erase_if(scenes, [](const auto& weak) { return weak.expired(); });
    scenes.push_back(scene);
}

bool SceneDebugView::remove_scene(const Scene& scene) {
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const auto& weak) {
        // Matched by address. An expired handle locks to null and so never matches.
        return weak.lock().get() == &scene;
    });
    DebugError::assert_that(found != scenes.end(), "scenes.indexOf(_scene) != -1");
    // Only the first match is erased. add_scene keeps a scene from appearing twice.
    scenes.erase(found);
    // The shown lines change at once, since the list no longer holds this scene.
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

void SceneDebugView::entity_lines(Lines& lines, const Entity& e, int32_t d) const {
    // The lambda runs only when the line falls inside the wanted range, so lines above or below
    // the shown window are counted without building their strings.
    lines.add([&] {
        // Root entities (depth 1) are only indented. Deeper ones, reached as children at depth 3,
        // 5 and so on, also get a "> " mark.
        const std::string prefix = d == 1 ? tabs(d) : tabs(d) + "> ";
        // The line holds the id (unless hidden), the name, the child count after ">", the
        // component count after "•" and an inactive mark.
        return prefix + (hide_ids ? std::string() : e.get_id()) + " " + e.get_name() + " " + "> " +
               std::to_string(e.children.size()) + " " + "• " +
               std::to_string(e.get_components().keys().size()) + " " +
               (e.active ? "" : "/ inactive") + "\n";
    });
    // Stops the walk once the wanted range is filled. Each later add checks the same way, so no
    // lines past `end` are ever visited.
    if (lines.done()) return;
    const auto& components = e.get_components();
    // Components sit one level deeper than their entity. A key whose lookup gives nothing is
    // skipped and takes no line.
    for (const auto& key : components.keys()) {
        auto c = components.get(key);
        if (!c) continue;
        lines.add([&] {
            return tabs(d + 1) + "•" + (hide_ids ? std::string() : " " + c->id) + " " + c->name +
                   "\n";
        });
        if (lines.done()) return;
    }
    for (const auto& child : e.children) {
        // Children sit two levels deeper, below the components' depth + 1.
        if (child) entity_lines(lines, *child, d + 2);
        if (lines.done()) return;
    }
}

void SceneDebugView::list_lines(Lines& lines) const {
    // Each live scene gives a heading with its length, then its root entities at depth 1.
    for (const auto& s : listed()) {
        lines.add([&] {
            return (hide_ids ? std::string() : s->get_id() + " ") + s->get_name() + " " + "( " +
                   std::to_string(s->get_length()) + " )\n";
        });
        if (lines.done()) return;
        for (const auto& [name, e] : s->entities) {
            if (e) entity_lines(lines, *e, 1);
            if (lines.done()) return;
        }
    }
}

std::string SceneDebugView::list_entity(std::string list, const Entity& e, int32_t d) const {
    // An unbounded range makes every line, appended after the given text.
    Lines lines(0, std::numeric_limits<int64_t>::max(), std::move(list));
    entity_lines(lines, e, d);
    return std::move(lines.text);
}

std::string SceneDebugView::get_list() const {
    Lines lines(0, std::numeric_limits<int64_t>::max());
    list_lines(lines);
    return std::move(lines.text);
}

void SceneDebugView::process() {
    if (!visible) return;
    bool changed = false;
    // The loop does not stop at the first change, so every scene's flag is cleared and several
    // changed scenes cost one refresh.
    for (const auto& s : listed()) {
        if (s->has_changed) {
            s->has_changed = false;
            changed = true;
        }
    }
    if (changed) refresh();
}

double SceneDebugView::line_height() const {
    // Returns 0 when there is no text, no font or no font info. refresh then falls back to
    // font_size, while onmousewheel uses the 0.
    const auto font = items_list ? items_list->get_font() : nullptr;
    if (font && font->info) {
        return font->height_of("", items_list->get_point_size(), items_list->get_line_spacing());
    }
    return 0;
}

double SceneDebugView::shown_top() const {
    // Matches the top of the clip rectangle set in resize.
    return debug->inspector->get_pos()->y() + 1.5 * margin;
}

double SceneDebugView::shown_height() const {
    // Matches the height of the clip rectangle set in resize.
    return debug->inspector->get_size()->y() - 2.5 * margin;
}

// The text holds the lines that show through the clip rectangle and stands where they stand in
// the whole list, so a list of any length costs one screen of lines.
void SceneDebugView::refresh() {
    if (!items_list) return;
    // Nothing is drawn without a font; its lines are then taken as their point size apart.
    const double line = line_height() > 0 ? line_height() : font_size;
    const double above = std::max(0.0, shown_top() - list_y_);
    const auto first = static_cast<int64_t>(std::floor(above / line));
    // The extra line covers a line cut at the bottom while the top is partly scrolled.
    const auto count = static_cast<int64_t>(std::ceil(std::max(0.0, shown_height()) / line)) + 1;
    Lines lines(first, first + count);
    list_lines(lines);
    items_list->get_pos()->set_y(list_y_ + static_cast<double>(first) * line);
    items_list->set_text(lines.text);
}

void SceneDebugView::create() {
    // The text starts out holding the whole list. resize then replaces it with the shown window.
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
    // Resizing puts the list back at its top and drops any wheel scrolling.
    list_y_ = padding.y() + 1.5 * m;
    items_list->set_pos(pigment::Vector::create(padding.x() + m, list_y_));
    // The clip follows the inspector's area, inset by half a margin at the sides and 1.5 margins
    // at the top.
    items_list->set_clip_rect(pigment::Rectangle::create(at.x() + 0.5 * m, at.y() + 1.5 * m,
                                                         size.x() - m, size.y() - 2.5 * m));
    refresh();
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
    // As far as the whole list reaches, though the text holds only what shows.
    const int64_t all = std::numeric_limits<int64_t>::max();
    // first and end both sit at the maximum, so no line is made and `at` ends as the count of all
    // lines.
    Lines counted(all, all);
    list_lines(counted);
    // One line more than the count. With no font, line_height is 0 and so is this height.
    const double height = static_cast<double>(counted.at + 1) * line_height();
    // The result of scrolled, given the old top, the list's height, the top bound, the inspector
    // height less a margin, the margin and the wheel amount, becomes the new top.
    list_y_ = scrolled(list_y_, height, debug->padding->y() + 1.5 * m,
                       debug->inspector->get_size()->y() - m, m, e.y);
    refresh();
}

void SceneDebugView::show() {
    DebugView::show();
    // process does nothing while hidden, so changes made meanwhile are drawn by rebuilding before
    // the text shows.
    refresh();
    if (items_list) items_list->set_visible(true);
}

void SceneDebugView::hide() {
    DebugView::hide();
    if (items_list) items_list->set_visible(false);
}

}  // namespace kiln::debug
