/*
 * Joins and normalises path texts. join_paths drops null and empty parts, adds a separator after
 * each part that lacks one, and hands the whole text to normalize_path. Because normalize_path
 * turns every backslash into "/", the separator's style only decides whether one is added; the
 * result always uses "/".
 */
#include "platform/text/Path.h"

#include <algorithm>

namespace loom::text {

namespace {

bool ends_in_separator(const std::string& part) {
    return !part.empty() && (part.back() == '/' || part.back() == '\\');
}

// The separator a part written in its own style expects after it.
char separator_for(const std::string& part) {
    // E.g. "a\\b/c" has its last backslash at 1 and its last slash at 3, so it gives '/'; "C:\\x"
    // gives '\\'.
    size_t backslash = part.rfind('\\');
    size_t slash = part.rfind('/');
    if (backslash == std::string::npos) return '/';
    return slash == std::string::npos || backslash > slash ? '\\' : '/';
}

}  // namespace

std::string join_paths(const std::vector<std::optional<std::string>>& parts) {
    std::vector<const std::string*> kept;
    for (const auto& part : parts) {
        if (part && !part->empty()) kept.push_back(&*part);
    }
    if (kept.empty()) return "";
    std::string joined;
    for (size_t k = 0; k < kept.size(); ++k) {
        const std::string& part = *kept[k];
        joined += part;
        // E.g. {"a/", "b", "c"} gives "a/b/c": "a/" already ends in a separator, so none is added
        // after it.
        if (k + 1 < kept.size() && !ends_in_separator(part)) joined += separator_for(part);
    }
    return normalize_path(joined);
}

std::string normalize_path(std::string_view path) {
    std::string slashed(path);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    // Without this, "/" would split into two empty segments, join back to "/", and the
    // trailing-slash trim would leave "".
    if (slashed == "/") return slashed;

    std::vector<std::string> segments;
    size_t start = 0;
    while (true) {
        size_t end = slashed.find('/', start);
        std::string segment =
            slashed.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment == "..") {
            // A ".." with nothing or another ".." before it stays, so "../../a" is unchanged and
            // "a/../.." gives "..".
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
            } else {
                segments.push_back(segment);
            }
        } else if (segment != ".") {
            segments.push_back(std::move(segment));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }

    std::string joined;
    for (size_t k = 0; k < segments.size(); ++k) {
        if (k > 0) joined += '/';
        joined += segments[k];
    }

    std::string result;
    for (size_t k = 0; k < joined.size(); ++k) {
        bool repeat = joined[k] == '/' && k > 0 && joined[k - 1] == '/';
        if (!repeat) {
            result += joined[k];
            continue;
        }
        // A run right after ":" (as in "http://") keeps all of its slashes.
        size_t run = k - 1;
        while (run > 0 && joined[run - 1] == '/') --run;
        if (run > 0 && joined[run - 1] == ':') result += '/';
    }
    // E.g. "a/b/" becomes "a/b".
    if (!result.empty() && result.back() == '/') result.pop_back();
    return result;
}

}  // namespace loom::text
