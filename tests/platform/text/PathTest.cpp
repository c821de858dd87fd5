/*
 * Tests two functions. normalize_path turns backslashes into slashes and removes ".", empty
 * segments and each ".." that has a segment before it. join_paths joins parts with "/" and
 * normalizes the result.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text/Path.h"

namespace {

using loom::text::join_paths;
using loom::text::normalize_path;

TEST(Path, NormaliseDropsDotsAndDoubledSlashes) {
    struct Case {
        const char* path;
        const char* normal;
    };
    // A trailing slash is dropped except on the root itself, and leading ".." segments survive
    // because nothing precedes them.
    for (Case c : {
             Case{"assets/shaders/virelm.frag", "assets/shaders/virelm.frag"},
             Case{"a//b/./c/../d.png", "a/b/d.png"},
             Case{"assets\\shaders\\virelm.frag", "assets/shaders/virelm.frag"},
             Case{"./assets/./x.png", "assets/x.png"},
             Case{"fonts/../assets/x.png", "assets/x.png"},
             // Nothing before the ".." to take away: it stays.
             Case{"../x.png", "../x.png"},
             Case{"a/../../b", "../b"},
             Case{"../../x", "../../x"},
             Case{"/abs/dir/", "/abs/dir"},
             Case{"/", "/"},
             Case{"", ""},
             // A run of slashes after ":" is kept whole.
             Case{"http://host//x", "http://host/x"},
             Case{"C:\\data\\x.png", "C:/data/x.png"},
         }) {
        EXPECT_EQ(normalize_path(c.path), c.normal) << c.path;
    }
}

TEST(Path, JoinDropsEmptyPartsAndSeparatesInThePartsOwnStyle) {
    using Parts = std::vector<std::optional<std::string>>;
    // Parts that are nullopt or empty add nothing, so no separator is doubled.
    EXPECT_EQ(join_paths(Parts{}), "");
    EXPECT_EQ(join_paths(Parts{std::nullopt, ""}), "");
    EXPECT_EQ(join_paths(Parts{"", "a/./b.png"}), "a/b.png");
    EXPECT_EQ(join_paths(Parts{std::nullopt, "x"}), "x");
    EXPECT_EQ(join_paths(Parts{"root", "x.png"}), "root/x.png");
    EXPECT_EQ(join_paths(Parts{"root/", "x.png"}), "root/x.png");
    EXPECT_EQ(join_paths(Parts{"C:\\data", "x.png"}), "C:/data/x.png");
    // Joining happens before normalizing, so "root/../x.png" collapses to "x.png".
    EXPECT_EQ(join_paths(Parts{"root", "../x.png"}), "x.png");
    EXPECT_EQ(join_paths(Parts{"a", "b", "c"}), "a/b/c");
}

}  // namespace
