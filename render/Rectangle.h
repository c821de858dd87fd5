#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/api/Lifetime.h"
#include "render/Listener.h"
#include "render/Vector.h"

namespace pigment {

class Rectangle;
using RectanglePtr = std::shared_ptr<Rectangle>;

// An axis-aligned rectangle: a corner (x, y) and a size (w, h), shared by
// identity. Every field has its own change callback, called at once by its
// setter: there are no group writes, so a callback of `set` or `copy_from`
// sees the fields after its own still at their old values.
class Rectangle {
  public:
    using Listener = pigment::Listener;

    static RectanglePtr create(double x = 0, double y = 0, double w = 0, double h = 0);

    Rectangle(const Rectangle&) = delete;
    Rectangle& operator=(const Rectangle&) = delete;

    double x() const { return x_; }
    double y() const { return y_; }
    double w() const { return w_; }
    double h() const { return h_; }

    bool ignore_listeners = false;
    Listener listen_x;
    Listener listen_y;
    Listener listen_w;
    Listener listen_h;

    // Each returns the field's value after its callback.
    double set_x(double value);
    double set_y(double value);
    double set_w(double value);
    double set_h(double value);

    // A missing value keeps the field's current one; all four callbacks run.
    Rectangle& set(std::optional<double> x = {}, std::optional<double> y = {},
                   std::optional<double> w = {}, std::optional<double> h = {});
    void copy_from(const Rectangle& other);
    RectanglePtr clone() const;
    bool equal(const RectanglePtr& other) const;
    // Edges count as inside.
    bool point_inside(const Vector& point) const;
    // Only a true intersection counts; shared edges do not.
    bool overlaps(const RectanglePtr& other) const;
    std::string toString() const;

    static void listen(Rectangle& rect, const Listener& callback);

  private:
    Rectangle(double x, double y, double w, double h) : x_(x), y_(y), w_(w), h_(h) {}

    double x_;
    double y_;
    double w_;
    double h_;
    // Lets a setter whose callback dropped this rectangle stop there.
    loom::api::Lifetime lifetime_;
};

}  // namespace pigment
