// 4x4 float matrices in the row-vector convention: a point p becomes p * M, so a
// product A * B applies A first.
#pragma once

#include <array>

namespace d3d {

struct Matrix {
    std::array<float, 16> m{};  // row-major: m[row * 4 + column]
    float& at(int row, int col) { return m[row * 4 + col]; }
    float at(int row, int col) const { return m[row * 4 + col]; }
};

struct Vec2 {
    float x = 0, y = 0;
};

Matrix Identity();
Matrix Multiply(const Matrix& a, const Matrix& b);
Matrix Scaling(float sx, float sy, float sz);
Matrix Translation(float x, float y, float z);
Matrix RotationZ(float radians);
// Orthographic off-centre left-handed projection onto clip space.
Matrix OrthoOffCenterLH(float left, float right, float bottom, float top, float zn, float zf);

// (x, y, 0, 1) * M, divided by w.
Vec2 TransformPoint(const Matrix& m, float x, float y);

}  // namespace d3d
