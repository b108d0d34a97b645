/*
 * Checks the 3x3 and 4x4 matrix types and their kernels, mostly by closing a loop: a matrix is
 * built from known parts, then decomposed, inverted or multiplied back until the parts or the
 * identity return. Products are also compared with ReferenceProduct, a plain triple loop that
 * shares no code with the kernels. Vectors multiply on the right of column-major matrices, so a *
 * b applies b first. Random matrices come from generators with fixed seeds, which keeps failures
 * repeatable. Several tests use one object as both input and output, and some outputs start with a
 * known value to show whether a call wrote them.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
// The generator is passed by reference and moves on with each call, so successive matrices differ.
// All sixteen entries are random, which means the bottom row is generally not 0, 0, 0, 1 and
// affine shortcuts don't apply to the result.
Matrix4x4f RandomMatrix(std::mt19937& rng)
{
    std::uniform_real_distribution<float> d(-2.0f, 2.0f);
    Matrix4x4f m;
    for (float& f : m.m_Data)
        f = d(rng);
    return m;
}

// Reference product in double.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            double sum = 0.0;
            // Widening the first factor makes the multiplication double. Two 24-bit significands
            // multiply exactly in 53 bits, so only the sum and the final cast can round.
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a.Get(r, k)) * b.Get(k, c);
            out.Get(r, c) = static_cast<float>(sum);
        }
    return out;
}

// The comparison is exact: -0.0 counts as zero, while a NaN differs from 0 and makes the result
// false.
bool IsAllZero(const Matrix4x4f& m)
{
    for (float f : m.m_Data)
        if (f != 0.0f)
            return false;
    return true;
}

// One fixed rotation about all three axes. Calls give the same value, so tests can ask for it
// again instead of passing it along.
Quaternionf SomeRotation()
{
    return EulerToQuaternion(Vector3f(0.4f, -1.1f, 2.3f), kOrderZXY);
}
} // namespace

TEST(MathMatrix, ColumnMajorLayoutPutsTranslationInElements12To14)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(5, 6, 7));
    EXPECT_EQ(5.0f, m.m_Data[12]);
    EXPECT_EQ(6.0f, m.m_Data[13]);
    EXPECT_EQ(7.0f, m.m_Data[14]);
    EXPECT_EQ(1.0f, m.m_Data[15]);
    // Row 2, column 3 is element 2 + 3 * 4 = 14, the z translation.
    EXPECT_EQ(7.0f, m.Get(2, 3));
    // Points take the translation, (1, 2, 3) + (5, 6, 7); vectors, on the next line, don't.
    EXPECT_EQ(Vector3f(6, 8, 10), m.MultiplyPoint3(Vector3f(1, 2, 3)));
    EXPECT_EQ(Vector3f(1, 2, 3), m.MultiplyVector3(Vector3f(1, 2, 3)));

    Matrix4x4f trs;
    trs.SetTRS(Vector3f(1, 2, 3), SomeRotation(), Vector3f(2, 3, 4));
    EXPECT_EQ(Vector3f(1, 2, 3), Vector3f(trs[12], trs[13], trs[14]));
    // Elements 3, 7, 11 and 15 form the bottom row, 0, 0, 0, 1, compared exactly because rotation
    // and scale don't enter it.
    EXPECT_EQ(0.0f, trs[3]);
    EXPECT_EQ(0.0f, trs[7]);
    EXPECT_EQ(0.0f, trs[11]);
    EXPECT_EQ(1.0f, trs[15]);
}

TEST(MathMatrix, TRSDecomposesIntoItsParts)
{
    const Quaternionf q = SomeRotation();
    struct Case
    {
        Vector3f scale;
    };
    const Case cases[] = {{Vector3f(1, 1, 1)}, {Vector3f(2, 3, 4)}, {Vector3f(0.5f, 0.5f, 0.5f)}, {Vector3f(-2, 1, 1)}};
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(-4, 5, 0.5f), q, c.scale);
        // Tolerance 0 is possible because the position is read straight from the last column,
        // whatever the rotation and scale.
        EXPECT_TRUE(CompareApproximately(Vector3f(-4, 5, 0.5f), m.GetPosition(), 0.0f));
        const Vector3f lossy = m.GetLossyScale();
        EXPECT_TRUE(CompareApproximately(c.scale, lossy, 1e-5f));
        // The basis divided by the scale is the rotation.
        Matrix4x4f rotation = m;
        rotation.Scale(Vector3f(1.0f / lossy.x, 1.0f / lossy.y, 1.0f / lossy.z));
        // q and -q stand for the same rotation and the conversion may return either, so both signs
        // are accepted below.
        const Quaternionf back = MatrixToQuaternion(rotation);
        // A mirror reports its negative scale on x, so the rotation comes back in every case.
        EXPECT_TRUE(CompareApproximately(q, back, 1e-5f) || CompareApproximately(q, -back, 1e-5f));
    }
}

TEST(MathMatrix, SetTRInverseUndoesSetTR)
{
    Matrix4x4f tr, inv;
    tr.SetTR(Vector3f(3, -2, 8), SomeRotation());
    // The inverse takes the same translation and rotation as SetTR, not negated ones. SetTR
    // rotates first and then translates, so the inverse has to remove the translation before it
    // turns back.
    inv.SetTRInverse(Vector3f(3, -2, 8), SomeRotation());
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, tr * inv, 1e-5f));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, inv * tr, 1e-5f));
}

TEST(MathMatrix, ProductsMatchAReferenceAndMayAlias)
{
    std::mt19937 rng(1);
    for (int i = 0; i < 50; ++i)
    {
        const Matrix4x4f a = RandomMatrix(rng), b = RandomMatrix(rng);
        const Matrix4x4f expected = ReferenceProduct(a, b);
        EXPECT_TRUE(CompareApproximately(expected, a * b, 1e-5f));
        Matrix4x4f inPlace = a;
        inPlace *= b;
        EXPECT_TRUE(CompareApproximately(expected, inPlace, 1e-5f));
        Matrix4x4f right = b;
        // Here the output is the right operand, while *= above writes over the left one. Each
        // element of a product needs a whole row and column, so a kernel that stored results
        // before loading those inputs would fail one of the two.
        MultiplyMatrices4x4(&a, &right, &right);
        EXPECT_TRUE(CompareApproximately(expected, right, 1e-5f));
    }
}

TEST(MathMatrix, MatrixArrayProducts)
{
    std::mt19937 rng(2);
    Matrix4x4f a[3], b[3], out[3], outBase[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = RandomMatrix(rng);
        b[i] = RandomMatrix(rng);
    }
    const Matrix4x4f base = RandomMatrix(rng);
    MultiplyMatrixArray4x4(a, b, out, 3);
    MultiplyMatrixArrayWithBase4x4(&base, a, b, outBase, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CompareApproximately(ReferenceProduct(a[i], b[i]), out[i], 1e-5f));
        // The order is base * a[i] * b[i]. The tolerance is wider than for one product because
        // values grow: with entries up to 2, one product can reach 4 * 2 * 2 = 16 and the triple
        // product 4 * 16 * 2 = 128.
        EXPECT_TRUE(CompareApproximately(ReferenceProduct(ReferenceProduct(base, a[i]), b[i]), outBase[i], 1e-4f));
    }
    // With the identity base the two agree; count 1 touches one product only.
    Matrix4x4f single[2];
    // The second element is a guard behind the one result asked for; it must still be the identity
    // afterwards.
    single[1] = Matrix4x4f::identity;
    MultiplyMatrixArrayWithBase4x4(&Matrix4x4f::identity, a, b, single, 1);
    EXPECT_TRUE(CompareApproximately(out[0], single[0], 1e-6f));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, single[1], 0.0f));
}

TEST(MathMatrix, CopyAndTranspose)
{
    std::mt19937 rng(4);
    const Matrix4x4f m = RandomMatrix(rng);
    Matrix4x4f copy, transposed;
    CopyMatrix4x4(m.m_Data, copy.m_Data);
    EXPECT_TRUE(CompareApproximately(m, copy, 0.0f));
    TransposeMatrix4x4(m.m_Data, transposed.m_Data);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.Get(c, r), transposed.Get(r, c));
    // Transposing in place a second time must restore m exactly, since elements only change places
    // and nothing is rounded.
    transposed.Transpose();
    EXPECT_TRUE(CompareApproximately(m, transposed, 0.0f));
}

TEST(MathMatrix, InvertFullGivesTheInverseAndMayWorkInPlace)
{
    std::mt19937 rng(8);
    for (int i = 0; i < 100; ++i)
    {
        const Matrix4x4f m = RandomMatrix(rng);
        // Nearly singular matrices are skipped: their inverses have large entries that magnify
        // rounding, and the 1e-4 bound below wouldn't hold for them.
        if (std::fabs(m.GetDeterminant()) < 0.1f)
            continue;
        Matrix4x4f inv;
        ASSERT_TRUE(m.Invert_Full(inv));
        EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, ReferenceProduct(m, inv), 1e-4f));
        Matrix4x4f inPlace = m;
        ASSERT_TRUE(inPlace.Invert_Full(inPlace));
        // Working in place must give exactly the same values, which shows that no input element is
        // read after it was overwritten.
        EXPECT_TRUE(CompareApproximately(inv, inPlace, 0.0f));
    }
}

TEST(MathMatrix, InvertFullEdgeCases)
{
    // A zero column: no inverse, zero output.
    Matrix4x4f singular = Matrix4x4f::identity;
    // An off-diagonal entry keeps the matrix from being purely diagonal, so elimination has some
    // work before it meets the empty column.
    singular.Get(0, 1) = 3.0f;
    for (int r = 0; r < 4; ++r)
        singular.Get(r, 2) = 0.0f;
    // The output starts as the identity, so finding zeros afterwards proves that the failing call
    // wrote them.
    Matrix4x4f out = Matrix4x4f::identity;
    EXPECT_FALSE(singular.Invert_Full(out));
    EXPECT_TRUE(IsAllZero(out));

    // A first column starting with 0 needs a row swap.
    const Matrix4x4f swapped(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);
    // This matrix exchanges x and y and doubles z. Its element (0, 0) is 0 but its determinant is
    // -2, so an inverse exists and is found only if a lower row supplies the pivot.
    ASSERT_TRUE(swapped.Invert_Full(out));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, swapped * out, 1e-6f));

    // Non-finite entries are no inverse either.
    Matrix4x4f broken = Matrix4x4f::identity;
    broken.Get(1, 1) = std::nanf("");
    EXPECT_FALSE(broken.Invert_Full(out));
    EXPECT_TRUE(IsAllZero(out));
    broken.Get(1, 1) = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(broken.Invert_Full(out));
}

TEST(MathMatrix, InvertAffine)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), SomeRotation(), Vector3f(2, 0.5f, 3));
    Matrix4x4f inv;
    ASSERT_TRUE(InvertAffineMatrix(m, inv));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, m * inv, 1e-5f));
    EXPECT_EQ(0.0f, inv.Get(3, 0));
    EXPECT_EQ(1.0f, inv.Get(3, 3));
    Matrix4x4f full;
    ASSERT_TRUE(m.Invert_Full(full));
    EXPECT_TRUE(CompareApproximately(full, inv, 1e-5f));

    // Scaled by 1e-5 on every axis: determinant squared 1e-30, below the limit.
    Matrix4x4f tiny;
    tiny.SetScale(Vector3f(1e-5f, 1e-5f, 1e-5f));
    // The earlier inverse is replaced by the identity, so the zero check can't pass on old
    // contents.
    inv = Matrix4x4f::identity;
    EXPECT_FALSE(InvertAffineMatrix(tiny, inv));
    EXPECT_TRUE(IsAllZero(inv));

    Matrix4x4f nan = Matrix4x4f::identity;
    nan.Get(0, 0) = std::nanf("");
    // Comparisons with NaN are false, so the limit test on the determinant has to be phrased to
    // put NaN on the rejecting side.
    EXPECT_FALSE(InvertAffineMatrix(nan, inv));
}

TEST(MathMatrix, DeterminantAndMatrix3x3Inverse)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(9, 9, 9), SomeRotation(), Vector3f(2, 3, -4));
    // Translation and rotation leave the determinant alone, so it is the product of the scales: 2
    // * 3 * -4 = -24. The 3x3 part gives the same value.
    EXPECT_NEAR(-24.0f, m.GetDeterminant(), 1e-4f);

    Matrix3x3f m3(m);
    EXPECT_NEAR(-24.0f, m3.GetDeterminant(), 1e-4f);
    // Invert works in place, so a copy is inverted and m3 stays available for the product.
    Matrix3x3f inv = m3;
    ASSERT_TRUE(inv.Invert());
    const Matrix3x3f product = m3 * inv;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(r == c ? 1.0f : 0.0f, product(r, c), 1e-5f);
    Matrix3x3f invT = m3;
    // InvertTranspose starts from m3 again, not from the inverse; its result must match inv with
    // rows and columns exchanged.
    ASSERT_TRUE(invT.InvertTranspose());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(inv(c, r), invT(r, c));

    Matrix3x3f singular = Matrix3x3f::zero;
    EXPECT_FALSE(singular.Invert());
}

TEST(MathMatrix, ComputeTransformType)
{
    struct Case
    {
        Vector3f scale;
        TransformType expected;
    };
    // A scale of 0, 0, 0 counts as non-uniform although its axes are equal, unlike 2, 2, 2.
    // Callers can therefore divide by the scale of a uniform matrix without meeting this case.
    const Case cases[] = {
        {Vector3f(1, 1, 1), kNoScaleTransform},         {Vector3f(2, 2, 2), kUniformScaleTransform},
        {Vector3f(1, 2, 1), kNonUniformScaleTransform}, {Vector3f(1, 0, 1), kNonUniformScaleTransform},
        {Vector3f(0, 0, 0), kNonUniformScaleTransform},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m;
        m.SetTRS(Vector3f(1, 2, 3), SomeRotation(), c.scale);
        EXPECT_EQ(c.expected, ComputeTransformType(m, 1e-5f)) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(MathMatrix, LossyScaleOfAMirrorIsNegative)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(1, -1, 1));
    const Vector3f s = m.GetLossyScale();
    // The matrix mirrors y, yet the minus sign is reported on x: a negative determinant shows that
    // there is a mirror but not on which axis. Code that reads the scale back can't expect the
    // original signs.
    EXPECT_EQ(-1.0f, s.x);
    EXPECT_EQ(1.0f, s.y);
    EXPECT_EQ(1.0f, s.z);
    EXPECT_EQ(1.0f, m.GetAxisLength());
}

TEST(MathMatrix, ProjectionsAndDepthRange)
{
    Matrix4x4f p;
    p.SetPerspective(90.0f, 2.0f, 1.0f, 101.0f);
    // For 90 degrees the cotangent of half the angle is 1, giving 1 for y and 1 / 2 for x at
    // aspect 2. Depth uses -(101 + 1) / 100 = -1.02 and -2 * 101 * 1 / 100 = -2.02.
    EXPECT_NEAR(0.5f, p.Get(0, 0), 1e-6f);
    EXPECT_NEAR(1.0f, p.Get(1, 1), 1e-6f);
    EXPECT_NEAR(-1.02f, p.Get(2, 2), 1e-6f);
    EXPECT_NEAR(-2.02f, p.Get(2, 3), 1e-6f);
    EXPECT_EQ(-1.0f, p.Get(3, 2));
    EXPECT_EQ(0.0f, p.Get(3, 3));

    // A point on the near plane maps to depth -1, one on the far plane to +1.
    auto depth = [](const Matrix4x4f& m, float z)
    {
        // Only the z and w rows count for a point on the view axis. The view looks along -z, so
        // points in front of it have negative z.
        const float clipZ = m.Get(2, 2) * z + m.Get(2, 3);
        const float clipW = m.Get(3, 2) * z + m.Get(3, 3);
        return clipZ / clipW;
    };
    EXPECT_NEAR(-1.0f, depth(p, -1.0f), 1e-5f);
    EXPECT_NEAR(1.0f, depth(p, -101.0f), 1e-4f);
    p.AdjustDepthRange(2.0f, 50.0f);
    EXPECT_NEAR(-1.0f, depth(p, -2.0f), 1e-5f);
    EXPECT_NEAR(1.0f, depth(p, -50.0f), 1e-4f);

    Matrix4x4f o;
    o.SetOrtho(-2, 2, -1, 1, 0.5f, 10.5f);
    EXPECT_NEAR(0.5f, o.Get(0, 0), 1e-6f);
    // With near 0.5 and far 10.5 the depth scale is -2 / 10 = -0.2 and the offset -(10.5 + 0.5) /
    // 10 = -1.1. The range 1 to 5 below gives -2 / 4 = -0.5 and -6 / 4 = -1.5.
    EXPECT_NEAR(-0.2f, o.Get(2, 2), 1e-6f);
    EXPECT_NEAR(-1.1f, o.Get(2, 3), 1e-6f);
    o.AdjustDepthRange(1.0f, 5.0f);
    // Still orthographic.
    EXPECT_EQ(0.0f, o.Get(3, 2));
    EXPECT_EQ(1.0f, o.Get(3, 3));
    EXPECT_NEAR(-0.5f, o.Get(2, 2), 1e-6f);
    EXPECT_NEAR(-1.5f, o.Get(2, 3), 1e-6f);
}

TEST(MathMatrix, BasisConstructorsAndAffineProduct)
{
    Matrix4x4f basis, transposed;
    basis.SetBasis(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    transposed.SetBasisTransposed(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(basis.Get(r, c), transposed.Get(c, r));

    Matrix4x4f a, b, out;
    a.SetTRS(Vector3f(1, 2, 3), SomeRotation(), Vector3f(2, 2, 2));
    b.SetTRS(Vector3f(-1, 0, 4), Conjugate(SomeRotation()), Vector3f(1, 3, 1));
    // Both inputs are affine with a bottom row of 0, 0, 0, 1; on such matrices the 3x4 product has
    // to agree with the full one.
    MultiplyMatrices3x4(a, b, out);
    EXPECT_TRUE(CompareApproximately(a * b, out, 1e-5f));
    // The result goes over the left operand, so the earlier out serves as the expected value; a *
    // b can't be formed again once a has changed.
    MultiplyMatrices3x4(a, b, a);
    EXPECT_TRUE(CompareApproximately(out, a, 0.0f));
}

TEST(MathMatrix, TransformArraysWithStrides)
{
    // The extra float makes the input stride larger than the output stride, so using one stride
    // for both would pick up wrong components.
    struct Vertex
    {
        Vector3f position;
        float pad;
    };
    Vertex in[3] = {{Vector3f(1, 0, 0), 0}, {Vector3f(0, 1, 0), 0}, {Vector3f(0, 0, 1), 0}};
    // The fourth point is a guard: a count of 3 must leave it at (9, 9, 9).
    Vector3f points[4] = {Vector3f::zero, Vector3f::zero, Vector3f::zero, Vector3f(9, 9, 9)};
    Vector3f vectors[3];
    Matrix4x4f m;
    m.SetTRS(Vector3f(10, 20, 30), Quaternionf::identity(), Vector3f(2, 3, 4));
    TransformPoints3x4(m, in, sizeof(Vertex), points, sizeof(Vector3f), 3);
    TransformVectors3x3(m, in, sizeof(Vertex), vectors, sizeof(Vector3f), 3);
    // Scale comes before translation: 1 * 2 + 10 = 12 on x.
    EXPECT_EQ(Vector3f(12, 20, 30), points[0]);
    EXPECT_EQ(Vector3f(10, 23, 30), points[1]);
    EXPECT_EQ(Vector3f(10, 20, 34), points[2]);
    EXPECT_EQ(Vector3f(9, 9, 9), points[3]);
    EXPECT_EQ(Vector3f(0, 0, 4), vectors[2]);
}

TEST(MathMatrix, PseudoInverseInvertsRegularAndToleratesSingularMatrices)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f::zero, SomeRotation(), Vector3f(2, 0.5f, 3));
    // PseudoInverse3x3 takes and returns columns, so the same three axes are put back with
    // SetColumn for the comparison.
    const Vector3f in[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    Vector3f out[3];
    PseudoInverse3x3(in, out);
    Matrix3x3f a, p;
    for (int c = 0; c < 3; ++c)
    {
        a.SetColumn(c, in[c]);
        p.SetColumn(c, out[c]);
    }
    Matrix3x3f inverse = a;
    ASSERT_TRUE(inverse.Invert());
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(inverse.m_Data[i], p.m_Data[i], 1e-4f);

    // A rank-one matrix: A A+ A = A and A+ A A+ = A+.
    const Vector3f u(1, 2, 3), v(0.5f, -1, 2);
    // Every column is a multiple of u, so the matrix has rank one and an ordinary inverse doesn't
    // exist.
    Vector3f rankOne[3] = {u * v.x, u * v.y, u * v.z};
    PseudoInverse3x3(rankOne, out);
    for (int c = 0; c < 3; ++c)
    {
        a.SetColumn(c, rankOne[c]);
        p.SetColumn(c, out[c]);
    }
    const Matrix3x3f apa = a * p * a;
    const Matrix3x3f pap = p * a * p;
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_TRUE(std::isfinite(p.m_Data[i]));
        EXPECT_NEAR(a.m_Data[i], apa.m_Data[i], 1e-3f);
        EXPECT_NEAR(p.m_Data[i], pap.m_Data[i], 1e-3f);
    }

    // The zero matrix has the zero pseudo-inverse.
    const Vector3f zero[3] = {Vector3f::zero, Vector3f::zero, Vector3f::zero};
    PseudoInverse3x3(zero, out);
    for (const Vector3f& column : out)
        EXPECT_EQ(Vector3f::zero, column);
}

TEST(MathMatrix, AxisAngleRotatesAboutTheAxis)
{
    Matrix3x3f m;
    // A quarter turn about z takes x to y, which fixes the direction of positive angles.
    m.SetAxisAngle(Vector3f::zAxis, 1.5707964f);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), m.MultiplyVector3(Vector3f(1, 0, 0)), 1e-6f));
    const Vector3f axis = Normalize(Vector3f(1, 1, 1));
    m.SetAxisAngle(axis, 0.7f);
    EXPECT_TRUE(CompareApproximately(axis, m.MultiplyVector3(axis), 1e-6f));
    // A quaternion holds half the angle, 0.7 / 2 = 0.35. The axis has to be of unit length for
    // both forms to describe a pure rotation.
    Quaternionf q(axis.x * std::sin(0.35f), axis.y * std::sin(0.35f), axis.z * std::sin(0.35f), std::cos(0.35f));
    Matrix3x3f fromQ;
    QuaternionToMatrix(q, fromQ);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(fromQ.m_Data[i], m.m_Data[i], 1e-6f);
}

TEST(MathMatrix, IntersectAnyAABB4)
{
    AABB4 boxes;
    for (int i = 0; i < 4; ++i)
    {
        // Box i spans 10i - 1 to 10i + 1 on x and -1 to 1 on y and z, leaving gaps such as 1 to 9
        // between boxes.
        boxes.centerX[i] = 10.0f * i;
        boxes.centerY[i] = 0.0f;
        boxes.centerZ[i] = 0.0f;
        boxes.extentX[i] = boxes.extentY[i] = boxes.extentZ[i] = 1.0f;
    }
    const float nan = std::nanf("");
    struct Case
    {
        AABB box;
        int expected;
    };
    // Boxes overlap when the centre distance is at most the sum of the extents on each axis. For
    // the touching box 32 - 30 = 2 = 1 + 1, so contact counts; the gap box spans 1.1 to 8.9 and
    // reaches neither neighbour.
    const Case cases[] = {
        {AABB(Vector3f(20.5f, 0.5f, 0), Vector3f(0.1f, 0.1f, 0.1f)), 1}, // inside box 2
        {AABB(Vector3f(32, 0, 0), Vector3f(1, 1, 1)), 1},                // touching box 3
        {AABB(Vector3f(5, 0, 0), Vector3f(3.9f, 1, 1)), 0},              // in the gap
        {AABB(Vector3f(0, 2.0001f, 0), Vector3f(1, 1, 1)), 0},           // just apart on y
        {AABB(Vector3f(0, 0, nan), Vector3f(1, 1, 1)), 0},               // NaN never overlaps
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, IntersectAnyAABB4(boxes, &c.box, 1)) << c.box.m_Center.x;
    // The miss comes first and the hit second, so the answer is 1 only if the search goes on past
    // the first box; count 1 stops before the hit and count 0 tests nothing.
    const AABB list[2] = {cases[2].box, cases[1].box};
    EXPECT_EQ(1, IntersectAnyAABB4(boxes, list, 2));
    EXPECT_EQ(0, IntersectAnyAABB4(boxes, list, 1));
    EXPECT_EQ(0, IntersectAnyAABB4(boxes, list, 0));
}
