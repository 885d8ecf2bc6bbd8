/*
 * Builds and combines 4x4 matrices in the row-vector layout: a point is a row multiplied from the
 * left, translation sits in row 3, and Multiply(a, b) applies a first, then b.
 */
#include "d3d/matrix.h"

#include <cmath>

namespace d3d {

Matrix Identity() {
    Matrix r;
    for (int i = 0; i < 4; ++i) r.at(i, i) = 1.0f;
    return r;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.at(i, k) * b.at(k, j);
            r.at(i, j) = sum;
        }
    return r;
}

Matrix Scaling(float sx, float sy, float sz) {
    Matrix r = Identity();
    r.at(0, 0) = sx;
    r.at(1, 1) = sy;
    r.at(2, 2) = sz;
    return r;
}

Matrix Translation(float x, float y, float z) {
    Matrix r = Identity();
    r.at(3, 0) = x;
    r.at(3, 1) = y;
    r.at(3, 2) = z;
    return r;
}

// A positive angle turns counterclockwise: (1, 0) becomes (cos, sin).
Matrix RotationZ(float radians) {
    Matrix r = Identity();
    const float c = std::cos(radians), s = std::sin(radians);
    r.at(0, 0) = c;
    r.at(0, 1) = s;
    r.at(1, 0) = -s;
    r.at(1, 1) = c;
    return r;
}

// Maps l..r and b..t to -1..1 and zn..zf to 0..1; for l = 0 and r = 400, x = 400 gives 2/400 * 400
// - 1 = 1.
Matrix OrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    Matrix m = Identity();
    m.at(0, 0) = 2.0f / (r - l);
    m.at(1, 1) = 2.0f / (t - b);
    m.at(2, 2) = 1.0f / (zf - zn);
    m.at(3, 0) = (l + r) / (l - r);
    m.at(3, 1) = (t + b) / (b - t);
    m.at(3, 2) = zn / (zn - zf);
    return m;
}

Vec2 TransformPoint(const Matrix& m, float x, float y) {
    float ox = x * m.at(0, 0) + y * m.at(1, 0) + m.at(3, 0);
    float oy = x * m.at(0, 1) + y * m.at(1, 1) + m.at(3, 1);
    float ow = x * m.at(0, 3) + y * m.at(1, 3) + m.at(3, 3);
    // The input z is taken as 0. w is divided out only when it is neither 0 nor 1, so a w of 0
    // leaves the point undivided.
    if (ow != 0.0f && ow != 1.0f) {
        ox /= ow;
        oy /= ow;
    }
    return {ox, oy};
}

}  // namespace d3d
