#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/Number.h"
#include "render/Services.h"

namespace pigment {
class Vector;
class Rectangle;
}  // namespace pigment

namespace kiln {

class Engine;
class Screen;

// The last known mouse position, and the window's mouse grab.
class Cursor {
public:
    explicit Cursor(Screen* screen) : screen(screen) {}

    Screen* screen = nullptr;
    // Raised only while a new position is stored.
    bool ignore = false;

    // Stores a new vector, so a position read earlier keeps its values.
    void set_internal(double x, double y);
    bool get_grab() const { return grab_; }
    // Asks the platform for the grab and stores the value whatever it answered.
    bool set_grab(bool grab);
    const std::shared_ptr<pigment::Vector>& get_pos() const { return pos_; }

private:
    bool grab_ = false;
    std::shared_ptr<pigment::Vector> pos_;
};

// The window's size as the engine last learned it, and the values derived from it. The engine
// may be null (a screen made by hand in tests): then the platform answers nothing.
class Screen : public pigment::ScreenSize {
public:
    explicit Screen(Engine* core = nullptr, double width = 0, double height = 0);

    double width = 0;
    double height = 0;
    std::unique_ptr<Cursor> cursor;
    Engine* core = nullptr;

    void internal_resized(double width, double height);
    // Edges included; uses the stored width and height, not their whole parts.
    bool point_inside(const pigment::Vector& point) const;
    bool point_inside_xy(double x, double y) const;

    // Each read makes a new object.
    std::shared_ptr<pigment::Vector> get_mid() const;
    std::shared_ptr<pigment::Vector> get_size() const;
    std::shared_ptr<pigment::Rectangle> get_bounds() const;
    // The size as whole pixels, truncated toward zero.
    int32_t w() const override { return loom::text::to_int32(width); }
    int32_t h() const override { return loom::text::to_int32(height); }
    double get_device_pixel_ratio() const;

    std::string toString() const;
};

}  // namespace kiln
