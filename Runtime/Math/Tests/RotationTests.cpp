/*
 * Checks conversions between Euler angles, quaternions and matrices, and the helpers for
 * interpolation, direction and normalisation. The Euler tests loop over the six axis orders, with
 * the axis table giving the first, middle and last axis of each. Euler to quaternion is first
 * compared with single-axis matrices applied one after the other; later tests then use that
 * conversion to build their inputs and to recompose extracted angles. The scalar and SSE
 * extractions must agree away from gimbal lock, but at the lock they put the remaining angle on
 * different axes. The random engines have fixed seeds.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/QuaternionToEuler4.h"

namespace
{
constexpr float kPi = 3.14159265f;
constexpr float kHalfPi = 1.57079633f;

// The quaternions q and -q describe the same rotation, and a conversion may return either, so both
// signs are accepted. Use a plain comparison where the sign itself matters.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    return CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon);
}

::testing::AssertionResult VectorNear(const Vector3f& expected, const Vector3f& actual, float epsilon)
{
    if (CompareApproximately(expected, actual, epsilon))
        return ::testing::AssertionSuccess();
    // Returning an assertion result instead of a bool lets a failed EXPECT_TRUE print both
    // vectors.
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                         << ") got (" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

// Builds the reference rotation from a matrix, so the Euler tests don't check quaternion code
// against itself. The axis is 0, 1 or 2 for x, y or z.
Matrix3x3f AxisRotation(int axis, float angle)
{
    const Vector3f axes[3] = {Vector3f::xAxis, Vector3f::yAxis, Vector3f::zAxis};
    Matrix3x3f m;
    m.SetAxisAngle(axes[axis], angle);
    return m;
}

// Axis sequence of each order, first applied first.
constexpr int kOrderAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// v rotated about the three axes one after the other in the order's sequence.
Vector3f RotateInSequence(const Vector3f& euler, int order, const Vector3f& v)
{
    Vector3f r = v;
    for (int step = 0; step < 3; ++step)
    {
        // Each turn is about a fixed axis, not one carried along by the earlier turns. Order 3,
        // for example, turns about y, then x, then z.
        const int axis = kOrderAxes[order][step];
        r = AxisRotation(axis, euler[axis]).MultiplyVector3(r);
    }
    return r;
}

// Draws angles that an extraction can return unchanged: the outer two stay inside +-pi and the
// middle one inside +-pi/2. A middle angle past pi/2 would have an equivalent triple inside the
// range, and the extraction could return that one. The limit of 1.4 also keeps clear of gimbal
// lock at about 1.571.
Vector3f RandomEuler(std::mt19937& rng, int order)
{
    std::uniform_real_distribution<float> outer(-3.0f, 3.0f);
    std::uniform_real_distribution<float> middle(-1.4f, 1.4f);
    Vector3f e(outer(rng), outer(rng), outer(rng));
    // Replaces the wide draw that was made for this slot.
    e[kOrderAxes[order][1]] = middle(rng);
    return e;
}
} // namespace

TEST(MathRotation, EulerToQuaternionAppliesAxesInOrderSequence)
{
    std::mt19937 rng(7);
    // The two axes fix the rotation, since the image of the third follows from them; the oblique
    // vector mixes all components.
    const Vector3f probes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.3f, -0.5f, 0.8f)};
    for (int order = 0; order < 6; ++order)
    {
        for (int i = 0; i < 20; ++i)
        {
            const Vector3f euler = RandomEuler(rng, order);
            const Quaternionf q = EulerToQuaternion(euler, order);
            for (const Vector3f& v : probes)
                EXPECT_TRUE(VectorNear(RotateInSequence(euler, order, v), RotateVectorByQuaternion(q, v), 2e-5f))
                    << "order " << order;
        }
    }
}

TEST(MathRotation, QuaternionToEulerRecomposesRegularRotationsInEveryOrder)
{
    std::mt19937 rng(11);
    for (int order = 0; order < 6; ++order)
    {
        for (int i = 0; i < 200; ++i)
        {
            const Vector3f euler = RandomEuler(rng, order);
            const Quaternionf q = EulerToQuaternion(euler, order);
            // The angles get a tolerance ten times wider than the recomposed rotation. Near the
            // middle limit the outer angles are poorly determined: at 1.4 an error grows by about
            // 1 / cos(1.4), nearly 6 times.
            const Vector3f back = QuaternionToEuler(q, order);
            // Angles inside the canonical ranges come back as they were.
            EXPECT_TRUE(VectorNear(euler, back, 2e-4f)) << "order " << order;
            EXPECT_TRUE(SameRotation(q, EulerToQuaternion(back, order), 2e-5f)) << "order " << order;
        }
    }
}

TEST(MathRotation, QuaternionToEulerOfIdentityIsZeroInEveryOrder)
{
    for (int order = 0; order < 6; ++order)
    {
        // The scalar result is compared with ==, while the SSE result may be off by 1e-7.
        EXPECT_EQ(Vector3f::zero, QuaternionToEuler(Quaternionf::identity(), order)) << order;
        EXPECT_TRUE(VectorNear(Vector3f::zero, QuaternionToEuler4(Quaternionf::identity(), order), 1e-7f)) << order;
    }
}

// With the middle angle at +-pi/2 the first and last axes line up, so only the sum or difference
// of their angles is defined. The scalar version sets the first angle to 0 and gives the rest to
// the last; the SSE version does the reverse. Both results must still recompose to the same
// rotation.
TEST(MathRotation, GimbalLockMovesTheFirstAxisIntoTheLastInEveryOrder)
{
    struct Case
    {
        float first, last, middleSign;
    };
    // Both signs of the middle angle are needed, because the sign decides whether the outer angles
    // add or subtract. In order XYZ, 0.3 and 0.2 leave -0.1 on the last axis at +pi/2, but 0.5 at
    // -pi/2.
    const Case cases[] = {{0.3f, 0.2f, 1.0f}, {0.3f, 0.2f, -1.0f}, {-1.1f, 0.7f, 1.0f}, {2.0f, -2.5f, -1.0f}};
    for (int order = 0; order < 6; ++order)
    {
        const int firstAxis = kOrderAxes[order][0], middleAxis = kOrderAxes[order][1];
        for (const Case& c : cases)
        {
            Vector3f euler;
            euler[firstAxis] = c.first;
            euler[middleAxis] = c.middleSign * kHalfPi;
            euler[kOrderAxes[order][2]] = c.last;
            const Quaternionf q = EulerToQuaternion(euler, order);

            const Vector3f scalar = QuaternionToEuler(q, order);
            EXPECT_EQ(0.0f, scalar[firstAxis]) << "order " << order;
            // The sine is flat near a quarter turn, so an angle recovered from it is coarse: an
            // error of 1e-7 in the sine moves the angle by about 4.5e-4.
            EXPECT_NEAR(euler[middleAxis], scalar[middleAxis], 2e-3f) << "order " << order;
            EXPECT_TRUE(SameRotation(q, EulerToQuaternion(scalar, order), 1e-3f)) << "order " << order;

            const Vector3f vector = QuaternionToEuler4(q, order);
            EXPECT_NEAR(0.0f, vector[kOrderAxes[order][2]], 1e-7f) << "order " << order;
            EXPECT_NEAR(euler[middleAxis], vector[middleAxis], 2e-3f) << "order " << order;
            EXPECT_TRUE(SameRotation(q, EulerToQuaternion(vector, order), 1e-3f)) << "order " << order;
        }
    }
}

TEST(MathRotation, GimbalLockOfOrderXYZMatchesKnownAngles)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, kHalfPi, 0.2f), kOrderXYZ);
    // At +pi/2 only last minus first counts here: 0.2 - 0.3 puts -0.1 on z, or equally +0.1 on x.
    EXPECT_TRUE(VectorNear(Vector3f(0.0f, kHalfPi, -0.1f), QuaternionToEuler(q, kOrderXYZ), 2e-3f));
    EXPECT_TRUE(VectorNear(Vector3f(0.1f, kHalfPi, 0.0f), QuaternionToEuler4(q, kOrderXYZ), 2e-3f));
}

TEST(MathRotation, QuaternionToEuler4AgreesWithScalarAwayFromGimbalLock)
{
    std::mt19937 rng(5);
    // Collects the largest difference over all orders and samples, so a single bound covers the
    // whole run.
    float worst = 0.0f;
    for (int order = 0; order < 6; ++order)
    {
        for (int i = 0; i < 500; ++i)
        {
            const Quaternionf q = EulerToQuaternion(RandomEuler(rng, order), order);
            const Vector3f scalar = QuaternionToEuler(q, order);
            const Vector3f vector = QuaternionToEuler4(q, order);
            for (int k = 0; k < 3; ++k)
            {
                // The same angle may come out as +pi and -pi.
                float d = std::fabs(scalar[k] - vector[k]);
                // For +pi against -pi the plain difference is about 6.283; taking off a full turn
                // leaves nearly 0.
                d = std::fmin(d, std::fabs(d - 2.0f * kPi));
                worst = std::fmax(worst, d);
            }
        }
    }
    EXPECT_LT(worst, 4e-6f);
}

TEST(MathRotation, QuaternionToEuler4OfAHalfTurnAboutTheMiddleAxisIsFinite)
{
    // (2s)^2 = 1 exactly: the arcsine meets 1/sqrt(0) and must come out as pi/2, not NaN.
    for (int order = 0; order < 6; ++order)
    {
        Vector3f euler = Vector3f::zero;
        euler[kOrderAxes[order][1]] = kHalfPi;
        // Turning only the middle axis leaves two components near 0.7071 in size and two near 0,
        // which the loop below relies on.
        Quaternionf q = EulerToQuaternion(euler, order);
        // Snap to the exact quarter-turn quaternion so that 2s is exactly +-1.
        for (int k = 0; k < 4; ++k)
            q[k] = std::fabs(q[k]) < 1e-6f ? 0.0f : (q[k] > 0.0f ? 0.70710677f : -0.70710677f);
        const Vector3f angles = QuaternionToEuler4(q, order);
        EXPECT_TRUE(IsFinite(angles)) << "order " << order;
        // Only the size of the angle is checked.
        EXPECT_NEAR(kHalfPi, std::fabs(angles[kOrderAxes[order][1]]), 1e-3f) << "order " << order;
    }
}

TEST(MathRotation, OrdersOutsideTheSixAreRefusedQuietly)
{
    // Covers the values just outside both ends of the range 0 to 5, and one far beyond it.
    for (int order : {-1, 6, 100})
    {
        EXPECT_EQ(Quaternionf::identity(), EulerToQuaternion(Vector3f(0.1f, 0.2f, 0.3f), order));
        EXPECT_EQ(Vector3f::zero, QuaternionToEuler(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f), order));
        // The aligned store needs a 16-byte boundary. Calling the SSE overload directly also
        // exposes the fourth lane, which a Vector3f result can't show.
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, QuaternionToEuler4(_mm_setr_ps(0.1f, 0.2f, 0.3f, 0.9f), order));
        for (float f : lanes)
            EXPECT_EQ(0.0f, f);
    }
}

TEST(MathRotation, MatrixAndQuaternionRoundTripIncludingNegativeTraces)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> component(-1.0f, 1.0f);
    for (int i = 0; i < 500; ++i)
    {
        const Quaternionf q = Normalize(Quaternionf(component(rng), component(rng), component(rng), component(rng)));
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        EXPECT_TRUE(SameRotation(q, MatrixToQuaternion(m), 2e-5f));
        Matrix4x4f m4;
        // The translation must not affect the result, and the unit scale leaves the upper 3x3 part
        // a pure rotation.
        m4.SetTRS(Vector3f(1, 2, 3), q, Vector3f::one);
        EXPECT_TRUE(SameRotation(q, MatrixToQuaternion(m4), 2e-5f));
    }
    // Half turns about each axis have traces of -1.
    for (const Quaternionf& q : {Quaternionf(1, 0, 0, 0), Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 1, 0)})
    {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        EXPECT_TRUE(SameRotation(q, MatrixToQuaternion(m), 1e-6f));
    }
}

TEST(MathRotation, SlerpTakesTheShortPathAndKeepsEndpoints)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0.2f, -0.4f, 1.0f), kOrderXYZ);
    const Quaternionf b = EulerToQuaternion(Vector3f(1.5f, 0.3f, -0.6f), kOrderXYZ);
    EXPECT_TRUE(SameRotation(a, Slerp(a, b, 0.0f), 1e-6f));
    EXPECT_TRUE(SameRotation(b, Slerp(a, b, 1.0f), 1e-5f));
    const Quaternionf half = Slerp(a, b, 0.5f);
    // Halfway, the angles to both ends must match, and the next check makes them add up to the
    // whole, so the path takes no detour.
    EXPECT_NEAR(Angle(a, half), Angle(half, b), 1e-4f);
    EXPECT_NEAR(Angle(a, b), 2.0f * Angle(a, half), 1e-4f);

    // Both ends are the same rotation, so nothing may move. The comparison is signed on purpose:
    // even at t = 1 the result is a, not -a.
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_TRUE(CompareApproximately(a, Slerp(a, -a, t), 1e-6f)) << t;

    // Close rotations take the linear path and stay unit length.
    const Quaternionf c = EulerToQuaternion(Vector3f(0.2f, -0.4f, 1.01f), kOrderXYZ);
    // The two rotations are 0.01 apart, so their quaternions are 0.005 apart. A plain blend at 0.3
    // would be short by about 0.3 * 0.7 * 0.005^2 / 2 = 2.6e-6, more than the tolerance, so the
    // blend has to be renormalised.
    EXPECT_NEAR(1.0f, Magnitude(Slerp(a, c, 0.3f)), 1e-6f);
}

TEST(MathRotation, AngleBetweenRotations)
{
    const Quaternionf a = EulerToQuaternion(Vector3f(0, 0, 0.5f), kOrderXYZ);
    const Quaternionf b = EulerToQuaternion(Vector3f(0, 0, 1.25f), kOrderXYZ);
    EXPECT_NEAR(0.75f, Angle(a, b), 1e-5f);
    // Negating a quaternion adds no angle. The bound is loose because a rounding error of 6e-8 in
    // a cosine near 1 already corresponds to a rotation angle of about 7e-4.
    EXPECT_NEAR(0.0f, Angle(a, -a), 1e-3f);
}

TEST(MathRotation, FromToRotationTurnsOneDirectionIntoAnother)
{
    struct Case
    {
        Vector3f from, to;
    };
    // The lengths differ on purpose, since only direction may count. Two of the pairs are
    // opposite, where the cross product vanishes and gives no axis, and one pair is already
    // aligned.
    const Case cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},     {Vector3f(0, 0, 2), Vector3f(0, -3, 0.1f)},
        {Vector3f(1, 1, 1), Vector3f(-1, 0.5f, 2)}, {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 1, 0), Vector3f(0, -5, 0)},    {Vector3f(0.3f, 0.4f, 0.5f), Vector3f(0.3f, 0.4f, 0.5f)},
    };
    for (const Case& c : cases)
    {
        const Quaternionf q = FromToRotation(c.from, c.to);
        EXPECT_NEAR(1.0f, Magnitude(q), 1e-5f);
        EXPECT_TRUE(VectorNear(Normalize(c.to), RotateVectorByQuaternion(q, Normalize(c.from)), 2e-5f));
    }
    // The half turn about x goes about an axis perpendicular to x.
    const Quaternionf halfTurn = FromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    // A half turn has w = cos(pi/2) = 0, and x = 0 keeps its axis perpendicular to the input.
    EXPECT_NEAR(0.0f, halfTurn.w, 1e-6f);
    EXPECT_NEAR(0.0f, halfTurn.x, 1e-6f);
    // A zero vector gives the identity.
    EXPECT_EQ(Quaternionf::identity(), FromToRotation(Vector3f::zero, Vector3f(1, 0, 0)));
    // A length of 1e-7 already counts as zero, even though the vector has a direction.
    EXPECT_EQ(Quaternionf::identity(), FromToRotation(Vector3f(1, 0, 0), Vector3f(0, 0, 1e-7f)));
}

TEST(MathRotation, LookRotationPointsZAlongForward)
{
    Quaternionf q;
    // The up vector is perpendicular to forward here, so it has to be kept exactly, as the last
    // check expects. ASSERT ends the test on failure, when q would hold no result.
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 1), Vector3f(0, 1, 0), q));
    EXPECT_TRUE(VectorNear(Normalize(Vector3f(1, 0, 1)), RotateVectorByQuaternion(q, Vector3f::zAxis), 1e-5f));
    EXPECT_TRUE(VectorNear(Vector3f::yAxis, RotateVectorByQuaternion(q, Vector3f::yAxis), 1e-5f));
}

// A forward vector that is zero, or parallel or opposite to up, leaves no sideways axis to build a
// frame from. The two functions fail differently: the quaternion version leaves its output
// untouched, while the matrix version writes the identity.
TEST(MathRotation, LookRotationFailsWithoutADirectionAndLeavesOutputAlone)
{
    const Quaternionf sentinel(0.1f, 0.2f, 0.3f, 0.4f);
    const Vector3f forwards[] = {Vector3f(0, 2, 0), Vector3f(0, 0, 0), Vector3f(0, -1, 0)};
    for (const Vector3f& forward : forwards)
    {
        Quaternionf q = sentinel;
        EXPECT_FALSE(LookRotationToQuaternion(forward, Vector3f(0, 1, 0), q));
        EXPECT_EQ(sentinel, q);
        // Starts as zero so that the identity found afterwards must have been written by the call.
        Matrix3x3f m = Matrix3x3f::zero;
        EXPECT_FALSE(LookRotationToMatrix(forward, Vector3f(0, 1, 0), m));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(Matrix3x3f::identity.m_Data[i], m.m_Data[i]);
    }
}

// The inverse length is returned along with the direction. When no component counts, the result is
// the y axis with an inverse length of 0, so a caller can tell this fallback from a real y
// direction.
TEST(MathRotation, NormalizeRobustCases)
{
    struct Case
    {
        Vector3f in;
        float epsilon;
        Vector3f expected;
        float expectedInvLength;
    };
    // The huge and tiny rows have squares of 1e60 and 1e-60, which overflow or vanish in a float,
    // so the input must be scaled before its length is taken.
    const Case cases[] = {
        {Vector3f(0, 0, 0), 0.0f, Vector3f(0, 1, 0), 0.0f},
        {Vector3f(1e30f, 1e30f, 0), 0.0f, Vector3f(0.70710677f, 0.70710677f, 0), 0.70710677f / 1e30f},
        {Vector3f(1e-30f, 0, -1e-30f), 0.0f, Vector3f(0.70710677f, 0, -0.70710677f), 0.70710677f / 1e-30f},
        {Vector3f(3, -4, 0), 0.0f, Vector3f(0.6f, -0.8f, 0), 0.2f},
        {Vector3f(0, 0, -2), 0.0f, Vector3f(0, 0, -1), 0.5f},
        // Components within epsilon count as zero.
        {Vector3f(1e-4f, 5, 1e-4f), 1e-3f, Vector3f(0, 1, 0), 0.2f},
        {Vector3f(1e-4f, -1e-4f, 1e-4f), 1e-3f, Vector3f(0, 1, 0), 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no row expects, so a call that doesn't write it fails.
        float invLength = -1.0f;
        const Vector3f r = NormalizeRobust(c.in, c.epsilon, invLength);
        EXPECT_TRUE(VectorNear(c.expected, r, 1e-6f));
        // The tolerance is relative because the expected values run from about 7e-31 to 7e29. For
        // an expected 0 it is 0, so the result must be exactly 0.
        EXPECT_NEAR(c.expectedInvLength, invLength, std::fabs(c.expectedInvLength) * 1e-5f);
    }
}

TEST(MathRotation, OrthoNormalVectorIsPerpendicularUnitLength)
{
    // The pure x and z inputs would break a method that always crossed with one of those axes,
    // since the product would be zero.
    const Vector3f inputs[] = {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0.2f, 0.3f, 0.9f), Vector3f(-5, 2, 0.1f)};
    for (const Vector3f& v : inputs)
    {
        const Vector3f n = OrthoNormalVector(v);
        EXPECT_NEAR(0.0f, Dot(n, v), 1e-5f);
        EXPECT_NEAR(1.0f, Magnitude(n), 1e-6f);
    }
}

TEST(MathRotation, SlerpVectorInterpolatesAngleAndLength)
{
    const Vector3f from(2, 0, 0), to(0, 4, 0);
    // The length is blended separately from the direction: halfway between 2 and 4 is 3, at 45
    // degrees. A straight blend would give (1, 2, 0), which is shorter and at the wrong angle.
    const Vector3f mid = SlerpVector(from, to, 0.5f);
    EXPECT_NEAR(3.0f, Magnitude(mid), 1e-5f);
    EXPECT_NEAR(kPi / 4.0f, std::atan2(mid.y, mid.x), 1e-5f);
    // Opposite directions turn about a perpendicular axis.
    const Vector3f opposite = SlerpVector(Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5f);
    // Halfway through a half turn the vector is perpendicular to x and still has length 1, where a
    // straight blend would pass through zero.
    EXPECT_NEAR(0.0f, opposite.x, 1e-5f);
    EXPECT_NEAR(1.0f, Magnitude(opposite), 1e-5f);
    // A zero vector interpolates linearly.
    EXPECT_TRUE(VectorNear(Vector3f(0.5f, 0, 0), SlerpVector(Vector3f::zero, Vector3f(1, 0, 0), 0.5f), 1e-6f));
}
