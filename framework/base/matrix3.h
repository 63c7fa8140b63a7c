#pragma once
// 3 x 3 single-precision matrix for 2D transforms.  Row major; a point (x, y)
// is the column (x, y, 1).  Translate, Rotate and Scale premultiply, so each
// step acts after the ones before it.

namespace Pyxa {

struct Matrix3 {
    float m[3][3];  // m[row][column]

    // Identity.
    Matrix3();

    // Copies nine values in row-major order.
    void CopyFrom(const float values[9]);

    // out = second x first: the second transform applies after the first.
    static void Multiply(const Matrix3& first, const Matrix3& second, float out[9]);

    // M becomes T x M with T = (1, 0, tx; 0, 1, ty; 0, 0, 1).
    void Translate(float tx, float ty);
    // M becomes R x M with R = (cos, sin, 0; -sin, cos, 0; 0, 0, 1); radians.
    void Rotate(float angle);
    // M becomes S x M with S = (sx, 0, 0; 0, sy, 0; 0, 0, 1).
    void Scale(float sx, float sy);

    // (m00 x + m01 y + m02, m10 x + m11 y + m12).
    void TransformPoint(float x, float y, float* outX, float* outY) const;
    // out = M x v.
    void TransformVector(const float v[3], float out[3]) const;
};

}  // namespace Pyxa
