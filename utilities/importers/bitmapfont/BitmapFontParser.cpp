#include "utilities/importers/bitmapfont/BitmapFontParser.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/TextError.h"
#include "platform/text/Split.h"

namespace kiln::importers::bitmapfont {

namespace {

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

const std::optional<std::string>* find(const BitmapFontParser::Fields& fields,
                                       const std::string& key) {
    auto it = fields.find(key);
    return it == fields.end() || !it->second ? nullptr : &it->second;
}

// The longest prefix that strtod reads, in the C locale whatever the process's locale is,
// so that "38.88" never depends on the user's decimal separator.
double read_float(const BitmapFontParser::Fields& fields, const std::string& key) {
    const auto* value = find(fields, key);
    if (!value) return std::numeric_limits<double>::quiet_NaN();
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const char* text = (*value)->c_str();
    char* end = nullptr;
    double result = strtod_l(text, &end, c_locale);
    return end == text ? std::numeric_limits<double>::quiet_NaN() : result;
}

// Decimal the way a 32-bit strtol reads it: out-of-range values stop at the limits.
std::optional<int32_t> read_decimal(const char* text) {
    char* end = nullptr;
    long long value = std::strtoll(text, &end, 10);
    if (end == text) return std::nullopt;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Hexadecimal the way a 32-bit strtoul reads it (a sign negates modulo 2^32, out-of-range
// values give the unsigned maximum), then taken as a signed 32-bit integer.
std::optional<int32_t> read_hexadecimal(const char* text) {
    while (is_space(*text)) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (!is_hex_digit(*text)) return std::nullopt;
    errno = 0;
    unsigned long long magnitude = std::strtoull(text, nullptr, 16);
    uint32_t value = 0xFFFFFFFFu;
    if (errno != ERANGE && magnitude <= 0xFFFFFFFFull) {
        value = static_cast<uint32_t>(magnitude);
        if (negative) value = 0u - value;
    }
    return static_cast<int32_t>(value);
}

std::optional<int32_t> read_integer(const BitmapFontParser::Fields& fields,
                                    const std::string& key) {
    const auto* value = find(fields, key);
    if (!value) return std::nullopt;
    const std::string& text = **value;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return read_hexadecimal(text.c_str() + 2);
    return read_decimal(text.c_str());
}

// Whether a word has reached its value and holds nothing of it yet but tabs.
bool at_value_start(const std::string& word) {
    size_t equals = word.find('=');
    return equals != std::string::npos && word.find_first_not_of('\t', equals + 1) == std::string::npos;
}

// Whether a field of its own starts at `at`: a key (not opening with a quote) and its "="
// before the next space or tab.
bool field_starts(const std::string& line, size_t at) {
    if (at >= line.size() || line[at] == '"') return false;
    size_t end = std::min(line.find_first_of(" \t", at), line.size());
    auto equals = std::find(line.begin() + at, line.begin() + end, '=');
    return equals != line.begin() + at && equals != line.begin() + end;
}

// A line's words: cut at every space or tab, two in a row giving an empty word. Tabs that
// open a value stay in it as blanks before a number, unless a field follows them ("x=\ty=2"
// leaves x empty). A value that opens with a double quote runs to the closing quote on the
// same line, spaces and tabs included, so quoted names keep their spaces; without a closing
// quote the opening one is an ordinary character.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words(1);
    for (size_t at = 0; at < line.size(); ++at) {
        char c = line[at];
        std::string& word = words.back();
        if (c == '\t' && at_value_start(word)) {
            size_t after = std::min(line.find_first_not_of('\t', at), line.size());
            if (!field_starts(line, after)) {
                // The whole run at once: it is the value's opening blanks.
                word.append(line, at, after - at);
                at = after - 1;
                continue;
            }
        }
        if (c == ' ' || c == '\t') {
            words.emplace_back();
            continue;
        }
        size_t closing = c == '"' && at_value_start(word) ? line.find('"', at + 1)
                                                          : std::string::npos;
        if (closing == std::string::npos) {
            word += c;
        } else {
            word.append(line, at, closing + 1 - at);
            at = closing;
        }
    }
    return words;
}

std::optional<std::string> read_text(const BitmapFontParser::Fields& fields,
                                     const std::string& key) {
    const auto* value = find(fields, key);
    if (!value) return std::nullopt;
    return BitmapFontParser::unquote(**value);
}

}  // namespace

FontInfo BitmapFontParser::parse(std::optional<std::string_view> font_data) {
    if (!font_data || font_data->empty())
        throw loom::TextError("BitmapFont:Parser: _font_data is 0 length");

    FontInfo info;
    std::vector<std::string> lines = loom::text::split(*font_data, '\n');

    const std::string& first = lines.front();
    size_t start = 0;
    while (start < first.size() && is_space(first[start])) ++start;
    if (first.compare(start, 4, "info") != 0)
        throw loom::TextError(
            "BitmapFont; invalid font data specified for parser. Format should be plain ascii "
            "text .fnt file only currently.");

    for (const std::string& line : lines) {
        std::vector<std::string> tokens = split_words(line);
        std::string token = tokens.front();
        parse_token(token, tokens, info);
    }
    return info;
}

void BitmapFontParser::parse_token(const std::string& token, std::vector<std::string>& tokens,
                                   FontInfo& info) {
    if (!tokens.empty()) tokens.erase(tokens.begin());
    Fields fields = tokenize_line(tokens);

    if (token == "info") {
        info.face = read_text(fields, "face");
        // Generators write the size negated when it gives the glyphs' height rather than the
        // em; either way the metrics were made at its magnitude.
        info.point_size = std::fabs(read_float(fields, "size"));
    } else if (token == "common") {
        info.line_height = read_float(fields, "lineHeight");
        info.base_size = read_float(fields, "base");
    } else if (token == "page") {
        std::optional<std::string> file = read_text(fields, "file");
        if (file) file = trim(*file);
        info.pages.push_back(FontPage{.id = read_integer(fields, "id"), .file = file});
    } else if (token == "chars") {
        info.char_count = read_integer(fields, "count");
        info.has_char_count = true;
    } else if (token == "kernings") {
        info.kerning_count = read_integer(fields, "count");
    } else if (token == "char") {
        ++info.char_lines;
        FontCharacter glyph{
            .id = read_integer(fields, "id"),
            .x = read_float(fields, "x"),
            .y = read_float(fields, "y"),
            .width = read_float(fields, "width"),
            .height = read_float(fields, "height"),
            .xoffset = read_float(fields, "xoffset"),
            .yoffset = read_float(fields, "yoffset"),
            .xadvance = read_float(fields, "xadvance"),
            .page = read_integer(fields, "page"),
        };
        info.chars.insert_or_assign(glyph.id.value_or(0), glyph);
    } else if (token == "kerning") {
        ++info.kerning_lines;
        int32_t first = read_integer(fields, "first").value_or(0);
        int32_t second = read_integer(fields, "second").value_or(0);
        info.kernings[first].insert_or_assign(second, read_float(fields, "amount"));
    }
}

std::optional<std::string> BitmapFontParser::count_mismatch(const FontInfo& info) {
    std::string text;
    auto compare = [&text](std::optional<int32_t> declared, int32_t held, const char* what) {
        if (!declared || *declared == held) return;
        if (!text.empty()) text += ", ";
        text += "declares " + std::to_string(*declared) + " " + what + " and holds " +
                std::to_string(held);
    };
    if (info.has_char_count) compare(info.char_count, info.char_lines, "glyphs");
    compare(info.kerning_count, info.kerning_lines, "kernings");
    if (text.empty()) return std::nullopt;
    return text;
}

BitmapFontParser::Fields BitmapFontParser::tokenize_line(const std::vector<std::string>& tokens) {
    Fields fields;
    for (const std::string& word : tokens) {
        size_t equals = word.find('=');
        if (equals == std::string::npos) {
            fields.insert_or_assign(word, std::nullopt);
            continue;
        }
        size_t second = word.find('=', equals + 1);
        size_t length = second == std::string::npos ? std::string::npos : second - equals - 1;
        fields.insert_or_assign(word.substr(0, equals), word.substr(equals + 1, length));
    }
    return fields;
}

std::string BitmapFontParser::unquote(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '"') result += c;
    return result;
}

std::string BitmapFontParser::trim(std::string_view text) {
    size_t start = 0;
    size_t end = text.size();
    while (start < end && is_space(text[start])) ++start;
    while (end > start && is_space(text[end - 1])) --end;
    return std::string(text.substr(start, end - start));
}

}  // namespace kiln::importers::bitmapfont
