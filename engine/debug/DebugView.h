#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Objects.h"
#include "engine/TextOptions.h"
#include "render/Color.h"
#include "render/geometry/QuadGeometry.h"

namespace loom::types {
struct WindowEvent;
}

namespace kiln {

class Debug;
struct KeyEvent;
struct MouseEvent;
struct TouchEvent;

class Text;

namespace debug {

// The base of the console's views: a named object tied to its console, with a shown flag and
// the hooks the console calls. Every hook does nothing here.
class DebugView : public Objects, public std::enable_shared_from_this<DebugView> {
public:
    explicit DebugView(Debug* debug) : Objects(), debug(debug) {}

    // Outlives its views.
    Debug* debug = nullptr;
    bool visible = false;

    // Rebuilds the content; called when the inspector is shown while this view is current.
    virtual void refresh() {}
    // Once per update while the console is shown.
    virtual void process() {}
    virtual void ontouchdown(const TouchEvent& /*e*/) {}
    virtual void ontouchup(const TouchEvent& /*e*/) {}
    virtual void ontouchmove(const TouchEvent& /*e*/) {}
    virtual void onmousedown(const MouseEvent& /*e*/) {}
    virtual void onmouseup(const MouseEvent& /*e*/) {}
    virtual void onmousemove(const MouseEvent& /*e*/) {}
    virtual void onmousewheel(const MouseEvent& /*e*/) {}
    virtual void onkeydown(const KeyEvent& /*e*/) {}
    virtual void onkeyup(const KeyEvent& /*e*/) {}
    // Whether the console is shown or not.
    virtual void onwindowsized(const loom::types::WindowEvent& /*e*/) {}
    // Builds the view's visuals, once.
    virtual void create() {}
    virtual void show() { visible = true; }
    virtual void hide() { visible = false; }
};

// A colour of the console's palette: the red, green and blue bytes of `hex` over `alpha`.
pigment::ColorPtr hex_color(int32_t hex, double alpha = 1);

// The record every text of the console starts from: named, in no scene, hidden, drawn with the
// console's batcher at `depth` in `color` from `pos`.
TextOptions console_text(const std::string& name, double depth, pigment::ColorPtr color,
                         pigment::VectorPtr pos, const std::string& text, double point_size);

// x cut toward zero to `digits` decimals.
double fixed(double x, int digits);

// A box on the console's batcher: a darkening or a bar of the profiler.
pigment::geometry::QuadGeometryPtr console_box(int32_t hex, double depth, double x, double y,
                                               double w, double h);

// Moves `text` by half a margin per wheel step, between its resting place `top` and the place
// where its last line stands 1.5 margins above the window's bottom (`available` high).
void scroll_by_wheel(Text& text, double top, double available, double margin, double amount);
// Where a text `height` high whose top stands at `y` stands after that move.
double scrolled(double y, double height, double top, double available, double margin,
                double amount);

// The screen's whole width and height (0 without a screen).
double screen_w();
double screen_h();

// The console's batcher, or null while it has none (a headless engine's).
std::shared_ptr<pigment::Batcher> console_batcher();

}  // namespace debug
}  // namespace kiln
