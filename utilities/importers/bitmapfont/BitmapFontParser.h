#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utilities/importers/bitmapfont/FontInfo.h"

namespace kiln::importers::bitmapfont {

// Reads the text form of a font descriptor: one record per line, words cut at single
// spaces or tabs (a double-quoted value keeps its own), fields written key=value. Unknown kinds and keys are skipped; values that do not
// read give NaN floats and absent integers. Stateless.
class BitmapFontParser {
public:
    using Fields = std::map<std::string, std::optional<std::string>>;

    // The whole descriptor. Throws loom::TextError when the text is absent or empty, or when
    // its first line does not start with "info" (byte-coded or XML descriptors).
    static FontInfo parse(std::optional<std::string_view> font_data);

    // One line: `token` is its first word and `tokens` all of its words; the first word is
    // removed from `tokens`. Writes what the line's kind holds into `info`.
    static void parse_token(const std::string& token, std::vector<std::string>& tokens,
                            FontInfo& info);

    // How the glyph and kerning lines read differ from the counts the "chars" and
    // "kernings" lines declare, e.g. "declares 192 glyphs and holds 56"; none when they
    // agree. A list without a readable count is not checked.
    static std::optional<std::string> count_mismatch(const FontInfo& info);

    // key=value words by key; the later of two equal keys counts, a word without "=" maps
    // to nothing, and text from a second "=" on is dropped.
    static Fields tokenize_line(const std::vector<std::string>& tokens);

    // Without any double quote.
    static std::string unquote(std::string_view text);

    // Without the characters 9 to 13 and 32 at either end.
    static std::string trim(std::string_view text);
};

}  // namespace kiln::importers::bitmapfont
