/*
 * Tests split on a single-character separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Split.h"

namespace {

using Pieces = std::vector<std::string>;

// n separators give n + 1 pieces, so empty text yields one empty piece, and only the given
// character splits, not tab.
TEST(Split, EverySeparatorEndsOnePiece) {
    struct Case {
        std::string text;
        Pieces pieces;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},
        {" a ", {"", "a", ""}},
        {"a\tb", {"a\tb"}},
    };
    for (const auto& c : cases) EXPECT_EQ(loom::text::split(c.text, ' '), c.pieces) << c.text;
}

}  // namespace
