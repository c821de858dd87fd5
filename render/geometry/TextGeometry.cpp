/*
 * Lays out bitmap-font text as one six-vertex quad per drawn glyph and keeps the distance-field
 * shader uniforms in step with the geometry. Construction picks the font, the shader and the
 * distance-field flag, then applies the options record, whose setters each lay out at once. A
 * layout measures lines through update_sizes and aligns them when alignment is dirty. It places
 * each glyph through update_char, reusing quads from the per-letter cache, trims the surplus
 * letters and emits event_laid_out. The layouts_ counter and dropped let any listener that relays
 * out or drops the geometry end the layout it interrupted.
 */
#include "render/geometry/TextGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "utilities/base/DebugError.h"
#include "platform/text/Split.h"
#include "render/BitmapFont.h"
#include "render/DefaultShaders.h"
#include "render/Renderer.h"
#include "render/Services.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "render/geometry/ShapeBox.h"

namespace pigment::geometry {

using kiln::DebugError;

namespace {

// The primitive type construction gives the geometry.
constexpr int32_t triangles = 4;

// Tabs lay out as four spaces.
std::string expand_tabs(const std::string& text) {
    // The output may grow past the reserved size: "a\tb" becomes "a    b".
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            out += "    ";
        else
            out += c;
    }
    return out;
}

// Offsets of one line of width `lw` for an alignment, inside `bounds` or around the origin.
double x_offset(int32_t align, double lw, const Rectangle* bounds) {
    // Without bounds the room is 0, so a right-aligned line ends at the origin (-lw) and a centred
    // one straddles it. With bounds 200 wide and a line of 80, centre gives 100 - 40 = 60.
    const double room = bounds ? bounds->w() : 0;
    if (align == TextAlign::right) return room - lw;
    if (align == TextAlign::center) return bounds ? room * 0.5 - lw * 0.5 : -(lw * 0.5);
    return 0;
}

// The whole block's height is used, so every line of a block gets the same offset. With bounds 100
// high and a block 40 high, centre gives 50 - 20 = 30; without bounds it gives -20.
double y_offset(int32_t align, double half_height, double height, const Rectangle* bounds) {
    const double room = bounds ? bounds->h() : 0;
    if (align == TextAlign::center) return room * 0.5 - half_height;
    if (align == TextAlign::bottom) return room - height;
    return 0;
}

}  // namespace

// Construction writes its defaults into this very record, so the caller sees them.
TextGeometryPtr TextGeometry::create(std::shared_ptr<TextGeometryOptions> options) {
    TextGeometryPtr text(new TextGeometry());
    text->construct(options);
    return text;
}

TextGeometryPtr TextGeometry::create(TextGeometryOptions&& options) {
    return create(std::make_shared<TextGeometryOptions>(std::move(options)));
}

void TextGeometry::construct(const std::shared_ptr<TextGeometryOptions>& given) {
    // The emitter exists before any setter lays out, so layouts run during construction can emit.
    emitter = std::make_shared<loom::api::Emitter>();
    DebugError::assert_not_null(given, "options", "TextGeometry requires non-null options");
    TextGeometryOptions& o = *given;

    if (o.sdf) sdf = *o.sdf;
    const std::shared_ptr<Renderer>& renderer = Services::renderer;
    // The renderer's font goes into the record too, so the kept copy and pick_sdf see it.
    if (!o.font) {
        DebugError::assert_not_null(renderer, "Kiln.renderer",
                                    "TextGeometry without a font takes the renderer's");
        o.font = renderer->font;
    }
    DebugError::assert_not_null(o.font, "font", "TextGeometry requires a font");
    // setup_ is still true here, so set_font only stores the font and does not lay out yet.
    set_font(o.font);
    // The renderer's font is always drawn as a distance field, whatever the options said.
    if (renderer && o.font == renderer->font) sdf = true;

    std::shared_ptr<Shader> font_shader =
        renderer && renderer->shaders ? renderer->shaders->bitmapfont.shader : nullptr;
    // With no shader given, the choice follows the distance-field flag and set_font may redo it
    // later. A given shader other than the renderer's font shader counts as the geometry's own, so
    // parameter setters write its uniforms.
    if (!o.geometry.shader) {
        DebugError::assert_not_null(renderer && renderer->shaders, "Kiln.renderer.shaders",
                                    "TextGeometry without a shader takes the renderer's");
        o.geometry.shader = sdf ? font_shader : renderer->shaders->textured.shader;
        picks_shader_ = true;
    } else if (o.geometry.shader != font_shader) {
        unique = true;
    }

    o.geometry.primitive_type = triangles;
    Geometry::construct(o.geometry);

    // Both colours exist before the options apply, so flush_uniforms has colours to write even
    // when the options give none.
    set_outline_color(Color::create());
    set_glow_color(Color::create());
    apply_options(o);
    setup_ = false;
    // A copy without the batcher: the batcher holds the geometry, and the geometry holds its
    // batchers only weakly.
    options = std::make_shared<TextGeometryOptions>(o);
    options->geometry.batcher = nullptr;
}

// apply_options lays out, and a handler may drop the geometry, which nulls options; the local copy
// keeps the record alive meanwhile.
void TextGeometry::default_options() {
    // Held: a layout's handlers may drop this geometry, and its options with it.
    const GeometryPtr self = shared_from_this();
    if (const auto held = options) apply_options(*held);
}

void TextGeometry::apply_options(TextGeometryOptions& o) {
    auto page = font->pages.find(0);
    // Only page 0 is bound as the texture, and a font without it binds none.
    set_texture(page == font->pages.end() ? nullptr : page->second);

    // Each layout setter lays out at once; the text is set last, so its layout uses every value
    // above.
    if (o.letter_snapping) set_letter_snapping(*o.letter_snapping);
    if (o.letter_spacing) set_letter_spacing(*o.letter_spacing);
    if (o.line_spacing) set_line_spacing(*o.line_spacing);
    if (o.point_size) set_point_size(*o.point_size);
    if (o.bounds) set_bounds(o.bounds);
    if (o.bounds_wrap) set_bounds_wrap(*o.bounds_wrap);
    if (!o.align) o.align = TextAlign::left;
    if (!o.align_vertical) o.align_vertical = TextAlign::top;
    set_align(*o.align);
    set_align_vertical(*o.align_vertical);

    if (o.thickness) set_thickness(*o.thickness);
    if (o.smoothness) set_smoothness(*o.smoothness);
    if (o.outline) set_outline(*o.outline);
    if (o.outline_color) set_outline_color(o.outline_color);
    if (o.glow_threshold) set_glow_threshold(*o.glow_threshold);
    if (o.glow_amount) set_glow_amount(*o.glow_amount);
    if (o.glow_color) set_glow_color(o.glow_color);
    // The parameter setters write uniforms only on a shader of the geometry's own, so a shared
    // shader gets all seven here.
    if (sdf) flush_uniforms();
    if (o.text) set_text(*o.text);
}

int32_t TextGeometry::letters() const {
    // Six vertices per letter: 30 vertices are 5 letters.
    return static_cast<int32_t>(vertices.size() / 6);
}

void TextGeometry::tidy() {
    const auto keep = static_cast<size_t>(letters());
    // Quads beyond the current letters leave the cache and are not destroyed here.
    if (cache.size() > keep) cache.resize(keep);
}

// The setters that lay out hold the geometry: the layout's handlers may let go of it.
std::string TextGeometry::set_text(const std::string& value) {
    if (value == text) return text;
    text = value;
    if (text.empty()) {
        // Emptying bumps the layout count, so a layout in progress ends. It clears the vertices
        // but keeps the cache, lines and sizes, and emits nothing.
        ++layouts_;
        vertices.clear();
        return text;
    }
    const GeometryPtr self = shared_from_this();
    set_dirty_sizing(true);
    update_text();
    return text;
}

std::string TextGeometry::stats() const {
    return "letters:" + std::to_string(letters()) + " / cache:" + std::to_string(cache.size());
}

bool TextGeometry::update_sizes() {
    if (!dirty_sizing) return false;
    if (!font || !font->info) {
        // Nothing to measure with: no lines.
        lines.clear();
        line_widths.clear();
        text_width = text_height = text_h_w = text_h_h = 0;
        set_dirty_sizing(false);
        return true;
    }
    std::string t = expand_tabs(text);
    if (bounds_wrap && bounds)
        t = font->wrap_string_to_bounds(t, bounds.get(), point_size, letter_spacing);
    lines = loom::text::split(t, '\n');
    line_widths.clear();
    // width_of also fills line_widths, which the alignment step indexes per line.
    text_width = font->width_of(t, point_size, letter_spacing, &line_widths);
    // With a line height of 40, spacing 0, point size 16 on a 32-point font and 3 lines: 40 * 0.5
    // * 3 = 60.
    text_height = (font->info->line_height + line_spacing) * (point_size / font->info->point_size) *
                  static_cast<double>(lines.size());
    text_h_w = text_width * 0.5;
    text_h_h = text_height * 0.5;
    point_ratio = point_size / font->info->point_size;
    set_dirty_sizing(false);
    return true;
}

void TextGeometry::update_text() {
    // A dropped geometry has nothing to lay out (a handler of an earlier layout may drop it).
    if (dropped) return;
    const uint32_t layout = ++layouts_;
    // The positions' listeners (of the transform, of the letters' vertices) may drop this
    // geometry or lay it out again; its callers hold it. Either ends this layout.
    const auto ended = [this, layout] { return dropped || layouts_ != layout; };
    // The local copy keeps the bounds alive while listeners of each position set run; those
    // listeners may end the layout.
    if (const RectanglePtr area = bounds) {
        transform->get_pos()->set_x(area->x());
        if (ended()) return;
        transform->get_pos()->set_y(area->y());
        if (ended()) return;
    }
    double pen_x = 0, pen_y = 0;
    int32_t letter = 0;
    update_sizes();
    const double r = point_ratio;
    // Lines measured with a descriptor that has gone since are not laid out.
    const size_t line_count = font && font->info ? lines.size() : 0;

    for (size_t i = 0; i < line_count; ++i) {
        auto& [xs, ys] = line_offsets;
        // The offsets are recomputed only when alignment is dirty; otherwise those of the last
        // aligned layout are reused.
        if (dirty_align) {
            const double lw = i < line_widths.size() ? line_widths[i] : 0;
            if (xs.size() <= i) xs.resize(i + 1, 0);
            if (ys.size() <= i) ys.resize(i + 1, 0);
            xs[i] = x_offset(align, lw, bounds.get());
            ys[i] = y_offset(align_vertical, text_h_h, text_height, bounds.get());
        }
        const double ox = i < xs.size() ? xs[i] : 0;
        const double oy = i < ys.size() ? ys[i] : 0;

        // Each new line moves the pen down by the scaled line height plus spacing and back to the
        // left edge.
        if (i > 0) {
            pen_y += (font->info->line_height + line_spacing) * r;
            pen_x = 0;
        }

        const std::vector<int32_t> points = BitmapFont::code_points(lines[i]);
        for (size_t j = 0; j < points.size(); ++j) {
            const int32_t c = points[j];
            const BitmapFont::FontCharacter* g = nullptr;
            auto found = font->info->chars.find(c);
            // Code points up to 32 (space and control characters) are never drawn; they and the
            // glyphs the font lacks advance by the space glyph.
            const bool drawn = found != font->info->chars.end() && c > 32;
            if (drawn)
                g = &found->second;
            else if (font->space_char)
                g = &*font->space_char;
            // A code point the font lacks, without a space glyph to stand in: nothing at all.
            if (!g) continue;

            if (drawn) {
                double qx = ox + pen_x + g->xoffset * r;
                double qy = oy + pen_y + g->yoffset * r;
                if (letter_snapping) {
                    qx = std::floor(qx);
                    qy = std::floor(qy);
                }
                // An absent page counts as page 0.
                const int32_t index = g->page.value_or(0);
                auto page = font->pages.find(index);
                const TexturePtr t = page == font->pages.end() ? nullptr : page->second;
                DebugError::assert_not_null(t, "font.pages[" + std::to_string(index) + "]",
                                            "TextGeometry needs the texture of every page");
                const double tw = t->width_actual, th = t->height_actual;
                // Texture coordinates are the glyph's rectangle over the page's actual size: x 64
                // and width 16 on a 256-wide page give u from 0.25 to 0.3125.
                update_char(letter, qx, qy, g->width * r, g->height * r, g->x / tw, g->y / th,
                            (g->x + g->width) / tw, (g->y + g->height) / th, color);
                // update_char moves vertex positions whose listeners may drop or relayout the
                // geometry.
                if (ended()) return;
                ++letter;
            }

            double advance = g->xadvance;
            // Kerning and letter spacing apply only between two code points, never after a line's
            // last. Spacing is skipped after code points below 32.
            if (j + 1 < points.size()) {
                advance += font->kerning(c, points[j + 1]);
                if (c >= 32) advance += letter_spacing;
            }
            pen_x += advance * r;
        }
    }

    // The previous layout may have held more letters: 5 before and 3 now erase vertices 18 to 29.
    // Their quads stay in the cache for reuse.
    const int32_t surplus = letters() - letter;
    if (surplus > 0) {
        const auto from = vertices.begin() + static_cast<std::ptrdiff_t>(letter) * 6;
        vertices.erase(from, from + static_cast<std::ptrdiff_t>(surplus) * 6);
    }
    dirty_align = false;
    // A handler may drop this geometry: its emitter then ends the dispatch.
    if (emitter) emitter->emit(event_laid_out);
}

void TextGeometry::update_char(int32_t index, double x, double y, double w, double h, double ul,
                               double vt, double ur, double vb, const ColorPtr& color) {
    const QuadCorners at = quad_corners(x, y, x + w, y + h);
    const auto slot = static_cast<size_t>(index);
    // The cache grows to the letter's slot; the new slots are empty quads until filled below.
    if (cache.size() <= slot) cache.resize(slot + 1);
    Quad& quad = cache[slot];
    // An empty quad gets new vertices already at their corners, so no position listener runs for
    // it.
    if (!quad[0]) {
        for (size_t k = 0; k < quad.size(); ++k)
            quad[k] = Vertex::create(Vector::create(at[k][0], at[k][1]), color);
    } else {
        // The positions' listeners may drop this geometry (which empties the cache) or lay it
        // out again (which may move the cache): the quad's vertices are held, and the rest of
        // the letter is left to the layout that ended this one.
        const uint32_t layout = layouts_;
        const Quad held = quad;
        for (size_t k = 0; k < held.size(); ++k) {
            // A drop destroys the vertex, which lets go of its position.
            const VectorPtr pos = held[k]->pos;
            pos->set_xy(at[k][0], at[k][1]);
            if (dropped || layouts_ != layout) return;
        }
    }
    const QuadCorners uv = quad_corners(ul, vt, ur, vb);
    for (size_t k = 0; k < quad.size(); ++k) quad[k]->uv->uv0->set_uv(uv[k][0], uv[k][1]);
    // A quad at or past the letters the vertex list holds is not in the list yet, so it is added.
    if (index >= letters()) {
        // A quad brought back from the cache still holds the colour it was taken out with;
        // the text's colour is that of all its letters.
        for (const VertexPtr& vertex : quad) {
            vertex->color = color;
            add(vertex);
        }
    }
}

void TextGeometry::set_dirty_sizing(bool value) {
    // A sizing change also dirties alignment, since the offsets depend on the line widths and
    // block height.
    dirty_sizing = value;
    dirty_align = true;
}

template <class T>
T TextGeometry::relayout(T& field, T value) {
    // Unlike set_text, an unchanged value still lays out again.
    const GeometryPtr self = shared_from_this();
    field = std::move(value);
    set_dirty_sizing(true);
    update_text();
    return field;
}

RectanglePtr TextGeometry::set_bounds(RectanglePtr value) {
    const GeometryPtr self = shared_from_this();
    // Bounds taken away lay out again too: the lines were wrapped and aligned inside them.
    const bool had = bounds != nullptr;
    bounds = std::move(value);
    // Null replacing null does not lay out.
    if (bounds || had) {
        set_dirty_sizing(true);
        update_text();
    }
    return bounds;
}

bool TextGeometry::set_bounds_wrap(bool value) {
    return relayout(bounds_wrap, value);
}

bool TextGeometry::set_letter_snapping(bool value) {
    return relayout(letter_snapping, value);
}

double TextGeometry::set_line_spacing(double value) {
    return relayout(line_spacing, value);
}

double TextGeometry::set_letter_spacing(double value) {
    return relayout(letter_spacing, value);
}

double TextGeometry::set_point_size(double value) {
    // A negative size lays out as 0, e.g. -4 is stored as 0.
    return relayout(point_size, std::max(value, 0.0));
}

int32_t TextGeometry::set_align(int32_t value) {
    // Only alignment is dirtied, so the next layout reuses the measured sizes.
    const GeometryPtr self = shared_from_this();
    align = value;
    dirty_align = true;
    update_text();
    return align;
}

int32_t TextGeometry::set_align_vertical(int32_t value) {
    const GeometryPtr self = shared_from_this();
    align_vertical = value;
    dirty_align = true;
    update_text();
    return align_vertical;
}

std::shared_ptr<BitmapFont> TextGeometry::set_font(std::shared_ptr<BitmapFont> value) {
    const GeometryPtr self = shared_from_this();
    font = std::move(value);
    // During construction, or for a null font (as drop sets), it only stores.
    if (!setup_ && font) {
        auto page = font->pages.find(0);
        set_texture(page == font->pages.end() ? nullptr : page->second);
        pick_sdf();
        set_dirty_sizing(true);
        update_text();
    }
    return font;
}

void TextGeometry::pick_sdf() {
    // As construction: the renderer's font is a distance field, any other only when asked for.
    const std::shared_ptr<Renderer>& renderer = Services::renderer;
    // The record's sdf flag or the renderer's font turns the distance field on.
    sdf = (options && options->sdf.value_or(false)) || (renderer && font == renderer->font);
    const std::shared_ptr<DefaultShaders> shaders = renderer ? renderer->shaders : nullptr;
    if (picks_shader_ && shaders) {
        const std::shared_ptr<Shader> font_shader = shaders->bitmapfont.shader;
        const std::shared_ptr<Shader> textured = shaders->textured.shader;
        // A shader set on the geometry since construction is kept.
        const std::shared_ptr<Shader> current = get_shader();
        // The shader is swapped only while it is one of the two defaults.
        if (current == font_shader || current == textured) set_shader(sdf ? font_shader : textured);
    }
    if (sdf) flush_uniforms();
}

double TextGeometry::set_parameter(double& field, double value, const std::string& name) {
    // A negative value is stored as 0, e.g. -0.2 becomes 0.
    field = std::max(value, 0.0);
    // Dropped (by a layout's handler, say), it only stores.
    const std::shared_ptr<Shader> shader = dropped ? nullptr : get_shader();
    if (shader && sdf && unique) shader->set_float(name, field);
    return field;
}

ColorPtr TextGeometry::set_parameter(ColorPtr& field, ColorPtr value, const std::string& name) {
    const std::shared_ptr<Shader> shader = dropped ? nullptr : get_shader();
    // The uniform is written before storing; a null colour is stored but never written.
    if (value && shader && sdf && unique) shader->set_color(name, value);
    field = std::move(value);
    return field;
}

double TextGeometry::set_smoothness(double value) {
    return set_parameter(smoothness, value, "smoothness");
}

double TextGeometry::set_thickness(double value) {
    return set_parameter(thickness, value, "thickness");
}

double TextGeometry::set_outline(double value) {
    return set_parameter(outline, value, "outline");
}

double TextGeometry::set_glow_threshold(double value) {
    return set_parameter(glow_threshold, value, "glow_threshold");
}

double TextGeometry::set_glow_amount(double value) {
    return set_parameter(glow_amount, value, "glow_amount");
}

ColorPtr TextGeometry::set_outline_color(ColorPtr value) {
    return set_parameter(outline_color, std::move(value), "outline_color");
}

ColorPtr TextGeometry::set_glow_color(ColorPtr value) {
    return set_parameter(glow_color, std::move(value), "glow_color");
}

void TextGeometry::flush_uniforms() {
    // Unlike the setters, this writes whether or not the shader is the geometry's own.
    if (dropped) return;
    const std::shared_ptr<Shader>& shader = get_shader();
    if (!shader || !sdf) return;
    shader->set_float("smoothness", smoothness);
    shader->set_float("thickness", thickness);
    shader->set_float("outline", outline);
    shader->set_float("glow_threshold", glow_threshold);
    shader->set_float("glow_amount", glow_amount);
    shader->set_color("outline_color", outline_color);
    shader->set_color("glow_color", glow_color);
}

void TextGeometry::drop(bool remove) {
    // A second drop does nothing.
    if (dropped) return;
    // Emptying the text bumps the layout count, which ends any layout this drop interrupted, and
    // it clears the vertices.
    set_text("");
    // With a null font, set_font only stores.
    set_font(nullptr);
    // Not the setter: a dropped text lays out nothing.
    bounds = nullptr;
    // Null colours are stored without reaching the shader.
    set_outline_color(nullptr);
    set_glow_color(nullptr);
    line_widths.clear();
    line_offsets = {};
    lines.clear();
    emitter = nullptr;
    options = nullptr;
    // Every cached vertex is destroyed, including the letters in use.
    for (Quad& quad : cache)
        for (VertexPtr& vertex : quad)
            if (vertex) vertex->destroy();
    cache.clear();
    Geometry::drop(remove);
}

}  // namespace pigment::geometry
