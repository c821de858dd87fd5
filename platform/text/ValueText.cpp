/*
 * Writes a map of texts as value text and reads one value back. Writer numbers each distinct text
 * in first-seen order and writes later copies as "R<index>"; Reader stores every "y" text it
 * decodes in strings_ in the same order, so a reference finds the text the writer meant. Texts are
 * percent-escaped before their length is written and unescaped after they are sliced out. Reader
 * moves a single cursor, pos_, forward as it consumes each entry.
 */
#include "platform/text/ValueText.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/TextError.h"

namespace loom::text {

namespace {

bool kept_as_is(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

std::string escape(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (kept_as_is(c)) {
            out += ch;
        } else {
            out += '%';
            // The byte is taken as unsigned, so both nibbles index kHex within 0 to 15; e.g. a
            // space (0x20) becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" in either case is a byte and "+" a space; any other "%" (one too
// close to the end included) stands for itself.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t k = 0; k < s.size(); ++k) {
        // Two characters must follow the "%": "%41" gives "A", while the "%4" in "a%4" is kept as
        // it stands.
        if (s[k] == '%' && k + 2 < s.size() && hex_digit(s[k + 1]) >= 0 &&
            hex_digit(s[k + 2]) >= 0) {
            out += static_cast<char>(hex_digit(s[k + 1]) * 16 + hex_digit(s[k + 2]));
            k += 2;
        } else {
            // escape never writes "+" itself (it becomes "%2B"), so a "+" here comes from other
            // text.
            out += s[k] == '+' ? ' ' : s[k];
        }
    }
    return out;
}

class Writer {
public:
    void text(const std::string& s) {
        // try_emplace inserts the current size as the index only for a new text; e.g. key "a" with
        // value "b", then key "b" with value "a", gives "y1:ay1:bR1R0".
        auto [at, first] = indices_.try_emplace(s, indices_.size());
        if (!first) {
            out += "R" + std::to_string(at->second);
            return;
        }
        std::string escaped = escape(s);
        // The length counts escaped bytes, which lets the reader slice the text before unescaping
        // it.
        out += "y" + std::to_string(escaped.size()) + ":" + escaped;
    }

    std::string out;

private:
    std::unordered_map<std::string, size_t> indices_;
};

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    TextValue value() {
        if (peek() == 'b') {
            ++pos_;
            TextMap map;
            while (peek() != 'h') {
                std::optional<std::string> key = entry();
                // The key is read on the line above, before its value; a key given as "n" is
                // stored under "null", and a repeated key keeps its last value. At the end of the
                // text peek gives -1 and entry throws.
                map.insert_or_assign(key.value_or("null"), entry());
            }
            // Steps over the closing "h".
            ++pos_;
            return map;
        }
        std::optional<std::string> text = entry();
        // An "n" at the top level gives the empty variant.
        if (!text) return std::monostate{};
        return *std::move(text);
    }

private:
    // No character at the end of the text.
    int peek() const { return pos_ < text_.size() ? text_[pos_] : -1; }

    [[noreturn]] void invalid_char() const {
        // At the end of the text the character part is empty, so the message reads "Invalid char
        // at position N".
        std::string c = pos_ < text_.size() ? std::string(1, text_[pos_]) : "";
        throw TextError("Invalid char " + c + " at position " + std::to_string(pos_));
    }

    struct Number {
        bool negative = false;
        uint64_t value = 0;
    };

    // Decimal digits after an optional "-"; no digits read as 0. Large
    // numbers stop growing, since they are out of range anyway.
    Number digits() {
        Number n;
        if (peek() == '-') {
            n.negative = true;
            ++pos_;
        }
        for (int c = peek(); c >= '0' && c <= '9'; c = peek()) {
            // Growth stops once the value reaches 2^40, far from uint64_t overflow, and any such
            // length fails the check in entry.
            if (n.value < (uint64_t{1} << 40))
                n.value = n.value * 10 + static_cast<uint64_t>(c - '0');
            ++pos_;
        }
        return n;
    }

    // A text or no value; a map, or anything else, is an invalid char here.
    std::optional<std::string> entry() {
        switch (peek()) {
            case 'n':
                ++pos_;
                return std::nullopt;
            case 'y': {
                ++pos_;
                Number length = digits();
                // The subtraction runs only after ":" is found at pos_, so pos_ + 1 <= size and it
                // cannot wrap; e.g. in "y3:ab" two bytes follow the colon, fewer than 3, so it
                // throws.
                if (length.negative || peek() != ':' || text_.size() - (pos_ + 1) < length.value) {
                    throw TextError("Invalid string length");
                }
                ++pos_;
                std::string s = unescape(text_.substr(pos_, length.value));
                pos_ += length.value;
                // Keys and values both land here, matching the writer's numbering of both.
                strings_.push_back(s);
                return s;
            }
            case 'R': {
                ++pos_;
                Number index = digits();
                // A reference may only name a text read earlier in this same text.
                if (index.negative || index.value >= strings_.size()) {
                    throw TextError("Invalid string reference");
                }
                return strings_[index.value];
            }
            default:
                invalid_char();
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    std::vector<std::string> strings_;
};

}  // namespace

std::string write_value_text(const TextMap& map) {
    Writer writer;
    // A missing value is written as "n" and takes no index, and the reader numbers only "y" texts,
    // so both sides count the same texts.
    writer.out = "b";
    for (const auto& [key, value] : map) {
        writer.text(key);
        if (value) {
            writer.text(*value);
        } else {
            writer.out += "n";
        }
    }
    writer.out += "h";
    return writer.out;
}

TextValue read_value_text(std::string_view text) {
    // The Reader keeps a view of `text`, which outlives it because the Reader lives only inside
    // this call.
    return Reader(text).value();
}

}  // namespace loom::text
