#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/TextOptions.h"
#include "engine/Visual.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/Vector.h"
#include "render/geometry/TextGeometry.h"

namespace pigment {
class BitmapFont;
}

namespace kiln {

class Text;
using TextPtr = std::shared_ptr<Text>;

// A visual whose geometry is a text geometry. Its text properties are the geometry's own, so
// every change lays the text out there; it adds the rectangle the laid-out text covers, kept
// current after every layout and every move, and a hit test against it.
class Text : public Visual {
public:
    // The record is kept weakly: while the caller holds it, it receives the entity's position.
    static TextPtr create(std::shared_ptr<TextOptions> options);
    static TextPtr create(TextOptions&& options);

    pigment::geometry::TextGeometryPtr geom;
    std::weak_ptr<TextOptions> text_options;
    // In the space of the entity's position, or of `bounds` when the text has them.
    pigment::RectanglePtr text_bounds;

    // Views of the text geometry's fields; each setter is the geometry's.
    virtual std::string get_text() const;
    virtual std::string set_text(const std::string& value);
    virtual std::shared_ptr<pigment::BitmapFont> get_font() const;
    virtual std::shared_ptr<pigment::BitmapFont> set_font(std::shared_ptr<pigment::BitmapFont> value);
    virtual double get_point_size() const;
    virtual double set_point_size(double value);
    virtual double get_letter_spacing() const;
    virtual double set_letter_spacing(double value);
    virtual double get_line_spacing() const;
    virtual double set_line_spacing(double value);
    virtual pigment::RectanglePtr get_bounds() const;
    virtual pigment::RectanglePtr set_bounds(pigment::RectanglePtr value);
    virtual bool get_bounds_wrap() const;
    virtual bool set_bounds_wrap(bool value);
    virtual int32_t get_align() const;
    virtual int32_t set_align(int32_t value);
    virtual int32_t get_align_vertical() const;
    virtual int32_t set_align_vertical(int32_t value);
    virtual bool get_sdf() const;
    // Stored only: neither the shader nor the uniforms change until the geometry flushes them.
    virtual bool set_sdf(bool value);
    virtual double get_smoothness() const;
    virtual double set_smoothness(double value);
    virtual double get_thickness() const;
    virtual double set_thickness(double value);
    virtual double get_outline() const;
    virtual double set_outline(double value);
    virtual pigment::ColorPtr get_outline_color() const;
    virtual pigment::ColorPtr set_outline_color(pigment::ColorPtr value);
    virtual double get_glow_threshold() const;
    virtual double set_glow_threshold(double value);
    virtual double get_glow_amount() const;
    virtual double set_glow_amount(double value);
    virtual pigment::ColorPtr get_glow_color() const;
    virtual pigment::ColorPtr set_glow_color(pigment::ColorPtr value);

    // Edges included; the bounds are refreshed first.
    virtual bool point_inside(const pigment::Vector& point);
    virtual void on_geom_text_update(const std::any& data);
    virtual void update_bounds();

    void set_pos_from_transform(const pigment::VectorPtr& pos) override;
    void ondestroy() override;

protected:
    Text() = default;
    void construct(const std::shared_ptr<TextOptions>& options);
};

}  // namespace kiln
