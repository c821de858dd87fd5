#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/base/resource/Resource.h"
#include "utilities/importers/bitmapfont/FontInfo.h"
#include "render/BitmapFontOptions.h"
#include "render/Rectangle.h"
#include "render/Texture.h"
#include "render/Vector.h"

namespace pigment {

class BitmapFont;
using BitmapFontPtr = std::shared_ptr<BitmapFont>;

// A font resource: a parsed descriptor with the page textures that hold its glyphs. It
// measures text at any point size and wraps text to a width. Glyphs the font lacks measure as
// its space glyph. A font without a descriptor measures every text as 0, and a code point
// that the font lacks, when it has no space glyph either, measures as nothing.
class BitmapFont : public kiln::resource::Resource {
public:
    using FontInfo = kiln::importers::bitmapfont::FontInfo;
    using FontCharacter = kiln::importers::bitmapfont::FontCharacter;

    // With "font_data" the descriptor is parsed (a descriptor it cannot read throws
    // loom::TextError) and "pages" applied; without, the font stays empty until `reload`.
    // The defaults go back into `options`.
    static BitmapFontPtr create(BitmapFontOptions& options);
    static BitmapFontPtr create(BitmapFontOptions&& options) { return create(options); }

    // The code points of a text, as measuring and layout read it: each maximal subpart of an
    // ill-formed sequence (a cut one included) is one U+FFFD, which the font lacks.
    static std::vector<int32_t> code_points(std::string_view text);

    // Page textures by page index; the texture under index i uses texture unit i.
    std::map<int32_t, TexturePtr> pages;
    std::shared_ptr<FontInfo> info;
    // The glyph of code point 32, kept from the last descriptor set.
    std::optional<FontCharacter> space_char;
    // The folder in which page files are looked up.
    std::string texture_path;

    // The pen advance added between the two code points; 0 for a pair the font does not list.
    double kerning(int32_t first, int32_t second) const;

    // The text with line breaks put in front of the words that would pass `bounds->w()`; the
    // text itself without bounds.
    std::string wrap_string_to_bounds(const std::string& string, const Rectangle* bounds,
                                      double point_size = 1, double letter_spacing = 0) const;
    // The right edge of the furthest glyph of one line.
    double width_of_line(std::string_view string, double point_size = 1,
                         double letter_spacing = 0) const;
    // The widest line; each line's width is appended to `widths` when given.
    double width_of(std::string_view string, double point_size = 1, double letter_spacing = 0,
                    std::vector<double>* widths = nullptr) const;
    double height_of(std::string_view string, double point_size, double line_spacing = 0) const;
    // Sets `into` to the width and height of the text in one assignment, and returns it.
    VectorPtr dimensions_of(std::string_view string, double point_size, const VectorPtr& into,
                            double letter_spacing = 0, double line_spacing = 0) const;
    double height_of_lines(const std::vector<std::string>& lines, double point_size,
                           double line_spacing = 0) const;
    // The point size at which lines are `line_height` apart.
    double line_height_to_point_size(double line_height, double line_spacing = 0) const;

    // Forgets the descriptor (not the space glyph) and gives back one reference of every page.
    void clear() override;
    // Reads the descriptor file named by the id, then loads every page it lists. Fulfils with
    // the font; rejects, leaving the font failed, when the descriptor or a page cannot be had.
    // Pages that arrive for an overtaken load give their references back at once.
    std::shared_ptr<loom::api::Promise> reload() override;
    void apply_pages(const std::vector<TexturePtr>& textures);
    // A descriptor also sets `space_char`; null leaves it as it was.
    std::shared_ptr<FontInfo> set_info(std::shared_ptr<FontInfo> value);

    std::string toString() const;

private:
    BitmapFont() = default;

    // The glyph that measures `code_point`: its own, else the space glyph, else none.
    const FontCharacter* glyph(int32_t code_point) const;
    // Point size over the descriptor's.
    double ratio(double point_size) const;
};

}  // namespace pigment
