/*
 * Keeps the window size the engine last reported and the cursor's last position and grab. Only the
 * grab and the pixel ratio reach the platform runtime, and only when an engine with an app is
 * attached; without one they fall back to local values. The derived vector and rectangle reads go
 * through w() and h(), so they use whole pixels, while the point tests compare against the raw
 * doubles.
 */
#include "engine/Screen.h"

#include <cmath>

#include "engine/Engine.h"
#include "platform/Loom.h"
#include "platform/core/Runtime.h"
#include "render/Rectangle.h"
#include "render/Vector.h"

namespace kiln {

namespace {
// Null when the screen has no engine or the engine has no app, so every caller has to handle
// running without a platform.
loom::core::Runtime* runtime_of(Engine* core) {
    if (!core || !core->app) return nullptr;
    return core->app->runtime.get();
}
}  // namespace

void Cursor::set_internal(double x, double y) {
    ignore = true;
    pos_ = pigment::Vector::create(x, y);
    ignore = false;
}

bool Cursor::set_grab(bool grab) {
    if (auto* runtime = runtime_of(screen ? screen->core : nullptr)) runtime->window_grab(grab);
    grab_ = grab;
    return grab_;
}

Screen::Screen(Engine* core, double width, double height)
    : width(width), height(height), cursor(std::make_unique<Cursor>(this)), core(core) {
    // Gives the cursor a position at once, so get_pos is not null right after construction.
    cursor->set_internal(0, 0);
}

void Screen::internal_resized(double new_width, double new_height) {
    width = new_width;
    height = new_height;
}

bool Screen::point_inside(const pigment::Vector& point) const {
    return point_inside_xy(point.x(), point.y());
}

bool Screen::point_inside_xy(double x, double y) const {
    return x >= 0 && y >= 0 && x <= width && y <= height;
}

std::shared_ptr<pigment::Vector> Screen::get_mid() const {
    // Rounds half up: a width of 801 gives 400.5, then 401 after adding 0.5 and flooring.
    return pigment::Vector::create(std::floor(w() * 0.5 + 0.5), std::floor(h() * 0.5 + 0.5));
}

std::shared_ptr<pigment::Vector> Screen::get_size() const {
    return pigment::Vector::create(w(), h());
}

std::shared_ptr<pigment::Rectangle> Screen::get_bounds() const {
    return pigment::Rectangle::create(0, 0, w(), h());
}

double Screen::get_device_pixel_ratio() const {
    auto* runtime = runtime_of(core);
    // Without a runtime, one device pixel per logical pixel.
    return runtime ? runtime->window_device_pixel_ratio() : 1.0;
}

std::string Screen::toString() const {
    return "kiln.Screen({ w:" + std::to_string(w()) + ", h:" + std::to_string(h()) + " })";
}

}  // namespace kiln
