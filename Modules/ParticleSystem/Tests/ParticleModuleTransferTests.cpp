/*
 * Checks the clamping transfer helpers, the curve clamps and the matrices that ModuleSpace builds
 * for a pair of space flags. The transfer tests run values through real writers and readers,
 * because clamping happens as a side effect of the transfer. The matrix test uses inputs whose
 * elements all differ, so one compared element shows which matrix and which position it came from.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
using namespace particle_test;

struct FloatField
{
    float value = 0.0f;
    static const char* GetTypeString() { return "Field"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferFloatNonNegative(value, transfer, "value");
    }
};

TEST(ParticleModuleTransfer, AClampedFieldIsWrittenAsItWasAndLeftClamped)
{
    FloatField field;
    field.value = -3.0f;
    // Writing changes the field: the bytes receive -3 first, then the member is clamped to 0.
    const Bytes bytes = Write(field);
    float stored = 0;
    // The value is the only field, so it occupies the first four bytes.
    std::memcpy(&stored, bytes.data(), 4);
    EXPECT_EQ(stored, -3.0f);
    EXPECT_EQ(field.value, 0.0f);
    FloatField read;
    // Starting from 5 shows that the final 0 comes from reading -3 and clamping it, not from the
    // initial value.
    read.value = 5.0f;
    ASSERT_TRUE(ReadBinary(bytes, read));
    EXPECT_EQ(read.value, 0.0f);
}

TEST(ParticleModuleTransfer, IntegerClamps)
{
    struct Case
    {
        int32_t in, oneToFour, positive, nonNegative;
    } cases[] = {{0, 1, 1, 0}, {-7, 1, 1, 0}, {9, 4, 9, 9}, {2, 2, 2, 2}, {4, 4, 4, 4}};
    for (const Case& c : cases)
    {
        // Each helper clamps its argument in place, so each needs its own copy of the input.
        int32_t a = c.in, b = c.in, d = c.in;
        BinaryWrite writer;
        TransferInt1To4(a, writer, "a");
        TransferIntPositive(b, writer, "b");
        TransferIntNonNegative(d, writer, "d");
        EXPECT_EQ(a, c.oneToFour) << c.in;
        EXPECT_EQ(b, c.positive) << c.in;
        EXPECT_EQ(d, c.nonNegative) << c.in;
    }
}

TEST(ParticleModuleTransfer, AngleClampRebuildsThePolynomialWithTheClampedScalar)
{
    MinMaxCurve curve;
    curve.Reset(kMinMaxStateCurve, 2000.0f);
    curve.ClampAngle();
    EXPECT_EQ(curve.scalar, 1745.3292f);
    EXPECT_EQ(curve.minScalar, 1745.3292f);
    ASSERT_TRUE(curve.IsOptimized());
    // Evaluation uses the optimized polynomial, so this would still follow the old scalar of 2000
    // if only the scalar fields had been clamped.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f, 0.0f), 1745.3292f);

    MinMaxCurve rate;
    rate.Reset(kMinMaxStateTwoScalars, -5.0f);
    rate.ClampRate();
    EXPECT_EQ(rate.scalar, 0.0f);
    EXPECT_EQ(rate.minScalar, 0.0f);
}

TEST(ParticleModuleTransfer, RotationScaleBySpaces)
{
    Matrix4x4f a, b;
    for (int i = 0; i < 16; ++i)
    {
        // Elements of a are positive and those of b negative, so the sign identifies the source.
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(-(i + 1));
    }
    const Vector3f scale(2, 3, 4);
    // Equal flags use neither matrix. The result is diagonal, holding the scale when both are true
    // and ones when both are false, and the fourth row stays 0.
    const ModuleMatrix3x3 world = ModuleSpace::GetRotationScale(true, true, a, b, scale);
    const ModuleMatrix3x3 local = ModuleSpace::GetRotationScale(false, false, a, b, scale);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
        {
            EXPECT_EQ(world.columns[c][r], r == c ? (&scale.x)[c] : 0.0f);
            EXPECT_EQ(local.columns[c][r], r == c ? 1.0f : 0.0f);
        }
    // The scale follows the second flag: it is absent here, while the opposite case below
    // multiplies column 2 by 4.
    const ModuleMatrix3x3 toWorld = ModuleSpace::GetRotationScale(true, false, a, b, scale);
    EXPECT_EQ(toWorld.columns[1][2], a.Get(2, 1));
    EXPECT_EQ(toWorld.columns[1][3], 0.0f);
    const ModuleMatrix3x3 toLocal = ModuleSpace::GetRotationScale(false, true, a, b, scale);
    EXPECT_EQ(toLocal.columns[2][0], b.Get(0, 2) * 4.0f);

    ModuleMatrix3x3 forward, inverse;
    // False reports that no conversion is needed, yet both outputs are still filled with identity
    // values.
    EXPECT_FALSE(ModuleSpace::GetRotationPair(forward, inverse, true, true, a, b));
    EXPECT_EQ(forward.columns[0][0], 1.0f);
    EXPECT_EQ(inverse.columns[0][1], 0.0f);
    EXPECT_TRUE(ModuleSpace::GetRotationPair(forward, inverse, false, true, a, b));
    EXPECT_EQ(forward.columns[0][0], b.Get(0, 0));
    EXPECT_EQ(inverse.columns[0][0], a.Get(0, 0));
    ModuleMatrix4x3 f4, i4;
    EXPECT_TRUE(ModuleSpace::GetTransformPair(f4, i4, true, false, a, b));
    EXPECT_EQ(f4.columns[3][1], a.Get(1, 3));
    EXPECT_EQ(i4.columns[3][3], 0.0f);
    // f4 still holds the elements of a from the call above, so a 0 here proves that the output is
    // overwritten.
    EXPECT_FALSE(ModuleSpace::GetTransformPair(f4, i4, false, false, a, b));
    EXPECT_EQ(f4.columns[3][0], 0.0f);
}
} // namespace
