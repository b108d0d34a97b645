// Rotations of scripts: the product, point rotation and interpolation to the bit, equality by
// the dot product against exact equality, Euler conversions and their wrapping, and the look
// rotation's fallbacks.
#include <gtest/gtest.h>
#include <cmath>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Runtime/Testing/LogCapture.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/Quaternion.h"
#include "ScriptApi/Tests/MathTestHelpers.h"

using TevraEngine::Quaternion;
using TevraEngine::Vector3;

namespace
{
// Builds a rotation from the bit patterns of its floats, in the order x, y, z, w, so that no
// decimal rounding enters the inputs.
Quaternion Q(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    return Quaternion{FromBits(x), FromBits(y), FromBits(z), FromBits(w)};
}

// Stricter than comparing floats: +0 and -0 count as different, and a result one rounding step
// away fails.
void ExpectBits(const Quaternion& q, uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    EXPECT_EQ(Bits(q.x), x);
    EXPECT_EQ(Bits(q.y), y);
    EXPECT_EQ(Bits(q.z), z);
    EXPECT_EQ(Bits(q.w), w);
}

void ExpectBits(const Vector3& v, uint32_t x, uint32_t y, uint32_t z)
{
    EXPECT_EQ(Bits(v.x), x);
    EXPECT_EQ(Bits(v.y), y);
    EXPECT_EQ(Bits(v.z), z);
}

// Two rotations whose product differs in every component between the stated grouping and a
// regrouped sum of the same terms.
const Quaternion kA = Q(0xBF69949C, 0x3F2BAB12, 0x3F48ACAB, 0x3E82635A);
// Neither constant has unit length: the squared lengths are about 1.96 for kA and 1.13 for kB.
// Tests that use them thus also cover rotations that are not normalised.
const Quaternion kB = Q(0x3EEF76EE, 0x3F1FDB28, 0xBF38ACAC, 0x3D429EA3);
} // namespace

TEST(ScriptQuaternion, ProductFollowsTheStatedGroupingToTheBit)
{
    ExpectBits(Quaternion::op_Multiply(kA, kB), 0xBF65C12A, 0xBDCE3AD8, 0xBF83D21C, 0x3F15E960);
    // i * j = k: lhs applies after rhs.
    ExpectBits(Quaternion::op_Multiply(Quaternion{1, 0, 0, 0}, Quaternion{0, 1, 0, 0}), 0, 0, Bits(1.0f), 0);
}

TEST(ScriptQuaternion, IdentityTimesAnyRotationIsThatRotationBitForBit)
{
    // The third rotation in the list is far from unit length, so the test would fail if the
    // product normalised its result.
    const Quaternion identity = Quaternion::get_identity();
    // (A negative zero component comes back positive: -0 + -0 + 0 - 0 is +0.)
    for (const Quaternion& q : {kA, kB, Quaternion{0.0f, 1e-30f, -7.25f, -3.5f}})
    {
        const Quaternion product = Quaternion::op_Multiply(identity, q);
        EXPECT_TRUE(product.Equals(q));
        ExpectBits(product, Bits(q.x), Bits(q.y), Bits(q.z), Bits(q.w));
    }
}

TEST(ScriptQuaternion, RotatesAPointToTheBit)
{
    const Vector3 point{1.5f, -2.25f, 0.75f};
    ExpectBits(Quaternion::op_MultiplyPoint(kA, point), 0x3F923DC7, 0x40852DA0, 0xC0A4D624);
    // A quarter turn about y takes forward to right.
    const Vector3 right = Quaternion::op_MultiplyPoint(Quaternion::Euler(0.0f, 90.0f, 0.0f), Vector3{0, 0, 1});
    // A tolerance is needed here because the quarter turn comes from sines and cosines in float,
    // unlike the exact inputs above.
    EXPECT_NEAR(right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(right.y, 0.0f, 1e-6f);
    EXPECT_NEAR(right.z, 0.0f, 1e-6f);
}

TEST(ScriptQuaternion, EqualityIsByTheDotProductAndEqualsIsExact)
{
    const Quaternion q{0.0f, 0.0f, 0.0f, 1.0f};
    // The nearest float is about 0.99999988, so the dot product with q is above the 0.999999
    // threshold while w still differs from 1.
    const Quaternion nearly{0.0f, 0.0f, 0.0f, 0.9999999f};
    EXPECT_TRUE(Quaternion::op_Equality(q, nearly));
    EXPECT_FALSE(q.Equals(nearly));

    // The negation is the same rotation but unequal by the dot product; its angle is 0.
    const Quaternion negated{-kA.x, -kA.y, -kA.z, -kA.w};
    // The dot product of kA with its negation is about -1.96, far below the threshold. Angle must
    // ignore that sign to give 0.
    EXPECT_FALSE(Quaternion::op_Equality(kA, negated));
    EXPECT_TRUE(Quaternion::op_Inequality(kA, negated));
    EXPECT_EQ(Quaternion::Angle(kA, negated), 0.0f);

    const Quaternion nan{NAN, 0.0f, 0.0f, 1.0f};
    // Equals treats NaN components as equal to each other, but the dot product is NaN and no
    // comparison with the threshold holds.
    EXPECT_TRUE(nan.Equals(nan));
    EXPECT_FALSE(Quaternion::op_Equality(nan, nan));
    // The threshold itself does not count as equal; the dot must be greater than 0.999999.
    EXPECT_FALSE(Quaternion::IsNearlyEqualDot(0.999999f));
    EXPECT_TRUE(Quaternion::IsNearlyEqualDot(0.9999991f));
}

TEST(ScriptQuaternion, AngleBetweenRotationsInDegrees)
{
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 0, 0), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(10, 0, 0), Quaternion::Euler(-20, 0, 0)), 30.0f, 1e-3f);
    // kA's dot product with itself is about 1.96, outside the range of an arc cosine, and must
    // still read as exactly 0 degrees.
    EXPECT_EQ(Quaternion::Angle(kA, kA), 0.0f);
    // A NaN dot counts as 1: angle 0.
    EXPECT_EQ(Quaternion::Angle(Quaternion{NAN, 0, 0, 1}, kA), 0.0f);
}

TEST(ScriptQuaternion, RotationsCloserThanTheDotThresholdAreEqualAndZeroDegreesApart)
{
    // The dot product of the identity and a turn of a degrees is cos(a / 2): above 0.999999 below
    // about 0.162 degrees.
    const struct
    {
        // The two cases around the limit: 0.15 degrees has the dot cos(0.075), about 0.99999914,
        // which passes; 0.17 has cos(0.085), about 0.9999989, which does not.
        float degrees;
        bool same;
    } cases[] = {{0.0f, true}, {0.05f, true}, {0.15f, true}, {0.17f, false}, {0.5f, false}, {-0.05f, true}};
    const Quaternion identity = Quaternion::get_identity();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        const Quaternion turned = Quaternion::Euler(0.0f, c.degrees, 0.0f);
        EXPECT_EQ(Quaternion::op_Inequality(identity, turned), !c.same);
        EXPECT_EQ(Quaternion::op_Equality(identity, turned), c.same);
        // Turns counted as equal must give exactly 0, not a small angle. For the others the
        // tolerance is wide because the arc cosine is steep near 1: one float step of the dot
        // moves a 0.17 degree angle by about 0.005 degrees.
        if (c.same)
            EXPECT_EQ(Quaternion::Angle(identity, turned), 0.0f);
        else
            EXPECT_NEAR(Quaternion::Angle(identity, turned), std::fabs(c.degrees), 0.02f);
    }
}

TEST(ScriptQuaternion, WrapsEulerDegreesAtTheStatedBounds)
{
    // One component per case: -0.01 is below the lower bound and gains 360, -0.001 lies within the
    // bounds and stays negative, and 359.995 is above the upper bound and loses 360.
    const Vector3 wrapped = Quaternion::WrapEulerDegrees(Vector3{-0.01f, -0.001f, 359.995f});
    EXPECT_FLOAT_EQ(wrapped.x, 359.99f);
    EXPECT_EQ(wrapped.y, -0.001f);
    EXPECT_NEAR(wrapped.z, -0.005f, 1e-5f);
    // The bit comparison also requires that 360 wraps to a positive zero.
    ExpectBits(Quaternion::WrapEulerDegrees(Vector3{-90.0f, 360.0f, 0.0f}), Bits(270.0f), Bits(0.0f), Bits(0.0f));
    // Values exactly on either bound stay as they are, so both bounds belong to the range. The NaN
    // passes through without disturbing its neighbours.
    const Vector3 nan = Quaternion::WrapEulerDegrees(Vector3{NAN, -0.005729578f, 359.99426f});
    EXPECT_TRUE(std::isnan(nan.x));
    EXPECT_EQ(nan.y, -0.005729578f);
    EXPECT_EQ(nan.z, 359.99426f);
}

TEST(ScriptQuaternion, EulerAnglesRoundTrip)
{
    const float cases[][3] = {{30, 45, 60}, {0, 0, 0}, {10, 200, 350}, {80, 5, 270}, {359, 1, 180}};
    for (const auto& angles : cases)
    {
        const Quaternion q = Quaternion::Euler(angles[0], angles[1], angles[2]);
        const Vector3 back = q.get_eulerAngles();
        const Quaternion again = Quaternion::EulerVector(back);
        // Compares rotations rather than angles, since different angle triples can describe one
        // rotation. The absolute value is needed because q and its negation are the same rotation
        // with opposite dot products.
        EXPECT_GT(std::fabs(Quaternion::Dot(q, again)), 0.99999f) << angles[0] << " " << angles[1] << " " << angles[2];
        for (float component : {back.x, back.y, back.z})
        {
            // The wrapped range is not quite 0 to 360: a component may be slightly negative, down
            // to the lower bound of the wrapping test.
            EXPECT_GE(component, -0.005729578f);
            EXPECT_LE(component, 359.99426f);
        }
    }
    // For this rotation the angles themselves must come back, which the loop above does not check.
    const Quaternion q = Quaternion::Euler(30, 45, 60);
    const Vector3 back = q.get_eulerAngles();
    EXPECT_NEAR(back.x, 30.0f, 1e-3f);
    EXPECT_NEAR(back.y, 45.0f, 1e-3f);
    EXPECT_NEAR(back.z, 60.0f, 1e-3f);
}

TEST(ScriptQuaternion, EulerOfANearZeroRotationReadsAsTheIdentity)
{
    // Normalised, this would be a quarter turn about x, because x equals w. The zero angles
    // expected below show that its length is judged too small before any division.
    const Quaternion tiny{1e-6f, 0.0f, 0.0f, 1e-6f};
    const Vector3 identity = Quaternion::Internal_ToEulerRad(tiny);
    EXPECT_EQ(identity.x, 0.0f);
    EXPECT_EQ(identity.y, 0.0f);
    EXPECT_EQ(identity.z, 0.0f);
    // A longer rotation is normalised first: scaling it changes nothing.
    const Quaternion q = Quaternion::Euler(20, 30, 40);
    const Vector3 unit = Quaternion::Internal_ToEulerRad(q);
    // Multiplying by 4 is exact in float, so the scaled rotation differs from q in length alone.
    const Vector3 scaled = Quaternion::Internal_ToEulerRad(Quaternion{q.x * 4, q.y * 4, q.z * 4, q.w * 4});
    EXPECT_NEAR(unit.x, scaled.x, 1e-6f);
    EXPECT_NEAR(unit.y, scaled.y, 1e-6f);
    EXPECT_NEAR(unit.z, scaled.z, 1e-6f);
}

TEST(ScriptQuaternion, InverseIsTheConjugateWithoutNormalising)
{
    // The squared length is 30, so a true inverse would divide by it; only the signs of x, y and z
    // change here.
    ExpectBits(Quaternion::Inverse(Quaternion{1, 2, 3, 4}), Bits(-1.0f), Bits(-2.0f), Bits(-3.0f), Bits(4.0f));
    // Negating a zero gives negative zero, whose bit pattern is 0x80000000; a plain float
    // comparison would not see the difference.
    ExpectBits(Quaternion::Inverse(Quaternion{0, 0, 0, 1}), 0x80000000, 0x80000000, 0x80000000, Bits(1.0f));
}

TEST(ScriptQuaternion, LerpClampsTakesTheShortWayAndNormalisesByDivision)
{
    // Traced for x: 0.7 * -0.9124 - 0.3 * 0.4677 is about -0.7790, with kB negated for the short
    // way. Divided by the blended length, about 1.1396, it gives -0.6836, the first pattern.
    ExpectBits(Quaternion::Lerp(kA, kB, 0.3f), 0xBF2EFE0C, 0x3E7D7464, 0x3F2BE03E, 0x3E135EB9);
    // A factor above 1 must give exactly the result for 1, and below, a negative one exactly the
    // result for 0.
    const Quaternion beyond = Quaternion::Lerp(kA, kB, 2.0f);
    const Quaternion atOne = Quaternion::Lerp(kA, kB, 1.0f);
    EXPECT_TRUE(beyond.Equals(atOne));
    const Quaternion before = Quaternion::Lerp(kA, kB, -1.0f);
    const Quaternion atZero = Quaternion::Lerp(kA, kB, 0.0f);
    EXPECT_TRUE(before.Equals(atZero));
    // kA and kB have a negative dot: the far end is -kB.
    ASSERT_LT(Quaternion::Dot(kA, kB), 0.0f);
    // The result has unit length and kB is slightly longer, so this dot may exceed 1; a lower
    // limit is enough to show the direction.
    EXPECT_GT(Quaternion::Dot(atOne, Quaternion{-kB.x, -kB.y, -kB.z, -kB.w}), 0.99999f);
}

TEST(ScriptQuaternion, LookRotationAndItsFallbacks)
{
    const Quaternion forward = Quaternion::LookRotationForward(Vector3{1, 0, 0});
    // Reads the rotation by what it does to the forward axis (0, 0, 1), which must land on the
    // requested direction.
    const Vector3 turned = Quaternion::op_MultiplyPoint(forward, Vector3{0, 0, 1});
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 0.0f, 1e-6f);

    // Forward along the up hint: no basis fits, so the forward axis is turned onto it.
    const Quaternion up = Quaternion::LookRotation(Vector3{0, 3, 0}, Vector3{0, 1, 0});
    const Vector3 pointed = Quaternion::op_MultiplyPoint(up, Vector3{0, 0, 1});
    EXPECT_NEAR(pointed.x, 0.0f, 1e-6f);
    EXPECT_NEAR(pointed.y, 1.0f, 1e-6f);
    EXPECT_NEAR(pointed.z, 0.0f, 1e-6f);

    // Has to exist before the call below, so that the message is logged while it is capturing.
    LogCapture capture;
    const Quaternion none = Quaternion::LookRotationForward(Vector3{0, 0, 0});
    // A zero direction yields the exact identity along with the logged message.
    ExpectBits(none, 0, 0, 0, Bits(1.0f));
    EXPECT_TRUE(capture.Contains("Look rotation viewing vector is zero"));
}

TEST(ScriptQuaternion, FromToRotationTurnsOneDirectionOntoTheOther)
{
    // The target has length 2, yet the turned vector is expected at length 1: only the directions
    // of the arguments count.
    const Quaternion q = Quaternion::FromToRotation(Vector3{1, 0, 0}, Vector3{0, 0, 2});
    const Vector3 turned = Quaternion::op_MultiplyPoint(q, Vector3{1, 0, 0});
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 1.0f, 1e-6f);
}

TEST(ScriptQuaternion, HashIgnoresTheSignOfZeroAndTextShowsTheComponentsInOrder)
{
    // The two differ only in the signs of their zeros, which compare equal as floats, so their
    // hashes must agree too.
    const Quaternion a{0.0f, -0.0f, 0.0f, 1.0f};
    const Quaternion b{-0.0f, 0.0f, -0.0f, 1.0f};
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // Right shifts sign-extend: 0x3F800000 ^ (0x40000000 << 2) ^ (0xC0400000 >> 2) ^ (0xC0800000 >> 1).
    const Quaternion signs{1.0f, 2.0f, -3.0f, -4.0f};
    // 2.0f shifted left by 2 loses its only set bit and gives 0. The others combine as 0x3F800000
    // ^ 0xF0100000 ^ 0xE0400000 = 0x2FD00000; shifts that fill with zeros would give 0x6FD00000.
    EXPECT_EQ(signs.GetHashCode(), 0x2FD00000);
    const Quaternion c{1.0f, 2.0f, 3.0f, 4.0f};
    const std::string text = osk::ToUtf8(c.ToString());
    // Checks only the order in which the digits first appear, so the test does not depend on
    // brackets, separators or the number of decimals.
    EXPECT_LT(text.find('1'), text.find('2'));
    EXPECT_LT(text.find('2'), text.find('3'));
    EXPECT_LT(text.find('3'), text.find('4'));
}
