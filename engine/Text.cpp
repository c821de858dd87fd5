/*
 * Builds text visuals on top of a text geometry and keeps the rectangle text_bounds around the
 * laid-out text. Construction copies the options into a geometry record, picks a batcher, and
 * listens for the geometry's laid-out event so that the bounds follow every new layout. The
 * property getters and setters forward to the geometry; once destroy lets go of it, getters return
 * empty values and setters echo their argument. Position changes also refresh the bounds and write
 * the new position back into the options record while that record is still alive.
 */
#include "engine/Text.h"

#include <utility>

#include "engine/Kiln.h"
#include "utilities/base/DebugError.h"
#include "render/Batcher.h"
#include "render/BitmapFont.h"
#include "render/Renderer.h"
#include "render/geometry/TextAlign.h"

namespace kiln {

using pigment::ColorPtr;
using pigment::RectanglePtr;
using pigment::geometry::TextAlign;
using pigment::geometry::TextGeometry;
using pigment::geometry::TextGeometryOptions;

namespace {

// The text geometry's field, or its type's empty value once the visual let go of it.
template <class T>
T read(const pigment::geometry::TextGeometryPtr& geom, T TextGeometry::*field) {
    return geom ? (*geom).*field : T{};
}

// The text geometry's setter; once the visual let go of it, the value as given. The geometry is
// taken by value: the layout's handlers may destroy the visual, which lets go of it.
template <class T, class Arg>
T write(const pigment::geometry::TextGeometryPtr geom, T (TextGeometry::*setter)(Arg), T value) {
    return geom ? ((*geom).*setter)(std::move(value)) : value;
}

}  // namespace

TextPtr Text::create(std::shared_ptr<TextOptions> options) {
    TextPtr text(new Text());
    text->construct(options);
    return text;
}

TextPtr Text::create(TextOptions&& options) {
    return create(std::make_shared<TextOptions>(std::move(options)));
}

void Text::construct(const std::shared_ptr<TextOptions>& given) {
    // Null options stop here, before anything reads them.
    DebugError::assert_not_null(given, "options", "Text requires non-null options");
    TextOptions& o = *given;
    // Kept so set_pos_from_transform can write the position back into the same record.
    text_options = given;
    text_bounds = pigment::Rectangle::create();

    std::shared_ptr<pigment::Batcher> batcher;
    // Unless no_batcher_add opts out, the options' batcher is used, else the renderer's, else none
    // when no renderer exists yet.
    if (!present_not_false(o.visual.no_batcher_add)) {
        batcher = o.visual.batcher ? o.visual.batcher
                                   : (Kiln::renderer ? Kiln::renderer->batcher : nullptr);
    }
    // The visual's colour, visibility, depth, texture, shader and batcher go to the geometry here,
    // together with all the text and effect keys.
    auto geometry_options = std::make_shared<TextGeometryOptions>(TextGeometryOptions{
        .geometry = {.color = o.visual.color,
                     .visible = o.visual.visible,
                     .immediate = o.immediate,
                     .depth = o.visual.depth,
                     .texture = o.visual.texture,
                     .shader = o.visual.shader,
                     .batcher = batcher},
        .sdf = o.sdf,
        .font = o.font,
        .text = o.text,
        .point_size = o.point_size,
        .line_spacing = o.line_spacing,
        .letter_spacing = o.letter_spacing,
        .bounds = o.bounds,
        .bounds_wrap = o.bounds_wrap,
        .align = o.align,
        .align_vertical = o.align_vertical,
        .smoothness = o.smoothness,
        .thickness = o.thickness,
        .outline = o.outline,
        .outline_color = o.outline_color,
        .glow_threshold = o.glow_threshold,
        .glow_amount = o.glow_amount,
        .glow_color = o.glow_color});
    geom = TextGeometry::create(geometry_options);

    // Weak, so the geometry's emitter does not keep the text alive; a destroyed text ignores late
    // layouts.
    std::weak_ptr<Entity> weak = weak_from_this();
    geom->emitter->on(TextGeometry::event_laid_out,
                      loom::api::Emitter::EventHandler([weak](const std::any& data) {
                          auto self = std::static_pointer_cast<Text>(weak.lock());
                          if (self && !self->destroyed) self->on_geom_text_update(data);
                      }));

    // The record now carries this geometry, so Visual::construct adopts it, and it carries the
    // shader the geometry chose, replacing any the caller gave.
    o.visual.geometry = geom;
    o.visual.shader = geom->get_shader();
    Visual::construct(o.visual);
    // First bounds from the initial layout, now that the position is set.
    update_bounds();
}

void Text::update_bounds() {
    if (!geom || !text_bounds) return;
    const double tw = geom->text_width;
    const double th = geom->text_height;
    // Alignment as a fraction of the spare width: 0 for left, 0.5 for center, 1 for right.
    const double ax = geom->align == TextAlign::right ? 1 : geom->align == TextAlign::center ? 0.5 : 0;
    const double ay = geom->align_vertical == TextAlign::center   ? 0.5
                      : geom->align_vertical == TextAlign::bottom ? 1
                                                                  : 0;
    // Stays at zero when there are neither bounds nor a position.
    double x = 0;
    double y = 0;
    // Bounds at x 10 and 200 wide, with text 80 wide and centred, give x = 10 + 0.5 * 120 = 70.
    if (const RectanglePtr b = geom->bounds) {
        x = b->x() + ax * (b->w() - tw);
        y = b->y() + ay * (b->h() - th);
    } else if (const pigment::VectorPtr pos = get_pos()) {
        x = pos->x() - ax * tw;
        y = pos->y() - ay * th;
    }
    // Held: its listeners may destroy the visual, which lets go of it.
    const RectanglePtr bounds = text_bounds;
    bounds->set(x, y, tw, th);
}

void Text::on_geom_text_update(const std::any& /*data*/) {
    update_bounds();
}

bool Text::point_inside(const pigment::Vector& point) {
    // Refreshed first, so the test uses the current layout and position.
    update_bounds();
    return text_bounds && text_bounds->point_inside(point);
}

void Text::set_pos_from_transform(const pigment::VectorPtr& pos) {
    // The components' hooks and the bounds' listeners may destroy the visual.
    const EntityPtr self = shared_from_this();
    Visual::set_pos_from_transform(pos);
    if (ending()) return;
    update_bounds();
    if (ending()) return;
    // Skipped once the options record has been freed by its other owners.
    if (auto record = text_options.lock()) record->visual.entity.pos = get_pos();
}

void Text::ondestroy() {
    // Without geom, every getter returns an empty value and every setter echoes its argument.
    geom = nullptr;
    text_options.reset();
    text_bounds = nullptr;
    Visual::ondestroy();
}

std::string Text::get_text() const { return read(geom, &TextGeometry::text); }
std::string Text::set_text(const std::string& value) {
    // Held: the layout's handlers may destroy the visual, which lets go of its geometry.
    const pigment::geometry::TextGeometryPtr held = geom;
    // Echoes the value once the geometry is gone.
    return held ? held->set_text(value) : value;
}
std::shared_ptr<pigment::BitmapFont> Text::get_font() const {
    return read(geom, &TextGeometry::font);
}
std::shared_ptr<pigment::BitmapFont> Text::set_font(std::shared_ptr<pigment::BitmapFont> value) {
    // Held: the layout's handlers may destroy the visual, which lets go of its geometry.
    const EntityPtr self = shared_from_this();
    const pigment::geometry::TextGeometryPtr held = geom;
    if (!held) return value;
    auto font = held->set_font(std::move(value));
    // The geometry may have taken the other font shader.
    if (!ending() && geom == held) shader = held->get_shader();
    return font;
}
double Text::get_point_size() const { return read(geom, &TextGeometry::point_size); }
double Text::set_point_size(double value) {
    return write(geom, &TextGeometry::set_point_size, value);
}
double Text::get_letter_spacing() const { return read(geom, &TextGeometry::letter_spacing); }
double Text::set_letter_spacing(double value) {
    return write(geom, &TextGeometry::set_letter_spacing, value);
}
double Text::get_line_spacing() const { return read(geom, &TextGeometry::line_spacing); }
double Text::set_line_spacing(double value) {
    return write(geom, &TextGeometry::set_line_spacing, value);
}
RectanglePtr Text::get_bounds() const { return read(geom, &TextGeometry::bounds); }
RectanglePtr Text::set_bounds(RectanglePtr value) {
    return write(geom, &TextGeometry::set_bounds, std::move(value));
}
bool Text::get_bounds_wrap() const { return read(geom, &TextGeometry::bounds_wrap); }
bool Text::set_bounds_wrap(bool value) {
    return write(geom, &TextGeometry::set_bounds_wrap, value);
}
// Alignment travels through these accessors as a plain integer.
int32_t Text::get_align() const { return read(geom, &TextGeometry::align); }
int32_t Text::set_align(int32_t value) { return write(geom, &TextGeometry::set_align, value); }
int32_t Text::get_align_vertical() const { return read(geom, &TextGeometry::align_vertical); }
int32_t Text::set_align_vertical(int32_t value) {
    return write(geom, &TextGeometry::set_align_vertical, value);
}
bool Text::get_sdf() const { return read(geom, &TextGeometry::sdf); }
bool Text::set_sdf(bool value) {
    // Written to the field directly, with no geometry setter, and the given value is returned
    // either way.
    if (geom) geom->sdf = value;
    return value;
}
double Text::get_smoothness() const { return read(geom, &TextGeometry::smoothness); }
double Text::set_smoothness(double value) {
    return write(geom, &TextGeometry::set_smoothness, value);
}
double Text::get_thickness() const { return read(geom, &TextGeometry::thickness); }
double Text::set_thickness(double value) {
    return write(geom, &TextGeometry::set_thickness, value);
}
double Text::get_outline() const { return read(geom, &TextGeometry::outline); }
double Text::set_outline(double value) { return write(geom, &TextGeometry::set_outline, value); }
ColorPtr Text::get_outline_color() const { return read(geom, &TextGeometry::outline_color); }
ColorPtr Text::set_outline_color(ColorPtr value) {
    return write(geom, &TextGeometry::set_outline_color, std::move(value));
}
double Text::get_glow_threshold() const { return read(geom, &TextGeometry::glow_threshold); }
double Text::set_glow_threshold(double value) {
    return write(geom, &TextGeometry::set_glow_threshold, value);
}
double Text::get_glow_amount() const { return read(geom, &TextGeometry::glow_amount); }
double Text::set_glow_amount(double value) {
    return write(geom, &TextGeometry::set_glow_amount, value);
}
ColorPtr Text::get_glow_color() const { return read(geom, &TextGeometry::glow_color); }
ColorPtr Text::set_glow_color(ColorPtr value) {
    return write(geom, &TextGeometry::set_glow_color, std::move(value));
}

}  // namespace kiln
