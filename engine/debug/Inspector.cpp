/*
 * Builds and places the console's inspector window: a dark, opaque sprite with a title text at its
 * top left and a version text at its top right, all kept out of the scene. The constructor only
 * records size, position and batcher. The visuals come from create_window on the first refresh,
 * and show always calls refresh, so hide before any show does nothing. set_pos and set_size move
 * the visuals that already exist along with the stored vectors.
 */
#include "engine/debug/Inspector.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Kiln.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/debug/DebugView.h"
#include "render/Renderer.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/TextGeometry.h"

namespace kiln::debug {

namespace {

// The gap between the window's side edges and the texts, and between its top and theirs.
constexpr double text_inset = 14;
constexpr double text_top = 6;

// After each move or resize of the window its geometry is flagged dirty; a missing sprite or
// geometry is skipped.
void set_geometry_dirty(const std::shared_ptr<Sprite>& sprite) {
    if (sprite && sprite->geometry) sprite->geometry->set_dirty(true);
}

}  // namespace

Inspector::Inspector(const InspectorOptions& options) {
    const double width = screen_w();
    const double height = screen_h();
    // A 1280 by 720 screen gives 256 by 432, and the next call centres that at (512, 144). Without
    // a screen, both size and position are 0.
    set_size(pigment::Vector::create(std::trunc(width * 0.2), std::trunc(height * 0.6)));
    set_pos(pigment::Vector::create(width * 0.5 - size_->x() * 0.5,
                                    height * 0.5 - size_->y() * 0.5));
    if (Kiln::renderer) batcher = Kiln::renderer->batcher;
    // Option values win over the defaults. A custom size without a custom pos keeps the position
    // computed for the default size, because set_size does not recentre.
    if (options.batcher) batcher = options.batcher;
    if (options.size) set_size(options.size);
    if (options.pos) set_pos(options.pos);
}

void Inspector::refresh() {
    if (!window) create_window();
    if (onrefresh) onrefresh();
}

void Inspector::show() {
    refresh();
    window->set_visible(true);
    title->set_visible(true);
    version->set_visible(true);
}

void Inspector::hide() {
    if (!window) return;
    window->set_visible(false);
    title->set_visible(false);
    version->set_visible(false);
}

pigment::VectorPtr Inspector::set_pos(pigment::VectorPtr v) {
    if (v && window) {
        // The window gets its own clone, so later changes to v do not move it.
        window->set_pos(v->clone());
        set_geometry_dirty(window);
    }
    if (title) title->set_pos(pigment::Vector::create(v->x() + text_inset, v->y() + text_top));
    if (version) {
        version->set_pos(
            pigment::Vector::create(v->x() + size_->x() - text_inset, v->y() + text_top));
    }
    pos_ = std::move(v);
    return pos_;
}

pigment::VectorPtr Inspector::set_size(pigment::VectorPtr v) {
    if (v && window) {
        window->set_size(v->clone());
        set_geometry_dirty(window);
    }
    // Only the version text follows the new right edge, and pos_ must already be set.
    if (version) {
        version->set_pos(
            pigment::Vector::create(pos_->x() + v->x() - text_inset, pos_->y() + text_top));
    }
    size_ = std::move(v);
    return size_;
}

void Inspector::create_window() {
    SpriteOptions frame;
    frame.visual.entity.name = "debug.window";
    frame.visual.entity.no_scene = true;
    frame.visual.entity.pos = pos_->clone();
    frame.visual.batcher = batcher;
    frame.visual.depth = 999.1;
    frame.visual.visible = false;
    frame.visual.color = hex_color(0x161619);
    frame.visual.size = size_->clone();
    frame.centered = false;
    window = Sprite::create(frame);

    auto title_options = console_text(
        "debug.title", 999.2, hex_color(0xf6007b),
        pigment::Vector::create(pos_->x() + text_inset, pos_->y() + text_top), "Inspector", 15);
    // console_text picks the console's batcher, and this replaces it with the inspector's own, so
    // the frame and both texts share one batcher.
    title_options.visual.batcher = batcher;
    title_options.align = 0;
    title = Text::create(std::move(title_options));

    auto version_options = console_text(
        "debug.version", 999.2, hex_color(0x545459),
        pigment::Vector::create(pos_->x() + size_->x() - text_inset, pos_->y() + text_top),
        Kiln::core ? Kiln::core->runtime_info() : std::string(), 13);
    version_options.visual.batcher = batcher;
    version_options.align = 1;
    version = Text::create(std::move(version_options));

    window->set_locked(true);
    if (window->geometry) {
        window->geometry->id = "debug.Inspector";
        // An untextured rectangle of a colour without transparency: it hides everything
        // under it, the game and the overlay.
        window->geometry->opaque = true;
    }
    if (title->geometry) title->geometry->id = "debug.title.text";
    if (version->geometry) version->geometry->id = "debug.version.text";
}

}  // namespace kiln::debug
