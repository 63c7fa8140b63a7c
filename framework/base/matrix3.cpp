#include "framework/base/matrix3.h"

#include <cmath>

namespace Pyxa {

Matrix3::Matrix3() : m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}

void Matrix3::CopyFrom(const float values[9]) {
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = values[i];
}

void Matrix3::Multiply(const Matrix3& first, const Matrix3& second, float out[9]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int k = 0; k < 3; ++k) sum += second.m[r][k] * first.m[k][c];
            out[r * 3 + c] = sum;
        }
    }
}

// Translate, Rotate and Scale premultiply by a matrix that is mostly zeros
// and ones; they skip those terms, which leaves every result as the full
// product computes it (adding a zero product changes no finite sum).

void Matrix3::Translate(float tx, float ty) {
    for (int c = 0; c < 3; ++c) {
        m[0][c] = m[0][c] + tx * m[2][c];
        m[1][c] = m[1][c] + ty * m[2][c];
    }
}

void Matrix3::Rotate(float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    for (int k = 0; k < 3; ++k) {
        const float top = m[0][k], middle = m[1][k];
        m[0][k] = c * top + s * middle;
        m[1][k] = -s * top + c * middle;
    }
}

void Matrix3::Scale(float sx, float sy) {
    for (int c = 0; c < 3; ++c) {
        m[0][c] = sx * m[0][c];
        m[1][c] = sy * m[1][c];
    }
}

void Matrix3::TransformPoint(float x, float y, float* outX, float* outY) const {
    *outX = m[0][0] * x + m[0][1] * y + m[0][2];
    *outY = m[1][0] * x + m[1][1] * y + m[1][2];
}

void Matrix3::TransformVector(const float v[3], float out[3]) const {
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

}  // namespace Pyxa
