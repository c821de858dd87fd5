#include "render/common/Utils.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <source_location>

#include "utilities/base/resource/Resource.h"
#include "utilities/base/resource/ResourceCache.h"
#include "render/common/GeometryUtils.h"
#include "utilities/GeneralRandom.h"
#include "utilities/Md5.h"
#include "utilities/Pattern.h"
#include "utilities/unitext/Utf8Impl.h"
#include "platform/api/Debug.h"
#include "platform/api/Timer.h"
#include "platform/buffers/Uint8Array.h"
#include "platform/text/Number.h"
#include "render/Services.h"

namespace kiln::utils {

using loom::api::buffers::ArrayBuffer;
using loom::api::buffers::ArrayBufferView;
using loom::api::buffers::Uint8Array;

namespace {

char base62_digit(int64_t d) {
    if (d < 10) return static_cast<char>('0' + d);
    int64_t code = d + 55;
    return static_cast<char>(code > 90 ? d + 61 : code);
}

// The seed of the engine's generator: a whole number from 1 to 2147483646, so
// that no draw is 0 or reaches 1 and the seed is always valid.
double engine_seed() {
    return 1 + std::floor(GeneralRandom::float_() * 2147483646.0);
}

using PixelStep = int32_t (*)(int32_t colour, int32_t alpha);

// Applies `step` to the colour bytes of every whole RGBA pixel; a trailing
// partial pixel is left alone.
void for_each_pixel(const std::shared_ptr<ArrayBufferView>& pixels, PixelStep step) {
    loom::api::Debug::assert_not_null(pixels, "pixels");
    const ArrayBufferView& view = *pixels;
    for (int32_t k = 0; k + 3 < view.length; k += 4) {
        int32_t alpha = Uint8Array::get(view, k + 3);
        for (int32_t c = k; c < k + 3; ++c)
            Uint8Array::set(view, c, step(Uint8Array::get(view, c), alpha));
    }
}

}  // namespace

Utils::Utils(Engine* core)
    : geometry(std::make_shared<GeometryUtils>()),
      random(std::make_shared<Random>(engine_seed())),
      core(core),
      byte_levels{"bytes", "Kb", "MB", "GB", "TB"} {}

std::string Utils::pos_info(const PosInfos& pos) const {
    return pos.fileName.value_or("null") + ":" + std::to_string(pos.lineNumber.value_or(0)) + ":(" +
           pos.className.value_or("null") + ":" + pos.methodName.value_or("null") + ")";
}

std::string Utils::uniqueid(std::optional<int32_t> val) const {
    int64_t value = val ? *val : GeneralRandom::int_(2147483647);
    // Negative values never come from the engine; they read as a signed id.
    std::string sign = value < 0 ? "-" : "";
    value = value < 0 ? -value : value;
    std::string digits;
    do {
        digits.push_back(base62_digit(value % 62));
        value /= 62;
    } while (value >= 1);
    std::reverse(digits.begin(), digits.end());
    return sign + digits;
}

int32_t Utils::uniquehash() const {
    return hash(uniqueid());
}

int32_t Utils::hash(const std::string& s) const {
    return hashdjb2(s);
}

int32_t Utils::hashdjb2(const std::string& s) const {
    uint32_t h = 5381;
    for (unsigned char b : s) h = (h << 5) + h + b;
    return static_cast<int32_t>(h);
}

std::string Utils::uniqueid2() const {
    return md5_hex(loom::text::number(GeneralRandom::float_() * loom::api::Timer::timestamp()));
}

std::string Utils::stacktrace(int32_t depth) const {
    return format_stacktrace(call_stack(), depth);
}

std::vector<StackFrame> Utils::call_stack() {
    return {};
}

std::string Utils::format_stacktrace(std::vector<StackFrame> frames, int32_t depth) {
    if (!frames.empty()) frames.erase(frames.begin());
    std::reverse(frames.begin(), frames.end());
    int32_t n = std::min(depth, static_cast<int32_t>(frames.size()));
    std::string result = "\n";
    for (int32_t i = 0; i < n; ++i) {
        const StackFrame& frame = frames[static_cast<size_t>(i)];
        if (frame.file && frame.class_name) {
            result += "   at " + *frame.file + ":" + std::to_string(frame.line) + ": " +
                      *frame.class_name + "." + frame.method;
        }
        if (i < n - 1) result += "\n";
    }
    return result;
}

bool Utils::path_is_relative(const std::string& path) const {
    if (!path.empty() && (path[0] == '#' || path[0] == '/')) return false;
    if (path.find(":\\") != std::string::npos || path.find(":/") != std::string::npos) return false;
    auto index_of = [&path](const char* text) -> int64_t {
        size_t at = path.find(text);
        return at == std::string::npos ? -1 : static_cast<int64_t>(at);
    };
    int64_t slashes = index_of("//");
    if (slashes < 0) return true;
    if (slashes > index_of("#")) return true;
    return slashes > index_of("?");
}

std::vector<std::string> Utils::find_assets_sequence(const std::string& name,
                                                     const std::string& ext,
                                                     const std::string& start) const {
    loom::api::Debug::assert_not_null(pigment::Services::resources, "Kiln.resources");
    const resource::ResourceCache& resources = *pigment::Services::resources;
    const std::string first = name + start + ext;
    const std::string second = name + "_" + start + ext;
    const std::string third = name + "-" + start + ext;

    std::string separator;
    if (resources.has(first)) {
        separator = "";
    } else if (resources.has(second)) {
        separator = "_";
    } else if (resources.has(third)) {
        separator = "-";
    } else {
        const std::string q = "`";
        auto where = std::source_location::current();
        loom::api::Debug::trace("Sequence requested from " + name + " but no assets found like " +
                                    q + first + q + " or " + q + second + q + " or " + q + third +
                                    q,
                                {where.file_name(), static_cast<int>(where.line()),
                                 "kiln.utils.Utils", "find_assets_sequence"});
        return {};
    }

    // The name goes into the pattern as it stands.
    Pattern pattern("(" + name + ")(" + separator + "\\d\\b)", {.caseless = true});
    std::vector<std::string> ids;
    for (const auto& [key, resource] : resources.cache) {
        if (resource && pattern.search(resource->id)) ids.push_back(resource->id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> Utils::text_wrap_column_knuth_plass(const std::string& text,
                                                             int32_t column) const {
    std::vector<std::string> words;
    Pattern word("(\\b[^\\s]+\\b)", {.multiline = true});
    for (auto found = word.search(text); found; found = word.search(text, found->end)) {
        words.push_back(found->groups[1]);
    }
    if (words.size() <= 1) return {text};

    const int32_t count = static_cast<int32_t>(words.size());
    auto length = [&words](int32_t w) {
        return static_cast<double>(words[static_cast<size_t>(w - 1)].size());
    };
    // cost[i] and start[i] describe the best breaking of words 1..i whose last
    // line starts with word start[i].
    std::vector<int32_t> cost(static_cast<size_t>(count) + 1, 0);
    std::vector<int32_t> start(static_cast<size_t>(count) + 1, 0);
    for (int32_t i = 1; i <= count; ++i) {
        std::map<int32_t, int32_t> candidates;  // cost -> first word; a longer line wins a tie
        double sum = 0;
        for (int32_t j = i; j >= 1; --j) {
            sum += length(j);
            double k = i - j + 1;
            if (column < sum + k) break;
            double slack = column - sum - k;
            candidates[loom::text::to_int32(cost[static_cast<size_t>(j) - 1] +
                                            slack * slack * slack)] = j;
        }
        const size_t at = static_cast<size_t>(i);
        if (candidates.empty()) {
            // A word as long as the column fits no line: it takes one of its own.
            cost[at] = cost[at - 1];
            start[at] = i;
        } else {
            // The cheapest candidate, also when a long text's running total has
            // passed 1073741823, where no start would be found otherwise.
            auto best = candidates.begin();
            cost[at] = best->first;
            start[at] = best->second;
        }
    }

    std::vector<std::string> lines;
    for (int32_t e = count; e >= 1;) {
        int32_t j = start[static_cast<size_t>(e)];
        std::string line;
        for (int32_t w = j; w <= e; ++w) {
            if (w > j) line += " ";
            line += words[static_cast<size_t>(w - 1)];
        }
        lines.push_back(std::move(line));
        e = j - 1;
    }
    std::reverse(lines.begin(), lines.end());
    return lines;
}

std::string Utils::text_wrap_column(const std::string& text, const std::string& brk,
                                    int32_t column) const {
    // Scanned by hand rather than with a pattern, which cannot take text that
    // is not UTF-8 nor a column outside 1..65535. From each point on: the most
    // characters, up to the column, that spaces or the line's end follow (the
    // spaces and one line feed after them are dropped), else exactly a column's
    // worth. A character is its lead byte's width, so any bytes wrap; a column
    // below 1 wraps as 1.
    const size_t limit = column < 1 ? 1 : static_cast<size_t>(column);
    const size_t end = text.size();
    auto is_break = [&text, end](size_t at) {
        return at == end || text[at] == ' ' || text[at] == '\n';
    };
    std::string result;
    size_t at = 0;
    while (at < end) {
        if (text[at] == '\n') {
            result += '\n';
            ++at;
            continue;
        }
        size_t p = at;
        size_t best = std::string::npos;
        for (size_t count = 0; count < limit && p < end && text[p] != '\n'; ++count) {
            auto lead = static_cast<unsigned char>(text[p]);
            p += std::min(static_cast<size_t>(unitext::Utf8Impl::code_point_width(lead)), end - p);
            if (is_break(p)) best = p;
        }
        size_t next = best == std::string::npos ? p : best;
        result.append(text, at, next - at);
        result += brk;
        if (best != std::string::npos) {
            while (next < end && text[next] == ' ') ++next;
            if (next < end && text[next] == '\n') ++next;
        }
        at = next;
    }
    size_t last = result.find_last_not_of(" \t\n\v\f\r");
    result.erase(last == std::string::npos ? 0 : last + 1);
    return result;
}

std::string Utils::bytes_to_string(int32_t bytes, int32_t precision) const {
    // The level comes from the magnitude, so a negative count prints as the
    // negative of its positive form instead of taking the log of a negative.
    double magnitude = std::fabs(static_cast<double>(bytes));
    int32_t index =
        bytes == 0 ? 0 : static_cast<int32_t>(std::floor(std::log(magnitude) / std::log(1024.0)));
    double value = bytes / std::pow(1024.0, index);
    double p = std::pow(10.0, precision);
    value = std::trunc(value * p) / p;
    const std::string level = index < static_cast<int32_t>(byte_levels.size())
                                  ? byte_levels[static_cast<size_t>(index)]
                                  : "null";
    return loom::text::number(value) + " " + level;
}

std::shared_ptr<ArrayBuffer> Utils::array_to_bytes(
    const std::optional<std::vector<int32_t>>& array) const {
    if (!array) return nullptr;
    auto bytes = ArrayBuffer::create(static_cast<int32_t>(array->size()));
    for (size_t k = 0; k < array->size(); ++k)
        bytes->data()[k] = static_cast<uint8_t>((*array)[k] & 0xFF);
    return bytes;
}

std::shared_ptr<ArrayBufferView> Utils::premultiply_alpha(
    const std::shared_ptr<ArrayBufferView>& pixels) const {
    for_each_pixel(pixels, [](int32_t colour, int32_t alpha) {
        return static_cast<int32_t>(colour * (alpha / 255.0));
    });
    return pixels;
}

std::shared_ptr<ArrayBufferView> Utils::premultiply_alpha_normalized(
    const std::shared_ptr<ArrayBufferView>& pixels) const {
    for_each_pixel(pixels, [](int32_t colour, int32_t alpha) { return (colour * alpha) & 0xFF; });
    return pixels;
}

}  // namespace kiln::utils
