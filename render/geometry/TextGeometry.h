#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/Emitter.h"
#include "render/Color.h"
#include "render/Rectangle.h"
#include "render/geometry/Geometry.h"
#include "render/geometry/TextAlign.h"
#include "render/geometry/TextGeometryOptions.h"

namespace pigment {
class BitmapFont;
}

namespace pigment::geometry {

class TextGeometry;
using TextGeometryPtr = std::shared_ptr<TextGeometry>;

// A text laid out in a bitmap font as one quad of six vertices per visible glyph, drawn with
// the font's first page. Lines are aligned each on its own and the block as a whole, inside
// `bounds` or around the origin, and may be wrapped to the bounds' width. Every layout setter
// lays out at once and then emits `event_laid_out`; the quads are cached per letter position
// and reused when the text changes.
//
// A font without a descriptor (one still loading, say) lays out nothing, and a code point
// that the font lacks, when it has no space glyph either, neither draws nor advances.
class TextGeometry : public Geometry {
public:
    using Quad = std::array<VertexPtr, 6>;

    // Raised with no data after every layout.
    static constexpr int32_t event_laid_out = 1;

    // The defaults go back into the record; null fails.
    static TextGeometryPtr create(std::shared_ptr<TextGeometryOptions> options);
    static TextGeometryPtr create(TextGeometryOptions&& options = {});

    // As last set, tabs not yet expanded.
    std::string text;
    std::shared_ptr<BitmapFont> font;
    double point_size = 32;
    // In font pixels, scaled like the line height and the advance.
    double line_spacing = 0;
    double letter_spacing = 0;
    // Glyph positions rounded down to whole units.
    bool letter_snapping = false;
    RectanglePtr bounds;
    bool bounds_wrap = false;
    int32_t align = TextAlign::left;
    int32_t align_vertical = TextAlign::top;
    // Drawn through the distance-field shader.
    bool sdf = false;
    // The shader is the geometry's own, so the parameter setters write its uniforms.
    bool unique = false;
    double smoothness = 0.75;
    double thickness = 0.5;
    double outline = 0;
    ColorPtr outline_color;
    double glow_threshold = 0;
    double glow_amount = 0;
    ColorPtr glow_color;

    // Measured by the last sizing.
    std::vector<double> line_widths;
    double text_width = 0;
    double text_height = 0;
    double text_h_w = 0;
    double text_h_h = 0;
    // Per line: [0] x offsets, [1] y offsets.
    std::array<std::vector<double>, 2> line_offsets;
    // After tab expansion and wrapping.
    std::vector<std::string> lines;
    double point_ratio = 1;
    bool dirty_sizing = true;
    bool dirty_align = true;

    std::shared_ptr<loom::api::Emitter> emitter;
    // The quad of every letter position seen; those in use are the very vertices of the list.
    std::vector<Quad> cache;
    // A copy of the record as construction left it, without the batcher.
    std::shared_ptr<TextGeometryOptions> options;

    // Gives up the cached quads beyond the letters laid out now.
    virtual void tidy();
    // Applies the kept record again.
    virtual void default_options();
    // The empty text removes every vertex and changes nothing else.
    virtual std::string set_text(const std::string& value);
    // "letters:3 / cache:5".
    virtual std::string stats() const;
    // Measures lines and sizes again when sizing is dirty; false when it was not.
    virtual bool update_sizes();
    virtual void update_text();
    // Places the quad of letter `index`, made once and then moved, and adds it when the
    // geometry holds fewer letters.
    virtual void update_char(int32_t index, double x, double y, double w, double h, double ul,
                             double vt, double ur, double vb, const ColorPtr& color);
    // Also always sets `dirty_align`.
    virtual void set_dirty_sizing(bool value);

    // Null lays out again without them; the position they gave stays.
    virtual RectanglePtr set_bounds(RectanglePtr value);
    virtual bool set_bounds_wrap(bool value);
    virtual bool set_letter_snapping(bool value);
    virtual double set_line_spacing(double value);
    virtual double set_letter_spacing(double value);
    virtual int32_t set_align(int32_t value);
    virtual int32_t set_align_vertical(int32_t value);
    // A negative size is 0.
    virtual double set_point_size(double value);
    // Picks the distance-field flag, and the shader unless one was given, as construction does.
    virtual std::shared_ptr<BitmapFont> set_font(std::shared_ptr<BitmapFont> value);

    // Distance-field parameters: negative values are 0, and the uniform is written only on a
    // shader of the geometry's own. None of them lays out.
    virtual double set_smoothness(double value);
    virtual double set_thickness(double value);
    virtual double set_outline(double value);
    virtual double set_glow_threshold(double value);
    virtual double set_glow_amount(double value);
    virtual ColorPtr set_outline_color(ColorPtr value);
    virtual ColorPtr set_glow_color(ColorPtr value);
    // Writes all seven parameters into the shader, shared or not.
    virtual void flush_uniforms();

    void drop(bool remove = true) override;

protected:
    TextGeometry() = default;
    using Geometry::construct;
    void construct(const std::shared_ptr<TextGeometryOptions>& options);

private:
    // The options' part of construction, writing the alignment defaults into `o`.
    void apply_options(TextGeometryOptions& o);
    // Letters the vertex list holds.
    int32_t letters() const;
    // Stores a distance-field parameter (a negative number as 0) and writes its uniform when
    // the shader is the geometry's own.
    double set_parameter(double& field, double value, const std::string& name);
    ColorPtr set_parameter(ColorPtr& field, ColorPtr value, const std::string& name);
    // The distance-field flag, and the shader when construction picked it, for the font now set.
    void pick_sdf();
    // Stores a layout value, sets sizing dirty and lays out.
    template <class T>
    T relayout(T& field, T value);

    // While construction runs, `set_font` only stores.
    bool setup_ = true;
    // Construction chose the shader (none was given): `set_font` chooses it again.
    bool picks_shader_ = false;
    // Counts the layouts begun and the texts emptied: a position's listener that lays out again
    // (or empties the text) ends the layout it interrupted.
    uint32_t layouts_ = 0;
};

}  // namespace pigment::geometry
