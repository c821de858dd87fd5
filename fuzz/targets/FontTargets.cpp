#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/common/Utils.h"
#include "utilities/importers/bitmapfont/BitmapFontParser.h"
#include "utilities/unitext/Utf8.h"
#include "fuzz/targets/Input.h"
#include "fuzz/targets/Targets.h"
#include "platform/TextError.h"
#include "platform/embedded/Embedded.h"
#include "platform/text/Split.h"
#include "platform/types/Error.h"
#include "render/BitmapFont.h"
#include "render/Rectangle.h"
#include "render/Vector.h"

namespace cellarnix::fuzz {

namespace {

using kiln::importers::bitmapfont::BitmapFontParser;
using kiln::importers::bitmapfont::FontCharacter;
using kiln::importers::bitmapfont::FontInfo;
using pigment::BitmapFont;
using pigment::BitmapFontOptions;
using pigment::BitmapFontPtr;

// Equal numbers, with NaN equal to NaN (absent metrics read as NaN).
bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

bool same(const FontCharacter& a, const FontCharacter& b) {
    return a.id == b.id && same(a.x, b.x) && same(a.y, b.y) && same(a.width, b.width) &&
           same(a.height, b.height) && same(a.xoffset, b.xoffset) && same(a.yoffset, b.yoffset) &&
           same(a.xadvance, b.xadvance) && a.page == b.page;
}

bool same(const FontInfo& a, const FontInfo& b) {
    if (a.face != b.face || !same(a.point_size, b.point_size) || !same(a.base_size, b.base_size) ||
        a.char_count != b.char_count || !same(a.line_height, b.line_height) ||
        a.pages.size() != b.pages.size() || a.chars.size() != b.chars.size() ||
        a.kernings.size() != b.kernings.size()) {
        return false;
    }
    for (size_t k = 0; k < a.pages.size(); ++k) {
        if (a.pages[k].id != b.pages[k].id || a.pages[k].file != b.pages[k].file) return false;
    }
    for (auto i = a.chars.begin(), j = b.chars.begin(); i != a.chars.end(); ++i, ++j) {
        if (i->first != j->first || !same(i->second, j->second)) return false;
    }
    for (auto i = a.kernings.begin(), j = b.kernings.begin(); i != a.kernings.end(); ++i, ++j) {
        if (i->first != j->first || i->second.size() != j->second.size()) return false;
        for (auto p = i->second.begin(), q = j->second.begin(); p != i->second.end(); ++p, ++q) {
            if (p->first != q->first || !same(p->second, q->second)) return false;
        }
    }
    return true;
}

std::optional<FontInfo> parsed(const std::string& text) {
    try {
        return BitmapFontParser::parse(text);
    } catch (const loom::TextError&) {
        // Empty text, or a first line that is not an "info" line: refused by design.
        return std::nullopt;
    }
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Where `key=` starts a field of the line: at the start or after a space or tab, where words
// are cut (a carriage return stays in its word, so "\rfile=" names another key).
std::vector<size_t> fields_named(const std::string& line, const std::string& key) {
    std::vector<size_t> found;
    const std::string named = key + "=";
    for (size_t at = line.find(named); at != std::string::npos; at = line.find(named, at + 1)) {
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') found.push_back(at);
    }
    return found;
}

// The text between the quotes of `key="..."` on a line holding no other quote and no other
// field of that key, when a space, a tab or the line's end follows the closing quote; what any
// reader of quoted values must give.
std::optional<std::string> quoted_value(const std::string& line, const std::string& key) {
    if (std::count(line.begin(), line.end(), '"') != 2) return std::nullopt;
    std::vector<size_t> fields = fields_named(line, key);
    if (fields.size() != 1 || fields[0] == 0) return std::nullopt;
    // A field of the same key written without "=" counts as another field of that key.
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        size_t end = at + key.size();
        bool word = (at == 0 || is_blank(line[at - 1])) &&
                    (end == line.size() || is_blank(line[end]) || line[end] == '\r');
        if (word) return std::nullopt;
    }
    size_t from = fields[0] + key.size() + 1;
    if (from >= line.size() || line[from] != '"') return std::nullopt;
    ++from;
    size_t close = line.find('"', from);
    if (close == std::string::npos) return std::nullopt;
    // What follows the closing quote up to the next field (a line's "\r" too) is another
    // matter; leave it out.
    if (close + 1 < line.size() && line[close + 1] != ' ' && line[close + 1] != '\t')
        return std::nullopt;
    std::string value = line.substr(from, close - from);
    if (value.find('=') != std::string::npos) return std::nullopt;
    return value;
}

// A quoted face or page file keeps everything up to its closing quote (a page file is also
// trimmed). Checked on descriptors with one "info" line and simple page lines only.
void check_quoted_values(const std::string& text, const FontInfo& info) {
    std::vector<std::string> lines = loom::text::split(text, '\n');
    size_t info_lines = 0;
    for (const auto& line : lines) info_lines += line.rfind("info", 0) == 0 ? 1 : 0;
    size_t page = 0;
    bool pages_simple = true;
    for (const auto& line : lines) {
        if (line.rfind("info ", 0) == 0 && info_lines == 1) {
            if (auto face = quoted_value(line, "face")) {
                check(info.face == *face, "a quoted face keeps its spaces");
            }
        }
        if (line.rfind("page", 0) != 0) continue;
        // Any line starting with "page" may be a page line to some reader; after one that is
        // not plainly one, page lines can no longer be matched with pages.
        if (line.rfind("page ", 0) != 0) pages_simple = false;
        if (pages_simple && page < info.pages.size()) {
            if (auto file = quoted_value(line, "file")) {
                check(info.pages[page].file == BitmapFontParser::trim(*file),
                      "a quoted page file keeps its spaces");
            }
        }
        ++page;
    }
}

// Tabs separate fields as spaces do: without quotes (where a tab would be part of a value),
// a descriptor reads the same with its tabs turned into spaces. Tabs right after a value's
// "=" are the one exception: unless a field follows them they are read as part of that value
// ("count=\t-7" is -7), as they always were, so texts holding them are left out here.
void check_tabs_as_spaces(const std::string& text, const FontInfo& info) {
    if (text.find('\t') == std::string::npos || text.find('"') != std::string::npos) return;
    if (text.find("=\t") != std::string::npos) return;
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    std::optional<FontInfo> other = parsed(spaced);
    check(other && same(info, *other), "tabs separate fields as spaces do");
}

std::string encoded(int32_t code_point) {
    try {
        return kiln::utils::unitext::Utf8::fromCodePoint(code_point);
    } catch (const loom::Thrown&) {
        return "?";
    }
}

// Measures and wraps with every entry point of the font; nothing may fail whatever the metrics.
void measure(const BitmapFont& font, const std::string& text, double point_size, double spacing,
             double bounds_width) {
    std::vector<double> widths;
    font.width_of(text, point_size, spacing, &widths);
    font.height_of(text, point_size, spacing);
    font.dimensions_of(text, point_size, pigment::Vector::create(), spacing, spacing);
    font.height_of_lines(loom::text::split(text, '\n'), point_size, spacing);
    font.line_height_to_point_size(point_size, spacing);
    auto bounds = pigment::Rectangle::create(0, 0, bounds_width, 100);
    font.wrap_string_to_bounds(text, bounds.get(), point_size, spacing);
    font.wrap_string_to_bounds(text, nullptr, point_size, spacing);
}

// The font described by the embedded default descriptor, made once.
const BitmapFont& default_font() {
    static const BitmapFontPtr font = [] {
        auto made = BitmapFont::create(BitmapFontOptions{.id = "fuzz/default.fnt"});
        made->set_info(std::make_shared<FontInfo>(
            BitmapFontParser::parse(loom::embedded::text("default.fnt").value())));
        return made;
    }();
    return *font;
}

bool is_utf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        try {
            kiln::utils::unitext::Utf8::codePointAt(text, static_cast<int32_t>(at));
        } catch (const loom::Thrown&) {
            return false;
        }
        at += static_cast<size_t>(
            kiln::utils::unitext::Utf8::codePointWidthAt(text, static_cast<int32_t>(at)));
    }
    return true;
}

}  // namespace

int fuzz_font_descriptor(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<FontInfo> info = parsed(text);
    if (!info) return 0;
    check_tabs_as_spaces(text, *info);
    check_quoted_values(text, *info);

    auto font = BitmapFont::create(BitmapFontOptions{.id = "fuzz/font.fnt"});
    font->set_info(std::make_shared<FontInfo>(*info));
    // A text of the font's own glyphs (so that its kernings apply), and one it mostly lacks.
    std::string own;
    for (const auto& [id, glyph] : info->chars) {
        if (own.size() > 64) break;
        own += encoded(id);
    }
    for (double point_size : {info->point_size, 1.0, 0.0}) {
        measure(*font, own, point_size, 1.5, 40);
        measure(*font, "Ab c\n\xC3\xA9 \xE2\x80\xA2\x01 z\n\n", point_size, 0, 0);
    }
    return 0;
}

// Layout: column (4 bytes), point size, letter spacing and bound width (numbers), the line
// break text, then the text to wrap.
int fuzz_text_wrap(const uint8_t* data, size_t size) {
    Input in(data, size);
    const int32_t column = in.i32();
    const double point_size = in.number();
    const double spacing = in.number();
    const double bounds_width = in.number();
    const std::string brk = in.text();
    const std::string text = in.rest();

    kiln::utils::Utils utils;
    // Meant never to fail: any text, any column.
    utils.text_wrap_column(text, brk, column);

    std::vector<std::string> lines = utils.text_wrap_column_knuth_plass(text, column);
    check(!lines.empty(), "the minimum-raggedness wrap gives at least one line");
    if (lines.size() > 1) {
        for (const auto& line : lines) {
            check(line.find(' ') == std::string::npos || static_cast<int64_t>(line.size()) < column,
                  "a line of several words stays below the column");
        }
    }

    measure(default_font(), text, point_size, spacing, bounds_width);
    std::vector<int32_t> points = BitmapFont::code_points(text);
    check(points.size() <= text.size(), "no more code points than bytes");
    if (is_utf8(text)) {
        // Well-formed text decodes the same by lead bytes as by the strict decoder.
        std::string again;
        for (int32_t point : points) again += encoded(point);
        check(again == text, "well-formed text decodes by its lead bytes");
    }
    return 0;
}

}  // namespace cellarnix::fuzz
