#pragma once

#include <array>
#include <span>

namespace pigment::geometry {

class Geometry;

// Writes the positions of the geometry's first vertices (as many as `at` holds, or it has)
// through their setters. Held meanwhile, with each position written: a position's listener may
// drop the geometry, which ends the walk (false), or give a vertex another position.
bool move_corners(Geometry& geometry, std::span<const std::array<double, 2>> at);

}  // namespace pigment::geometry
