/*
 * Pins down the multiplication order and the rotation sign of the matrix, first with small
 * hand-checked cases and then by comparing the in-place steps with Multiply. Comparisons are exact
 * except after the quarter turn, where the float cosine is not quite 0.
 */
#include "framework/base/matrix3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Pyxa {
namespace {

TEST(Matrix3Test, DefaultIsIdentity) {
    const Matrix3 m;
    float x, y;
    m.TransformPoint(3, -4, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
}

TEST(Matrix3Test, MultiplyAppliesTheSecondAfterTheFirst) {
    const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // As the second factor this swaps the first two rows, so 4 5 6 comes out on top; in the
    // opposite order it would swap columns and start with 2 1 3.
    const float swapRows[9] = {0, 1, 0, 1, 0, 0, 0, 0, 1};
    Matrix3 first, second;
    first.CopyFrom(a);
    second.CopyFrom(swapRows);
    float out[9];
    Matrix3::Multiply(first, second, out);
    const float expected[9] = {4, 5, 6, 1, 2, 3, 7, 8, 9};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

TEST(Matrix3Test, RotationActsAfterTranslation) {
    Matrix3 m;
    m.Translate(5, 0);
    m.Rotate(static_cast<float>(M_PI / 2));
    float x, y;
    m.TransformPoint(0, 0, &x, &y);
    // Translate moves the origin to (5, 0), and Rotate then gives x = 5 cos = 0 and y = -5 sin =
    // -5. Rotating first would leave (5, 0).
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, -5, 1e-5);
}

TEST(Matrix3Test, ScaleThenTranslate) {
    Matrix3 m;
    m.Scale(2, 3);
    m.Translate(10, 20);
    float x, y;
    m.TransformPoint(1, 1, &x, &y);
    // (1, 1) scales to (2, 3) and then shifts to (12, 23); the other order would give (22, 63).
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 23);
}

TEST(Matrix3Test, TransformVectorIsTheFullProduct) {
    const float a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Matrix3 m;
    m.CopyFrom(a);
    const float v[3] = {1, 0, 2};
    float out[3];
    m.TransformVector(v, out);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 16);
    EXPECT_EQ(out[2], 25);
}

// Translate, Rotate and Scale leave exactly what premultiplying by the full
// matrix of each leaves.
TEST(Matrix3Test, StepsMatchTheFullProduct) {
    // The bottom row is not 0 0 1, so the m[2][c] terms in Translate matter in every column.
    const float start[9] = {1.25f, -0.5f, 3.75f, 0.3f, 2.2f, -7.1f, 0.01f, -0.02f, 1.5f};
    struct Step {
        int kind;  // 0 translate, 1 rotate, 2 scale
        float a, b;
    };
    const Step steps[] = {{0, 12.5f, -3.25f}, {1, 0.7f, 0}, {2, 1.6f, -0.4f}, {1, -2.9f, 0}, {0, -0.125f, 640.3f}};
    Matrix3 stepped;
    stepped.CopyFrom(start);
    Matrix3 full = stepped;
    for (const Step& step : steps) {
        Matrix3 op;
        if (step.kind == 0) {
            stepped.Translate(step.a, step.b);
            op.m[0][2] = step.a, op.m[1][2] = step.b;
        } else if (step.kind == 1) {
            stepped.Rotate(step.a);
            op.m[0][0] = std::cos(step.a), op.m[0][1] = std::sin(step.a);
            op.m[1][0] = -std::sin(step.a), op.m[1][1] = std::cos(step.a);
        } else {
            stepped.Scale(step.a, step.b);
            op.m[0][0] = step.a, op.m[1][1] = step.b;
        }
        // Multiply reads its inputs while it writes, so the product goes to a separate array
        // before replacing full.
        float out[9];
        Matrix3::Multiply(full, op, out);
        full.CopyFrom(out);
        for (int i = 0; i < 9; ++i) ASSERT_EQ(stepped.m[i / 3][i % 3], full.m[i / 3][i % 3]) << step.kind << " " << i;
    }
}

}  // namespace
}  // namespace Pyxa
