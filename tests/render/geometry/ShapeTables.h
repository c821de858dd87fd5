#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "render/geometry/Geometry.h"
#include "render/geometry/TextureCoord.h"
#include "render/geometry/TextureCoordSet.h"

namespace cellarnix::test {

using Point = std::array<double, 2>;
using Points = std::vector<Point>;

// Local x and y of every vertex, in list order.
inline Points positions(const pigment::geometry::Geometry& g) {
    Points out;
    for (const auto& vertex : g.vertices) out.push_back({vertex->pos->x(), vertex->pos->y()});
    return out;
}

// u and v of the first texture coordinate of every vertex, in list order.
inline Points uvs(const pigment::geometry::Geometry& g) {
    Points out;
    for (const auto& vertex : g.vertices) out.push_back({vertex->uv->uv0->u, vertex->uv->uv0->v});
    return out;
}

inline std::string text_of(const Points& points) {
    std::ostringstream out;
    for (const Point& p : points) out << "(" << p[0] << "," << p[1] << ") ";
    return out.str();
}

// The same count and every coordinate within `tolerance`.
inline ::testing::AssertionResult same_points(const Points& actual, const Points& expected,
                                              double tolerance = 1e-9) {
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        for (size_t k = 0; k < 2; ++k)
            same = same && std::abs(actual[i][k] - expected[i][k]) <= tolerance;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\n  actual:   " << text_of(actual) << "\n  expected: " << text_of(expected);
}

}  // namespace cellarnix::test
