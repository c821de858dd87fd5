/*
 * Shared helpers for the console's views: palette colours, option records and boxes that put texts
 * and quads on the console's batcher, truncation of figures for display, and clamped scrolling of
 * a tall text. The screen-size and batcher lookups give 0 or null when the engine has no screen or
 * no console, so the helpers also run headless.
 */
#include "engine/debug/DebugView.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/Draw.h"
#include "engine/Kiln.h"
#include "engine/Text.h"
#include "render/Rectangle.h"
#include "engine/Screen.h"
#include "render/Vector.h"

namespace kiln::debug {

pigment::ColorPtr hex_color(int32_t hex, double alpha) {
    // Starts from white at the wanted alpha, then rgb overwrites the three colour channels from
    // the hex bytes and leaves alpha as given.
    auto color = pigment::Color::create(1, 1, 1, alpha);
    color->rgb(hex);
    return color;
}

TextOptions console_text(const std::string& name, double depth, pigment::ColorPtr color,
                         pigment::VectorPtr pos, const std::string& text, double point_size) {
    TextOptions options;
    options.visual.entity.name = name;
    options.visual.entity.pos = std::move(pos);
    options.visual.entity.no_scene = true;
    options.visual.color = std::move(color);
    options.visual.depth = depth;
    options.visual.visible = false;
    options.visual.batcher = console_batcher();
    options.text = text;
    options.point_size = point_size;
    return options;
}

double fixed(double x, int digits) {
    const double scale = std::pow(10.0, digits);
    // Truncates toward zero rather than rounding: fixed(2.34567, 2) is trunc(234.567) / 100 =
    // 2.34, and fixed(-1.239, 2) is -1.23.
    return std::trunc(x * scale) / scale;
}

pigment::geometry::QuadGeometryPtr console_box(int32_t hex, double depth, double x, double y,
                                               double w, double h) {
    pigment::geometry::QuadGeometryOptions options;
    options.geometry.color = hex_color(hex);
    options.geometry.depth = depth;
    options.geometry.batcher = console_batcher();
    options.x = x;
    options.y = y;
    options.w = w;
    options.h = h;
    return Kiln::draw->box(options);
}

double scrolled(double y, double height, double top, double available, double margin,
                double amount) {
    const double excess = height - available;
    // A text no taller than the room can only sit at top. With height 500, available 300, top 40
    // and margin 32, lowest is 40 - (200 + 64) = -224.
    const double lowest = excess > 0 ? top - (excess + 2 * margin) : top;
    // With margin 32, a wheel amount of 1 lifts the text by 16, and a negative amount lowers it.
    y -= 0.5 * margin * amount;
    if (y < lowest) return lowest;
    if (y > top) return top;
    return y;
}

void scroll_by_wheel(Text& text, double top, double available, double margin, double amount) {
    text.get_pos()->set_y(
        scrolled(text.get_pos()->y(), text.text_bounds->h(), top, available, margin, amount));
}

double screen_w() {
    return Kiln::screen ? Kiln::screen->w() : 0;
}

double screen_h() {
    return Kiln::screen ? Kiln::screen->h() : 0;
}

std::shared_ptr<pigment::Batcher> console_batcher() {
    return Kiln::debug ? Kiln::debug->batcher : nullptr;
}

}  // namespace kiln::debug
