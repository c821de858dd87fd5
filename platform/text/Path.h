#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace loom::text {

// Parts joined in order, dropping null and empty ones, with a separator after
// every part but the last unless it already ends in one (a backslash when the
// part's last backslash comes after its last "/"); the result is normalised.
// No part left gives "".
std::string join_paths(const std::vector<std::optional<std::string>>& parts);

// Backslashes become "/"; "." segments go, and ".." takes away the segment
// before it when there is one that is not itself ".."; runs of "/" shrink to
// one except right after ":"; a trailing "/" goes. "/" alone stays "/".
std::string normalize_path(std::string_view path);

}  // namespace loom::text
