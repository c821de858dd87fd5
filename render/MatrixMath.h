#pragma once

#include "render/DoubleArray.h"

namespace pigment::detail {

// Sixteen plain entries stored column by column, as a matrix's `elements`:
// the arithmetic a matrix and a transform share, so that both give the same
// bits.
struct Entries16 {
    double v[16];

    double at(int r, int c) const { return v[c * 4 + r]; }

    // The first sixteen entries (missing ones read as 0).
    static Entries16 of(const DoubleArray& elements) {
        Entries16 out;
        elements.get16(out.v);
        return out;
    }
    void store(DoubleArray& elements) const { elements.set16(v); }

    static Entries16 translation(double x, double y, double z) {
        return {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
    }

    // The rotation of the quaternion (x, y, z, w), not normalised first.
    static Entries16 rotation(double x, double y, double z, double w) {
        double x2 = x + x, y2 = y + y, z2 = z + z;
        double xx = x * x2, xy = x * y2, xz = x * z2;
        double yy = y * y2, yz = y * z2, zz = z * z2;
        double wx = w * x2, wy = w * y2, wz = w * z2;
        return {{1 - (yy + zz), xy + wz, xz - wy, 0,  //
                 xy - wz, 1 - (xx + zz), yz + wx, 0,  //
                 xz + wy, yz - wx, 1 - (xx + yy), 0,  //
                 0, 0, 0, 1}};
    }

    // a times b; the inputs are read whole first, so either may be the result.
    static Entries16 product(const Entries16& a, const Entries16& b) {
        Entries16 out;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                out.v[c * 4 + r] = a.at(r, 0) * b.at(0, c) + a.at(r, 1) * b.at(1, c) +
                                   a.at(r, 2) * b.at(2, c) + a.at(r, 3) * b.at(3, c);
            }
        }
        return out;
    }

    // Scales the first three columns by x, y and z.
    void scale(double x, double y, double z) {
        for (int i = 0; i < 4; ++i) {
            v[i] *= x;
            v[i + 4] *= y;
            v[i + 8] *= z;
        }
    }
};

}  // namespace pigment::detail
