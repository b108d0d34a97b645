/*
 * Checks the arithmetic that takes local position, rotation and scale to world space and back, and
 * the change marks that writing a transform leaves behind. The first part writes local values
 * straight into the slots of a TestHierarchy and compares the walks up the parent chain with a
 * double-precision matrix product, with numbers worked out by hand, or with the walk in the other
 * direction. The second part works on real transforms: its fixture registers five change systems
 * and reads their bits from the slots. There the order matters: build the tree, call
 * PrepareHierarchy, and clear the marks before each call that is checked.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>
#include "Runtime/GameCode/Tests/ComponentTestClasses.h"
#include "Runtime/Transform/Tests/TransformDispatchTestHierarchy.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"

// The by-slot arithmetic, over hierarchies filled by hand: the tree is given as a parent list in
// pre-order (parent[i] < i), which is how the depth-first chain lays slots out.
namespace
{
// One slot's local values in the engine's vector types. The stored form, TransformTRS, keeps three
// groups of four floats instead; Set and Get convert between the two.
struct LocalTRS
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// Writes the raw storage only. It marks no change and does not update scaleKinds, so marks seen
// later come from the call being tested, and a test that reads the scale kind must go through a
// real setter.
void Set(TransformHierarchy& h, int32_t slot, const LocalTRS& local)
{
    TransformTRS& trs = h.localTransforms[slot];
    // Three groups of four floats, 16 bytes each, so the groups start at elements 0, 4 and 8.
    // Position and scale have three components and get a zero in the fourth place.
    const float values[12] = {local.position.x, local.position.y, local.position.z, 0.0f,
                              local.rotation.x, local.rotation.y, local.rotation.z, local.rotation.w,
                              local.scale.x,    local.scale.y,    local.scale.z,    0.0f};
    std::memcpy(trs.position, values, 16);
    std::memcpy(trs.rotation, values + 4, 16);
    std::memcpy(trs.scale, values + 8, 16);
}

LocalTRS Get(const TransformHierarchy& h, int32_t slot)
{
    const TransformTRS& trs = h.localTransforms[slot];
    return LocalTRS{Vector3f(trs.position[0], trs.position[1], trs.position[2]),
                    Quaternionf(trs.rotation[0], trs.rotation[1], trs.rotation[2], trs.rotation[3]),
                    Vector3f(trs.scale[0], trs.scale[1], trs.scale[2])};
}

// Distinct bits for the four mask copies the setters read.
void UseTestSystems(TestHierarchy& h)
{
    h->localOnlySystems = 1u << 0;
    h->positionSystems = 1u << 1;
    h->rotationSystems = 1u << 2;
    h->scaleSystems = 1u << 3;
    // Every slot is made interested in every bit, so nothing is filtered out and the marks show
    // exactly what the setters asked for.
    h.SetInterestAll(~uint64_t(0));
}

// --- Double-precision reference ---
struct DMatrix
{
    // Vectors are columns: the translation sits in column 3, and in a product the right-hand
    // matrix is applied first.
    double m[4][4]; // [row][column]

    static DMatrix Identity()
    {
        DMatrix r{};
        for (int i = 0; i < 4; ++i)
            r.m[i][i] = 1.0;
        return r;
    }
    // Starts from zeros, since the inner loop only adds to the result.
    DMatrix operator*(const DMatrix& b) const
    {
        DMatrix r{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    r.m[i][j] += m[i][k] * b.m[k][j];
        return r;
    }
};

DMatrix RotationMatrix(const Quaternionf& qf)
{
    // Dividing by the length in double precision keeps the small length error of a float
    // quaternion from scaling the reference. The quaternion must not be zero.
    const double n = std::sqrt(double(qf.x) * qf.x + double(qf.y) * qf.y + double(qf.z) * qf.z + double(qf.w) * qf.w);
    const double x = qf.x / n, y = qf.y / n, z = qf.z / n, w = qf.w / n;
    DMatrix r = DMatrix::Identity();
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

DMatrix LocalMatrix(const LocalTRS& t)
{
    DMatrix r = RotationMatrix(t.rotation);
    for (int row = 0; row < 3; ++row)
    {
        // Scaling the columns of the rotation puts the scale before the rotation, and the position
        // is added last. With scale (2, 1, 1), a quarter turn about z and position (5, 0, 0), the
        // point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
        r.m[row][0] *= t.scale.x;
        r.m[row][1] *= t.scale.y;
        r.m[row][2] *= t.scale.z;
    }
    r.m[0][3] = t.position.x;
    r.m[1][3] = t.position.y;
    r.m[2][3] = t.position.z;
    return r;
}

// Multiplies each ancestor in from the left until slot 0, which must be the root. For slot 2 of a
// chain it builds M0 · M1 · M2; for slot 0 the loop does not run and the local matrix is the
// answer. As full matrices are multiplied, any skew from rotated, uneven scales is kept.
DMatrix NaiveLocalToWorld(const TransformHierarchy& h, int32_t slot)
{
    DMatrix m = LocalMatrix(Get(h, slot));
    for (int32_t s = slot; s != 0;)
    {
        s = h.parentIndices[s];
        m = LocalMatrix(Get(h, s)) * m;
    }
    return m;
}

// |a − b| within a relative tolerance of the magnitude.
void ExpectNear(double expected, float actual, double relative, const char* what)
{
    // The tolerance grows with the expected value but does not drop below the plain number: with
    // 1e-4, an expected 20 allows 0.002, and an expected 0.01 still allows 0.0001. Values near
    // zero would otherwise need an exact match.
    EXPECT_NEAR(expected, double(actual), relative * std::max(1.0, std::fabs(expected))) << what;
}

void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Same rotation: q or −q.
void ExpectSameRotation(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    // A quaternion and its negation turn space the same way. A negative dot product means the two
    // lie on opposite sides, so the actual one is negated before the components are compared.
    const float sign = Dot(expected, actual) < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(expected.x, sign * actual.x, tolerance);
    EXPECT_NEAR(expected.y, sign * actual.y, tolerance);
    EXPECT_NEAR(expected.z, sign * actual.z, tolerance);
    EXPECT_NEAR(expected.w, sign * actual.w, tolerance);
}

// The angle is in radians and the axis may have any length but zero. An axis of (0, 0, 1) with
// angle 0.3 gives (0, 0, sin 0.15, cos 0.15), about (0, 0, 0.149, 0.989).
Quaternionf AxisAngle(Vector3f axis, float angle)
{
    axis = Normalize(axis);
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

LocalTRS RandomTRS(std::mt19937& random, float minScale, float maxScale, bool negativeScales)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> scale(minScale, maxScale);
    LocalTRS t;
    t.position = Vector3f(unit(random) * 3.0f, unit(random) * 3.0f, unit(random) * 3.0f);
    // The shift of 1.5 keeps the z part of the axis between 0.5 and 2.5, so the axis cannot come
    // out as zero, which AxisAngle could not normalise.
    t.rotation = AxisAngle(Vector3f(unit(random), unit(random), unit(random) + 1.5f), unit(random) * 3.0f);
    t.scale = Vector3f(scale(random), scale(random), scale(random));
    // About one draw in four falls below -0.5 and flips the sign. With negativeScales off, the
    // short-circuit skips the draw too, so the two modes give different sequences from the same
    // seed. The y scale keeps its sign.
    if (negativeScales && unit(random) < -0.5f)
        t.scale.x = -t.scale.x;
    if (negativeScales && unit(random) < -0.5f)
        t.scale.z = -t.scale.z;
    return t;
}

// Fills every slot up to the capacity, so no slot is left with unset values. The seed makes a run
// repeatable within one build, but C++ leaves open both the order in which arguments are evaluated
// and the exact output of the distributions, so no test should count on particular numbers.
void Randomize(TransformHierarchy& h, uint32_t seed, float minScale, float maxScale, bool negativeScales)
{
    std::mt19937 random(seed);
    for (uint32_t i = 0; i < h.capacity; ++i)
        Set(h, static_cast<int32_t>(i), RandomTRS(random, minScale, maxScale, negativeScales));
}
} // namespace

// Depth 32: world position, local-to-world matrix, rotation-and-scale and the world-to-local
// matrix against a double-precision product of the local TRS matrices.
TEST(TransformWorldSpace, Depth32QueriesMatchNaiveMatrixProduct)
{
    for (bool negativeScales : {false, true})
    {
        SCOPED_TRACE(negativeScales ? "with negative scales" : "positive scales");
        // A chain of 33 slots puts slot 32 at depth 32.
        TestHierarchy h(TestHierarchy::Chain(33));
        // Scales close to one keep the product over the chain in reach of a fixed tolerance: 1.1
        // to the power 32 is about 21, and 0.9 to the power 32 about 0.034. A wider range would
        // make the inverse check below lose its precision.
        Randomize(*h, negativeScales ? 7u : 3u, 0.9f, 1.1f, negativeScales);
        const TransformHierarchy& hierarchy = *h;
        // The root itself, its child, one slot in the middle and the end of the chain.
        for (int32_t slot : {0, 1, 7, 32})
        {
            SCOPED_TRACE(slot);
            const DMatrix naive = NaiveLocalToWorld(*h, slot);

            const Vector3f position = CalculateWorldPosition(hierarchy, slot);
            ExpectNear(naive.m[0][3], position.x, 1e-4, "position x");
            ExpectNear(naive.m[1][3], position.y, 1e-4, "position y");
            ExpectNear(naive.m[2][3], position.z, 1e-4, "position z");

            Matrix4x4f localToWorld;
            CalculateLocalToWorldMatrix(hierarchy, slot, localToWorld);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    ExpectNear(naive.m[r][c], localToWorld.Get(r, c), 1e-4, "local to world");

            // M(world rotation) · rotation-and-scale rebuilds the world basis.
            const Quaternionf rotation = CalculateWorldRotation(hierarchy, slot);
            // The world rotation must still have unit length after up to 33 factors, or the basis
            // rebuilt below would carry the error as extra scale.
            EXPECT_NEAR(1.0, std::sqrt(double(Dot(rotation, rotation))), 1e-4);
            Matrix3x3f rotationAndScale;
            CalculateWorldRotationAndScale(hierarchy, slot, rotationAndScale);
            Matrix3x3f rotationMatrix;
            QuaternionToMatrix(rotation, rotationMatrix);
            const Matrix3x3f basis = rotationMatrix * rotationAndScale;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    ExpectNear(naive.m[r][c], basis.Get(r, c), 1e-4, "rotation and scale");

            // The world-to-local matrix inverts the naive product.
            Matrix4x4f worldToLocal;
            CalculateWorldToLocalMatrix(hierarchy, slot, worldToLocal);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                {
                    // Row r of the computed inverse times column c of the reference, summed in
                    // double precision. The result should be the identity, which checks the
                    // inverse without computing a reference inverse.
                    double sum = 0.0;
                    for (int k = 0; k < 4; ++k)
                        sum += double(worldToLocal.Get(r, k)) * naive.m[k][c];
                    EXPECT_NEAR(r == c ? 1.0 : 0.0, sum, 1e-4) << r << "," << c;
                }

            Vector3f bothPosition;
            Quaternionf bothRotation;
            CalculateWorldPositionAndRotation(hierarchy, slot, bothPosition, bothRotation);
            // Exact comparison: the combined query must give the same bits as the two single ones,
            // so callers can switch between them without any value changing.
            EXPECT_EQ(position, bothPosition);
            EXPECT_EQ(rotation, bothRotation);
        }
    }
}

// With positive scales the world rotation is the product of the local rotations and the lossy
// scale of an unrotated chain is the product of the scales.
TEST(TransformWorldSpace, WorldRotationAndLossyScaleOfSimpleChains)
{
    TestHierarchy h(TestHierarchy::Chain(33));
    // With both limits at 1 every scale is exactly one, so no sign flips or skews take part and
    // the plain product of rotations is the right answer.
    Randomize(*h, 11u, 1.0f, 1.0f, false);
    Quaternionf expected = Quaternionf::identity();
    // The parent stands on the left, so the product is built from the root down. The 33 float
    // products may drift from unit length, hence the Normalize before the comparison.
    for (int32_t slot = 0; slot < 33; ++slot)
        expected = expected * Get(*h, slot).rotation;
    ExpectSameRotation(Normalize(expected), CalculateWorldRotation(*h, 32), 1e-5f);

    TestHierarchy scaled(TestHierarchy::Chain(4));
    Set(*scaled, 0, LocalTRS{Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(2, 3, 4)});
    Set(*scaled, 1, LocalTRS{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(0.5f, 1, 2)});
    // Slots 2 and 3 turn by 0.3 and back, with an even scale of 3 between them, so the turns
    // cancel and the world rotation is the identity. The diagonal then holds the plain products: 2
    // · 0.5 · 3 = 3, 3 · 1 · 3 = 9 and 4 · 2 · 3 = 24.
    Set(*scaled, 2, LocalTRS{Vector3f(0, 0, 0), AxisAngle(Vector3f(0, 0, 1), 0.3f), Vector3f(3, 3, 3)});
    Set(*scaled, 3, LocalTRS{Vector3f(0, 0, 0), AxisAngle(Vector3f(0, 0, 1), -0.3f), Vector3f(1, 1, 1)});
    Matrix3x3f m;
    CalculateWorldRotationAndScale(*scaled, 3, m);
    EXPECT_NEAR(3.0f, m.Get(0, 0), 1e-5f);
    EXPECT_NEAR(9.0f, m.Get(1, 1), 1e-5f);
    EXPECT_NEAR(24.0f, m.Get(2, 2), 1e-4f);
}

TEST(TransformWorldSpace, NegativeParentScaleFlipsChildRotation)
{
    TestHierarchy h(TestHierarchy::Chain(2));
    // Mirroring x keeps the x part of a child's rotation and turns the y and z parts around. Only
    // signs change, so the checks below can ask for exact equality.
    Set(*h, 0, LocalTRS{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(-1, 1, 1)});
    const Quaternionf child = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    Set(*h, 1, LocalTRS{Vector3f(0, 0, 0), child, Vector3f(1, 1, 1)});
    const Quaternionf world = CalculateWorldRotation(*h, 1);
    EXPECT_EQ(child.x, world.x);
    EXPECT_EQ(-child.y, world.y);
    EXPECT_EQ(-child.z, world.z);
    EXPECT_EQ(child.w, world.w);

    // And the inverse walk undoes it exactly.
    const Quaternionf local = TransformAccess::InverseTransformRotationByParents(*h, 0, world);
    EXPECT_EQ(child, local);
}

// A -0 scale component counts as negative for the rotation flip (the sign bit decides).
TEST(TransformWorldSpace, NegativeZeroScaleFlipsRotation)
{
    TestHierarchy h(TestHierarchy::Chain(2));
    // The y scale is negative by its sign bit alone. Mirroring y keeps the y part and flips x and
    // z, which gives (-0.5, 0.5, -0.5, 0.5). A test for less than zero would see no flip here, and
    // that is the rule TransformDirection follows further down.
    Set(*h, 0, LocalTRS{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, -0.0f, 1)});
    Set(*h, 1, LocalTRS{Vector3f(0, 0, 0), Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(1, 1, 1)});
    const Quaternionf world = CalculateWorldRotation(*h, 1);
    EXPECT_EQ(Quaternionf(-0.5f, 0.5f, -0.5f, 0.5f), world);
}

TEST(TransformWorldSpace, ZeroParentScaleCollapsesInverseAxis)
{
    TestHierarchy h(TestHierarchy::Chain(2));
    // The y scale of zero flattens that axis, so there is no true inverse. The inverse must give 0
    // there instead of dividing by zero, and x and z must stay finite.
    Set(*h, 0, LocalTRS{Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 0), 0.5f), Vector3f(2, 0, 4)});
    Set(*h, 1, LocalTRS{Vector3f(1, 1, 1), Quaternionf::identity(), Vector3f(1, 1, 1)});
    const Vector3f world(5, -7, 9);

    const Vector3f inParent = TransformHierarchy::InverseTransformPoint(*h, 0, world);
    EXPECT_EQ(0.0f, inParent.y);
    EXPECT_TRUE(std::isfinite(inParent.x) && std::isfinite(inParent.z));

    Matrix4x4f worldToLocal;
    CalculateWorldToLocalMatrix(*h, 0, worldToLocal);
    // The whole row goes to zero, translation included, so whatever point is put in, its local y
    // is 0, just as with InverseTransformPoint.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(0.0f, worldToLocal.Get(1, c)) << c;
    for (float v : worldToLocal.m_Data)
        EXPECT_TRUE(std::isfinite(v));
    ExpectVectorNear(inParent, worldToLocal.MultiplyPoint3(world), 1e-5f);

    // The other axes still round-trip.
    const Vector3f back = TransformPointInHierarchy(*h, 0, inParent);
    const Vector3f again = TransformHierarchy::InverseTransformPoint(*h, 0, back);
    ExpectVectorNear(inParent, again, 1e-5f);
}

// Point round trips through scales of every sign, tiny scales below the collapse limit included.
TEST(TransformWorldSpace, PointAndDirectionRoundTrips)
{
    struct Case
    {
        const char* name;
        Vector3f scale;
    };
    const Case cases[] = {
        {"unit", Vector3f(1, 1, 1)},
        {"non-uniform", Vector3f(2, 0.5f, 3)},
        {"one negative", Vector3f(-1, 1, 1)},
        {"two negative", Vector3f(-2, 1, -0.5f)},
        {"all negative", Vector3f(-1, -2, -3)},
    };
    std::mt19937 random(5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestHierarchy h(TestHierarchy::Chain(5));
        for (int32_t slot = 0; slot < 5; ++slot)
        {
            // The random part gives position and rotation only; the scale of 1 is then
            // overwritten, so all five slots share the scale of the case.
            LocalTRS t = RandomTRS(random, 1.0f, 1.0f, false);
            t.scale = c.scale;
            Set(*h, slot, t);
        }
        const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(1, -2, 3), Vector3f(-10, 4, 0.25f)};
        for (const Vector3f& p : points)
        {
            const Vector3f world = TransformPointInHierarchy(*h, 4, p);
            // Scales add up along the chain: in the non-uniform case a length can grow by as much
            // as 3 to the power 5, which is 243. That is why points get a wider tolerance than
            // directions.
            ExpectVectorNear(p, TransformHierarchy::InverseTransformPoint(*h, 4, world), 1e-3f);
            const Vector3f direction = TransformDirectionInHierarchy(*h, 4, p);
            // A direction is only turned and mirrored, so its length must survive even under
            // scales of 2 or 3.
            EXPECT_NEAR(Magnitude(p), Magnitude(direction), 1e-4f);
            ExpectVectorNear(p, InverseTransformDirectionInHierarchy(*h, 4, direction), 1e-4f);
        }
    }
}

// TransformDirection applies neither the transform's own scale nor its sign, but does apply the
// signs of every ancestor's scale.
TEST(TransformWorldSpace, TransformDirectionUsesOnlyAncestorScaleSigns)
{
    TestHierarchy h(TestHierarchy::Chain(3));
    Set(*h, 0, LocalTRS{Vector3f(5, 5, 5), Quaternionf::identity(), Vector3f(-3, 1, 1)});
    Set(*h, 1, LocalTRS{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(2, -0.5f, 1)});
    Set(*h, 2, LocalTRS{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(-7, -7, 7)});
    // Worked through: the slot's own scale of (-7, -7, 7) is passed over, slot 1 turns y around
    // and gives (1, -2, 3), and slot 0 turns x around and gives (-1, -2, 3). The sizes 3, 2 and
    // 0.5 and the position of the root leave no trace.
    const Vector3f d = TransformDirectionInHierarchy(*h, 2, Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(-1, -2, 3), d);
    EXPECT_EQ(Vector3f(1, 2, 3), InverseTransformDirectionInHierarchy(*h, 2, d));

    // -0 is not strictly below zero: no flip.
    Set(*h, 0, LocalTRS{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(-0.0f, 1, 1)});
    Set(*h, 1, LocalTRS{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)});
    EXPECT_EQ(Vector3f(1, 2, 3), TransformDirectionInHierarchy(*h, 2, Vector3f(1, 2, 3)));
}

TEST(TransformWorldSpace, NoScaleMatricesAreInverses)
{
    TestHierarchy h(TestHierarchy::Chain(6));
    // Uneven and negative scales on every level, since the point is that they do not end up in the
    // axes of these matrices.
    Randomize(*h, 21u, 0.5f, 2.0f, true);
    Matrix4x4f toWorld, toLocal;
    CalculateLocalToWorldMatrixNoScale(*h, 5, toWorld);
    CalculateWorldToLocalMatrixNoScale(*h, 5, toLocal);
    const Matrix4x4f product = toLocal * toWorld;
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-5f));
    const Vector3f position = CalculateWorldPosition(*h, 5);
    // Leaving out scale concerns the axes only. The position is still the true world position,
    // with the scales of all ancestors in it, and must match exactly.
    EXPECT_EQ(position, toWorld.GetPosition());
    // An axis of unit length shows that no scale is left in the matrix.
    EXPECT_NEAR(1.0f, Magnitude(toWorld.GetAxisX()), 1e-5f);
    EXPECT_EQ(0.0f, toWorld.Get(3, 0));
    EXPECT_EQ(1.0f, toWorld.Get(3, 3));
    EXPECT_EQ(1.0f, toLocal.Get(3, 3));
}

TEST(TransformWorldSpace, NormalizeTransformRotation)
{
    struct Case
    {
        Quaternionf in, expected;
    };
    // Length 5 turns (0, 3, 0, 4) into (0, 0.6, 0, 0.8). The two tiny inputs lie on either side of
    // the limit: 1e-16 squared is 1e-32, too small, so the identity is used; 1e-10 squared is
    // 1e-20, large enough to be scaled up to length one, with its sign kept.
    const Case cases[] = {
        {Quaternionf(0, 0, 0, 0), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 1)},
        {Quaternionf(0, 3, 0, 4), Quaternionf(0, 0.6f, 0, 0.8f)},
        {Quaternionf(1e-16f, 0, 0, 0), Quaternionf(0, 0, 0, 1)}, // squared length not above 1e-30
        {Quaternionf(0, 0, -1e-10f, 0), Quaternionf(0, 0, -1, 0)},
    };
    // Rotations whose squared length is a power of four normalise exactly.
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), NormalizeTransformRotation(Quaternionf(0, 0, 0, 2)));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), NormalizeTransformRotation(Quaternionf(0, 0, 0, 1)));
    for (const Case& c : cases)
    {
        const Quaternionf q = NormalizeTransformRotation(c.in);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], q[i], 2.5e-7f) << c.in.x << " " << c.in.y << " " << c.in.z << " " << c.in.w;
    }
    // One NaN component makes the squared length NaN, which does not compare as above any limit.
    // The result must be the identity, as for a zero quaternion, so that the NaN does not spread
    // down the hierarchy.
    const Quaternionf nan = NormalizeTransformRotation(Quaternionf(NAN, 0, 0, 1));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), nan);
}

// The one-walk conversion of the animation module equals the two separate walks bit for bit.
TEST(TransformWorldSpace, OneWalkConversionEqualsSeparateWalks)
{
    TestHierarchy h(TestHierarchy::Chain(80));
    Randomize(*h, 9u, 0.5f, 2.0f, true); // deeper than the on-stack chain
    // A zero scale in the middle of the chain: the walks from 63, 64 and 79 pass through it, those
    // from 0 and 10 do not. Both ways of converting must flatten that axis alike.
    Set(*h, 40, LocalTRS{Vector3f(1, 1, 1), Quaternionf::identity(), Vector3f(0, 2, 1)});
    const Vector3f worldPosition(3, -4, 5);
    const Quaternionf worldRotation = AxisAngle(Vector3f(1, 2, 3), 1.1f);
    // Parents 0 and 79 give the shortest and the longest walk, while 63 and 64 make chains of
    // exactly 64 and 65 slots.
    for (int32_t parent : {0, 10, 63, 64, 79})
    {
        // The conversion overwrites its arguments, so each round starts from fresh copies of the
        // world pose.
        Vector3f position = worldPosition;
        Quaternionf rotation = worldRotation;
        TransformAccess::WorldToParentSpace(*h, parent, position, rotation);
        EXPECT_EQ(TransformHierarchy::InverseTransformPoint(*h, parent, worldPosition), position) << parent;
        EXPECT_EQ(TransformAccess::InverseTransformRotationByParents(*h, parent, worldRotation), rotation) << parent;
    }
}

TEST(TransformWorldSpace, InverseRotationUndoesWorldRotation)
{
    TestHierarchy h(TestHierarchy::Chain(10));
    Randomize(*h, 13u, 0.5f, 2.0f, true);
    const Quaternionf world = CalculateWorldRotation(*h, 9);
    // The walk starts at slot 8, the parent, so what is left of slot 9's world rotation is its
    // local rotation. The sign may differ, hence the comparison that accepts both.
    const Quaternionf local = TransformAccess::InverseTransformRotationByParents(*h, 8, world);
    ExpectSameRotation(Get(*h, 9).rotation, local, 1e-5f);
}

// Marking: the slot with one mask, the rest of the subtree with another, only where interested,
// and never outside the subtree.
TEST(TransformWorldSpace, MarkTransformChangedMarksSelfAndSubtree)
{
    //        0
    //      1   4
    //     2 3
    TestHierarchy h({-1, 0, 1, 1, 0});
    UseTestSystems(h);
    h->interest[3] = 0x2; // not interested in 0x4
    // Slot 1 takes the first mask, 0x3, and its descendants the second, 0x6. Slot 3 listens to 0x2
    // only, so 0x6 is cut down to 0x2. The root and the sibling at slot 4 are outside the subtree
    // and stay at 0.
    MarkTransformChanged(*h, 1, 0x1 | 0x2, 0x2 | 0x4);
    EXPECT_EQ(0u, h->changed[0]);
    EXPECT_EQ(0x3u, h->changed[1]);
    EXPECT_EQ(0x6u, h->changed[2]);
    EXPECT_EQ(0x2u, h->changed[3]);
    EXPECT_EQ(0u, h->changed[4]);
    // The hierarchy's summary is the union of the bits that slots really took: 0x3, 0x6 and 0x2
    // together make 0x7.
    EXPECT_EQ(0x7u, h->changedSystems);

    // With no interest in the slot, the bit 0x8 is stored neither there nor in the summary, so no
    // system is told to look at a hierarchy that has nothing for it.
    h->interest[4] = 0;
    MarkTransformChanged(*h, 4, 0x8, 0x8);
    EXPECT_EQ(0u, h->changed[4]);
    EXPECT_EQ(0x7u, h->changedSystems);
}

// The world-pose writer puts a slot back at a saved world pose under a new parent chain.
TEST(TransformWorldSpace, WorldPoseWriterKeepsWorldPose)
{
    TestHierarchy before(TestHierarchy::Chain(2));
    Set(*before, 0, LocalTRS{Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 0, 1), 0.7f), Vector3f(2, 2, 2)});
    Set(*before, 1, LocalTRS{Vector3f(1, 0, 0), AxisAngle(Vector3f(1, 0, 0), 0.4f), Vector3f(1, 3, 0.5f)});
    Vector3f position;
    Quaternionf rotation;
    CalculateWorldPositionAndRotation(*before, 1, position, rotation);
    // Rotation alone does not hold the scale of the pose. This matrix is what remains of the world
    // basis once the rotation is taken out, and the writer needs both to find the local scale.
    Matrix3x3f rotationAndScale;
    CalculateWorldRotationAndScale(*before, 1, rotationAndScale);

    // An even, a mirrored and a large mirrored parent. Each has the same size on all three axes,
    // so no skew arises and the local values can hold the saved pose completely.
    for (const Vector3f& parentScale : {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(-1, 1, 1), Vector3f(4, 4, -4)})
    {
        TestHierarchy after(TestHierarchy::Chain(3));
        Set(*after, 0, LocalTRS{Vector3f(-5, 0, 2), AxisAngle(Vector3f(0, 1, 0), -1.2f), Vector3f(1, 1, 1)});
        Set(*after, 1, LocalTRS{Vector3f(0, 3, 0), AxisAngle(Vector3f(1, 1, 0), 0.2f), parentScale});
        UseTestSystems(after);
        TransformAccess::SetWorldPose(*after, 2, position, rotation, rotationAndScale);

        ExpectVectorNear(position, CalculateWorldPosition(*after, 2), 1e-4f);
        Matrix3x3f newRotation, newRotationAndScale, expectedRotation;
        QuaternionToMatrix(CalculateWorldRotation(*after, 2), newRotation);
        CalculateWorldRotationAndScale(*after, 2, newRotationAndScale);
        QuaternionToMatrix(rotation, expectedRotation);
        // The product of the two is compared, as it is the basis that points pass through.
        const Matrix3x3f newBasis = newRotation * newRotationAndScale;
        const Matrix3x3f oldBasis = expectedRotation * rotationAndScale;
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(oldBasis.m_Data[i], newBasis.m_Data[i], 1e-4f) << i;
        // Position, rotation and scale all change here, so the slot must carry all four marks,
        // while its parent, which is only read, carries none.
        const uint64_t l = after->localOnlySystems, t = after->positionSystems, r = after->rotationSystems,
                       s = after->scaleSystems;
        EXPECT_EQ(l | t | r | s, after->changed[2]);
        EXPECT_EQ(0u, after->changed[1]);
    }
}

TEST(TransformWorldSpace, WorldPoseOfARootTakesTheScaleFromTheMatrixDiagonal)
{
    TestHierarchy h(TestHierarchy::Chain(1));
    UseTestSystems(h);
    const Quaternionf rotation = AxisAngle(Vector3f(0, 1, 0), 0.9f);
    Matrix3x3f rotationAndScale;
    // For a root there is no parent chain to undo, so the diagonal of this matrix is the local
    // scale, minus sign included.
    rotationAndScale.SetIdentity();
    rotationAndScale.Get(0, 0) = 2.0f;
    rotationAndScale.Get(1, 1) = -3.0f;
    rotationAndScale.Get(2, 2) = 0.5f;
    rotationAndScale.Get(0, 1) = 0.25f; // a skew the local values cannot hold is left out
    // The return value says whether anything was changed, which is the case here.
    EXPECT_TRUE(TransformAccess::SetWorldPose(*h, 0, Vector3f(1, 2, 3), rotation, rotationAndScale));
    const LocalTRS local = Get(*h, 0);
    ExpectVectorNear(Vector3f(1, 2, 3), local.position, 0.0f);
    ExpectVectorNear(Vector3f(2, -3, 0.5f), local.scale, 1e-5f);
    // The writer must keep the scale kind in step with the scale. The slot was not touched by
    // another scale setter, so a value other than 0 can only come from this call if the chain
    // starts at 0.
    EXPECT_NE(0, h->scaleKinds[0]);
}

TEST(TransformWorldSpace, WorldPoseWithAZeroRotationStoresTheIdentity)
{
    TestHierarchy h(TestHierarchy::Chain(1));
    // Starts from a turned slot, so a writer that merely ignored the zero quaternion would leave
    // the old turn in place and fail.
    Set(*h, 0, LocalTRS{Vector3f(0, 0, 0), AxisAngle(Vector3f(1, 0, 0), 0.3f), Vector3f(1, 1, 1)});
    Matrix3x3f identity;
    identity.SetIdentity();
    TransformAccess::SetWorldPose(*h, 0, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 0), identity);
    const LocalTRS local = Get(*h, 0);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), local.rotation);
    ExpectVectorNear(Vector3f(1, 1, 1), local.scale, 0.0f);
}

TEST(TransformWorldSpace, WorldPoseUnderAParentWithAZeroScaleGivesZeroNotInfinity)
{
    TestHierarchy h(TestHierarchy::Chain(2));
    // Under this parent x becomes (5 - 1) / 2 = 2 and z becomes (9 - 1) / 1 = 8. On y the division
    // would be by zero, so both the local position and the local scale are set to 0 there.
    Set(*h, 0, LocalTRS{Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1), Vector3f(2, 0, 1)});
    Matrix3x3f identity;
    identity.SetIdentity();
    TransformAccess::SetWorldPose(*h, 1, Vector3f(5, 7, 9), Quaternionf(0, 0, 0, 1), identity);
    const LocalTRS local = Get(*h, 1);
    ExpectVectorNear(Vector3f(2, 0, 8), local.position, 0.0f);
    EXPECT_EQ(0.0f, local.scale.y);
    EXPECT_TRUE(std::isfinite(local.scale.x) && std::isfinite(local.scale.z));
}

// Each change marks what it concerns; the same pose again changes and marks nothing.
TEST(TransformWorldSpace, WorldPoseMarksOnlyWhatChanged)
{
    //  0 - 1 - 2
    TestHierarchy h(TestHierarchy::Chain(3));
    UseTestSystems(h);
    // Copies of the masks under short names for the table below, in the order local-only,
    // position, rotation, scale.
    const uint64_t l = h->localOnlySystems, t = h->positionSystems, r = h->rotationSystems, s = h->scaleSystems;
    Matrix3x3f identity;
    identity.SetIdentity();
    Matrix3x3f doubled;
    doubled.SetIdentity();
    doubled.Get(0, 0) = doubled.Get(1, 1) = doubled.Get(2, 2) = 2.0f;
    const Quaternionf turned = AxisAngle(Vector3f(0, 0, 1), 0.5f);
    struct Case
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        const Matrix3x3f* rotationAndScale;
        bool changed;
        uint64_t self;
        uint64_t child;
    };
    // The cases build on each other, as slot 1 keeps the pose of the one before; they must stay in
    // this order. Turning the slot swings its child around, so the child is marked for position
    // and rotation. Scaling marks the child for rotation too, because a change of sign in a
    // parent's scale alters the world rotation below it. The local-only mark stays with the slot
    // itself.
    const Case cases[] = {
        {"nothing", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), &identity, false, 0, 0},
        {"position", Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), &identity, true, l | t, t},
        {"same again", Vector3f(1, 0, 0), Quaternionf(0, 0, 0, 1), &identity, false, 0, 0},
        {"rotation", Vector3f(1, 0, 0), turned, &identity, true, l | r, t | r},
        {"scale", Vector3f(1, 0, 0), turned, &doubled, true, l | s, t | r | s},
    };
    for (const Case& c : cases)
    {
        // Only the marks are cleared. Interest and the stored pose stay, which the "same again"
        // case needs.
        for (int32_t slot = 0; slot < 3; ++slot)
            h->changed[slot] = 0;
        EXPECT_EQ(c.changed, TransformAccess::SetWorldPose(*h, 1, c.position, c.rotation, *c.rotationAndScale))
            << c.what;
        EXPECT_EQ(c.self, h->changed[1]) << c.what;
        EXPECT_EQ(c.child, h->changed[2]) << c.what;
        // The parent of the written slot must stay unmarked in every case.
        EXPECT_EQ(0u, h->changed[0]) << c.what;
    }
}

// --- Through transforms: setters, marking and queueing ---
namespace
{
// Gives each kind of change its own registered system, so a single bit in a slot tells which kind
// was reported. The letters L, T, R, S and E are the bits of the systems in the order they are
// registered.
class TransformWorldSpaceTest : public GameObjectTestBase
{
protected:
    void SetUp() override
    {
        GameObjectTestBase::SetUp();
        TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
        m_Systems[0] = dispatch.RegisterSystem("TestLocalOnly", kTransformChangeLocalOnly);
        m_Systems[1] = dispatch.RegisterSystem("TestPosition", kTransformChangePosition);
        m_Systems[2] = dispatch.RegisterSystem("TestRotation", kTransformChangeRotation);
        m_Systems[3] = dispatch.RegisterSystem("TestScale", kTransformChangeScale);
        m_Systems[4] = dispatch.RegisterSystem("TestAnimation", kTransformChangeAnimation);
        // A negative number means that registering failed. It must not reach Bit, where a shift by
        // a negative count is undefined; the failed ASSERT leaves SetUp and gtest then skips the
        // test body.
        for (int32_t system : m_Systems)
            ASSERT_GE(system, 0);
        L = Bit(0);
        T = Bit(1);
        R = Bit(2);
        S = Bit(3);
        E = Bit(4);
    }
    void TearDown() override
    {
        // The base goes first, so the systems are still registered while it takes the test's
        // objects down.
        GameObjectTestBase::TearDown();
        for (int32_t& system : m_Systems)
            GetTransformChangeDispatch().UnregisterSystem(system);
    }

    // The one is widened before the shift, since system numbers may go past the bits of an int.
    uint64_t Bit(int i) const { return uint64_t(1) << m_Systems[i]; }
    uint64_t TestMask() const { return L | T | R | S | E; }

    // Every slot of the transform's hierarchy interested in the test systems, nothing of
    // theirs changed, the hierarchy out of the queue.
    void PrepareHierarchy(Transform& transform)
    {
        const TransformAccess access = transform.GetTransformAccess();
        TransformHierarchy& h = *access.hierarchy;
        // Walks all slots along the chain from the root. The count of the root's subtree ends the
        // loop, so the walk does not depend on what the last slot's next index holds. Slots that
        // join the hierarchy after this call are not covered; build the tree first.
        for (int32_t slot = 0, n = h.deepCount[0]; n > 0; --n, slot = h.nextIndices[slot])
        {
            for (int32_t system : m_Systems)
                GetTransformChangeDispatch().SetSystemInterested(h, static_cast<uint32_t>(slot), system, true);
        }
        ClearChanges(transform);
    }
    void ClearChanges(Transform& transform)
    {
        const TransformAccess access = transform.GetTransformAccess();
        TransformHierarchy& h = *access.hierarchy;
        // Takes out the test systems' bits only, so marks of other systems in the slots are left
        // as they are.
        for (int32_t slot = 0, n = h.deepCount[0]; n > 0; --n, slot = h.nextIndices[slot])
            h.changed[slot] &= ~TestMask();
        // Out of the queue and with an empty summary, the hierarchy looks untouched, so Queued
        // shows afterwards whether the next call put it in.
        GetTransformChangeDispatch().UnqueueHierarchy(h);
        h.changedSystems = 0;
    }
    uint64_t Changed(Transform& transform)
    {
        const TransformAccess access = transform.GetTransformAccess();
        // Other systems may have marked the same slot; the mask keeps their bits out of the
        // comparison.
        return access.hierarchy->changed[access.index] & TestMask();
    }
    // An index of -1 means the hierarchy is not in the queue.
    bool Queued(Transform& transform) { return transform.GetTransformAccess().hierarchy->queueIndex != -1; }

    int32_t m_Systems[5] = {-1, -1, -1, -1, -1};
    uint64_t L = 0, T = 0, R = 0, S = 0, E = 0;
};
} // namespace

// Each setter marks the transform itself and the rest of its subtree with its own masks, leaves
// everything outside the subtree alone, and queues the hierarchy or not.
TEST_F(TransformWorldSpaceTest, SettersMarkSelfAndSubtreeAndQueue)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& moved = MakeGameObject("Moved");
    GameObject& child = MakeGameObject("Child");
    GameObject& sibling = MakeGameObject("Sibling");
    Parent(moved, root);
    Parent(child, moved);
    Parent(sibling, root);
    Transform& rootT = *root.QueryTransform();
    Transform& t = *moved.QueryTransform();
    Transform& childT = *child.QueryTransform();
    Transform& siblingT = *sibling.QueryTransform();
    // The turned and scaled root makes world and local values differ. Without it, SetPosition
    // would store the very value that SetLocalPosition had just written in the case before,
    // nothing would change, and no mark would appear. The same goes for SetRotation after
    // SetLocalRotation.
    rootT.SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.5f));
    rootT.SetLocalScale(Vector3f(2, 2, 2));
    t.SetLocalPosition(Vector3f(1, 0, 0));

    struct Case
    {
        // One call with the bits expected on the transform, the bits expected on its child, and
        // whether the hierarchy is queued afterwards.
        const char* name;
        std::function<void(Transform&)> set;
        uint64_t self, subtree;
        bool queued;
    };
    const Vector3f somewhere(3, 4, 5);
    const Quaternionf turned = AxisAngle(Vector3f(1, 0, 0), 0.25f);
    // Values stay stored from one case to the next, so each call has to bring something new unless
    // no marks are expected. The Excluding form drops the given bits, which leaves the child with
    // nothing; the Notifying forms add the given bits. Neither form queues the hierarchy. Writing
    // a stored value again, or looking at one's own position, must leave no trace at all.
    const std::vector<Case> cases = {
        {"SetLocalPosition", [&](Transform& x) { x.SetLocalPosition(somewhere); }, L | T, T, true},
        {"SetPosition", [&](Transform& x) { x.SetPosition(somewhere); }, L | T, T, true},
        {"SetLocalRotation", [&](Transform& x) { x.SetLocalRotation(turned); }, L | R, T | R, true},
        {"SetRotation", [&](Transform& x) { x.SetRotation(turned); }, L | R, T | R, true},
        {"SetLocalScale", [&](Transform& x) { x.SetLocalScale(Vector3f(1, 2, 3)); }, L | S, T | R | S, true},
        {"SetPositionAndRotation",
         [&](Transform& x) { x.SetPositionAndRotation(Vector3f(-6, 2, 1), AxisAngle(Vector3f(0, 1, 0), -0.7f)); },
         L | T | R, T | R, true},
        {"SetLocalPositionExcluding", [&](Transform& x) { x.SetLocalPositionExcluding(Vector3f(7, 7, 7), T); }, L, 0,
         false},
        {"SetLocalPositionNotifying", [&](Transform& x) { x.SetLocalPositionNotifying(Vector3f(8, 8, 8), E); },
         L | T | E, T | E, false},
        {"SetLocalRotationNotifying",
         [&](Transform& x) { x.SetLocalRotationNotifying(AxisAngle(Vector3f(0, 1, 0), 2.0f), E); }, L | R | E,
         T | R | E, false},
        {"SetLocalScaleNotifying", [&](Transform& x) { x.SetLocalScaleNotifying(Vector3f(4, 4, 4), E); }, L | S | E,
         T | R | S | E, false},
        {"SetLocalPosition to the stored value", [&](Transform& x) { x.SetLocalPosition(x.GetLocalPosition()); }, 0, 0,
         false},
        {"SetLocalScale to the stored value", [&](Transform& x) { x.SetLocalScale(x.GetLocalScale()); }, 0, 0, false},
        {"LookAt its own position", [&](Transform& x) { x.LookAt(x.GetPosition(), Vector3f(0, 1, 0)); }, 0, 0, false},
    };
    // Interest is set once for the whole table; inside the loop only the marks need clearing.
    PrepareHierarchy(t);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearChanges(t);
        c.set(t);
        EXPECT_EQ(c.self, Changed(t));
        EXPECT_EQ(c.subtree, Changed(childT));
        EXPECT_EQ(0u, Changed(rootT));
        EXPECT_EQ(0u, Changed(siblingT));
        EXPECT_EQ(c.queued, Queued(t));
        if (c.self != 0)
        {
            // The summary may hold more bits than these, so this asks only that it shares at least
            // one with the transform.
            EXPECT_NE(0u, t.GetTransformAccess().hierarchy->changedSystems & c.self);
        }
    }
}

// SetPositionAndRotation marks position and rotation systems only for what changed.
TEST_F(TransformWorldSpaceTest, SetPositionAndRotationMarksWhatChanged)
{
    GameObject& root = MakeGameObject("Root");
    GameObject& child = MakeGameObject("Child");
    Parent(child, root);
    Transform& t = *root.QueryTransform();
    t.SetPositionAndRotation(Vector3f(1, 2, 3), AxisAngle(Vector3f(0, 1, 0), 0.5f));
    PrepareHierarchy(t);

    // The transform is a root, so its world rotation is the stored one and goes back in unchanged.
    // Under a parent, rounding on the way to world space and back could count as a change and mark
    // rotation too.
    t.SetPositionAndRotation(Vector3f(4, 5, 6), t.GetRotation());
    EXPECT_EQ(L | T, Changed(t));
    EXPECT_EQ(T, Changed(*child.QueryTransform()));

    ClearChanges(t);
    t.SetPositionAndRotation(t.GetPosition(), AxisAngle(Vector3f(0, 0, 1), 1.0f));
    EXPECT_EQ(L | R, Changed(t));
    EXPECT_EQ(T | R, Changed(*child.QueryTransform()));

    ClearChanges(t);
    // Both parts equal to the stored values: no mark, and no place in the queue either.
    t.SetPositionAndRotation(t.GetPosition(), t.GetRotation());
    EXPECT_EQ(0u, Changed(t));
    EXPECT_FALSE(Queued(t));
}

// Changing a parent's rotation marks the parent for local-only and rotation systems and every
// descendant for position and rotation, never for local-only.
TEST_F(TransformWorldSpaceTest, ParentRotationMarksDescendantsWithoutLocalOnly)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    GameObject& grandChild = MakeGameObject("GrandChild");
    Parent(child, parent);
    Parent(grandChild, child);
    PrepareHierarchy(*parent.QueryTransform());
    // All three sit at the same point, so the descendants do not really move, yet they are marked
    // for position. The marks follow from the kind of change, not from comparing world positions.
    parent.QueryTransform()->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 0.1f));
    EXPECT_EQ(L | R, Changed(*parent.QueryTransform()));
    EXPECT_EQ(T | R, Changed(*child.QueryTransform()));
    EXPECT_EQ(T | R, Changed(*grandChild.QueryTransform()));
}

TEST_F(TransformWorldSpaceTest, RotationsAreStoredNormalised)
{
    Transform& t = *MakeGameObject("Turned").QueryTransform();
    t.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), t.GetLocalRotation());
    // Puts a half turn in first, so the identity read after the next line must come from
    // normalising (0, 0, 0, 2) and not from the value stored before.
    t.SetLocalRotation(Quaternionf(0, 0, 0.6f, 0));
    t.SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), t.GetLocalRotation());
    t.SetRotation(Quaternionf(0, 3, 0, 4));
    EXPECT_NEAR(0.6f, t.GetRotation().y, 1e-6f);
    EXPECT_NEAR(0.8f, t.GetRotation().w, 1e-6f);
}

TEST_F(TransformWorldSpaceTest, WorldSettersRoundTripUnderRotatedScaledParents)
{
    GameObject& a = MakeGameObject("A");
    GameObject& b = MakeGameObject("B");
    GameObject& c = MakeGameObject("C");
    Parent(b, a);
    Parent(c, b);
    a.QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    a.QueryTransform()->SetLocalRotation(AxisAngle(Vector3f(1, 1, 0), 0.7f));
    // A mirrored, uneven scale here and another mirrored one on B, so the setters have to undo
    // sign flips as well as turns and sizes.
    a.QueryTransform()->SetLocalScale(Vector3f(2, -1, 0.5f));
    b.QueryTransform()->SetLocalPosition(Vector3f(0, 1, 0));
    b.QueryTransform()->SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), -0.4f));
    b.QueryTransform()->SetLocalScale(Vector3f(-3, 1, 1));

    Transform& t = *c.QueryTransform();
    const Vector3f position(10, -5, 2);
    const Quaternionf rotation = AxisAngle(Vector3f(0.2f, 1, 0.3f), 1.3f);
    t.SetPosition(position);
    // Rotating after placing also checks that a turn is made about the transform's own origin and
    // leaves its world position where it was.
    t.SetRotation(rotation);
    ExpectVectorNear(position, t.GetPosition(), 1e-4f);
    ExpectSameRotation(rotation, t.GetRotation(), 1e-5f);

    const Vector3f position2(-1, 0, 4);
    const Quaternionf rotation2 = AxisAngle(Vector3f(1, 0, 0), -2.0f);
    t.SetPositionAndRotation(position2, rotation2);
    Vector3f readPosition;
    Quaternionf readRotation;
    const TransformAccess access = t.GetPositionAndRotation(readPosition, readRotation);
    // The getter returns the slot it read from, which saves the caller a second lookup.
    EXPECT_EQ(t.GetTransformAccess(), access);
    ExpectVectorNear(position2, readPosition, 1e-4f);
    ExpectSameRotation(rotation2, readRotation, 1e-5f);

    // TransformPoint and the matrices agree with each other.
    const Vector3f local(0.5f, -2, 3);
    const Matrix4x4f toWorld = t.GetLocalToWorldMatrix();
    ExpectVectorNear(t.TransformPoint(local), toWorld.MultiplyPoint3(local), 1e-4f);
    ExpectVectorNear(local, t.GetWorldToLocalMatrix().MultiplyPoint3(toWorld.MultiplyPoint3(local)), 1e-4f);
    ExpectVectorNear(local, t.InverseTransformPoint(t.TransformPoint(local)), 1e-4f);
    ExpectVectorNear(local, t.InverseTransformDirection(t.TransformDirection(local)), 1e-5f);
    Matrix4x4f filled;
    EXPECT_EQ(access, t.GetLocalToWorldMatrix(filled));
    // Both ways of asking for the matrix must give the same bytes, not just close values.
    EXPECT_EQ(0, std::memcmp(filled.m_Data, toWorld.m_Data, sizeof(filled.m_Data)));
    ExpectVectorNear(t.GetPosition(), t.GetLocalToWorldMatrixNoScale().GetPosition(), 0.0f);
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity,
                                     t.GetWorldToLocalMatrixNoScale() * t.GetLocalToWorldMatrixNoScale(), 1e-5f));
}

TEST_F(TransformWorldSpaceTest, SetPositionUnderZeroScaleStoresZeroOnThatAxis)
{
    GameObject& parent = MakeGameObject("Flat");
    GameObject& child = MakeGameObject("Child");
    Parent(child, parent);
    parent.QueryTransform()->SetLocalScale(Vector3f(1, 1, 0));
    child.QueryTransform()->SetPosition(Vector3f(3, 4, 5));
    // With the parent flat in z, no local value can reach a world z of 5. The setter stores 0
    // there and keeps x and y exact.
    EXPECT_EQ(Vector3f(3, 4, 0), child.QueryTransform()->GetLocalPosition());
    EXPECT_EQ(0.0f, child.QueryTransform()->InverseTransformPoint(Vector3f(1, 1, 1)).z);
}

TEST_F(TransformWorldSpaceTest, LocalScaleKeepsItsScaleKind)
{
    Transform& t = *MakeGameObject("Scaled").QueryTransform();
    struct Case
    {
        Vector3f scale;
        uint8_t kind;
    };
    // The last scale is off by 0.00005 and still gets kind 0, yet the check of GetLocalScale
    // demands the exact value back: the tolerance is for the kind only and must not round what is
    // stored.
    const Case cases[] = {
        {Vector3f(2, 2, 2), 1}, {Vector3f(1, 2, 1), 2}, {Vector3f(-1, 1, 1), 6}, {Vector3f(1, 1, 1.00005f), 0}};
    for (const Case& c : cases)
    {
        t.SetLocalScale(c.scale);
        const TransformAccess access = t.GetTransformAccess();
        EXPECT_EQ(c.kind, access.hierarchy->scaleKinds[access.index])
            << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_EQ(c.scale, t.GetLocalScale());
    }
    // The last case left kind 0, so reading 1 here shows that the Notifying setter updates the
    // kind as well.
    t.SetLocalScaleNotifying(Vector3f(3, 3, 3), 0);
    const TransformAccess access = t.GetTransformAccess();
    EXPECT_EQ(1, access.hierarchy->scaleKinds[access.index]);
}

TEST_F(TransformWorldSpaceTest, WorldScaleLossy)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    Parent(child, parent);
    parent.QueryTransform()->SetLocalScale(Vector3f(2, 3, 4));
    child.QueryTransform()->SetLocalScale(Vector3f(0.5f, 2, -1));
    // Nothing is rotated, so the lossy scale is the plain product per axis: 2 · 0.5 = 1, 3 · 2 = 6
    // and 4 · -1 = -4.
    ExpectVectorNear(Vector3f(1, 6, -4), child.QueryTransform()->GetWorldScaleLossy(), 1e-6f);
}

TEST_F(TransformWorldSpaceTest, SetPositionWithLocalOffsetPutsTheOffsetOnTheTarget)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    Parent(child, parent);
    parent.QueryTransform()->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.9f));
    parent.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    Transform& t = *child.QueryTransform();
    // The rotation has to be set before the call, because the offset is turned by it and a later
    // change would move the offset away from the target.
    t.SetLocalRotation(AxisAngle(Vector3f(1, 0, 0), 0.3f));
    const Vector3f offset(0, 1, 2), target(5, 6, 7);
    t.SetPositionWithLocalOffset(target, offset);
    // The offset is in the transform's own space, so the parent's scale of 2 doubles it in the
    // world. The target must be hit by the offset point, not by the origin of the transform.
    ExpectVectorNear(target, t.TransformPoint(offset), 1e-4f);
}

TEST_F(TransformWorldSpaceTest, LookAtTurnsForwardTowardsTheTarget)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& child = MakeGameObject("Child");
    Parent(child, parent);
    // A turned parent makes sure the world rotation found by LookAt is converted to a local one
    // before it is stored.
    parent.QueryTransform()->SetLocalRotation(AxisAngle(Vector3f(1, 2, 3), 0.6f));
    Transform& t = *child.QueryTransform();
    t.SetPosition(Vector3f(1, 1, 1));
    struct Case
    {
        Vector3f target, up;
    };
    const Case cases[] = {
        {Vector3f(4, 5, 6), Vector3f(0, 1, 0)},
        {Vector3f(1, 5, 1), Vector3f(0, 1, 0)}, // straight up: the look rotation fails, the from-to rotation is used
        {Vector3f(-3, 1, 1), Vector3f(0, 0, 0)},
    };
    for (const Case& c : cases)
    {
        t.LookAt(c.target, c.up);
        // LookAt leaves the position at (1, 1, 1), so the forward axis must point along target
        // minus that point. For (4, 5, 6) this is (3, 4, 5) divided by its length, about (0.42,
        // 0.57, 0.71).
        const Vector3f forward = t.TransformDirection(Vector3f(0, 0, 1));
        ExpectVectorNear(Normalize(c.target - Vector3f(1, 1, 1)), forward, 1e-5f);
    }

    const Quaternionf before = t.GetLocalRotation();
    // A target at the transform's own position gives no direction, so the rotation must stay
    // exactly as it was.
    t.LookAt(t.GetPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(before, t.GetLocalRotation());
}

// Re-parenting with the world position kept goes through the world-pose writer.
TEST_F(TransformWorldSpaceTest, ReparentingKeepsTheWorldPose)
{
    GameObject& oldParent = MakeGameObject("Old");
    GameObject& newParent = MakeGameObject("New");
    GameObject& child = MakeGameObject("Child");
    Parent(child, oldParent);
    oldParent.QueryTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    oldParent.QueryTransform()->SetLocalRotation(AxisAngle(Vector3f(0, 1, 0), 0.8f));
    oldParent.QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    newParent.QueryTransform()->SetLocalPosition(Vector3f(-4, 0, 1));
    newParent.QueryTransform()->SetLocalRotation(AxisAngle(Vector3f(1, 0, 0), -0.3f));
    newParent.QueryTransform()->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    Transform& t = *child.QueryTransform();
    t.SetLocalPosition(Vector3f(0, 1, 0));
    t.SetLocalRotation(AxisAngle(Vector3f(0, 0, 1), 0.2f));
    t.SetLocalScale(Vector3f(1, 3, 1));

    // The pose has to be read before the parent changes, as these are the values the new local
    // ones are measured against.
    const Vector3f position = t.GetPosition();
    const Quaternionf rotation = t.GetRotation();
    const Matrix4x4f toWorld = t.GetLocalToWorldMatrix();
    ASSERT_TRUE(t.SetParent(newParent.QueryTransform(), true));
    ExpectVectorNear(position, t.GetPosition(), 1e-4f);
    ExpectSameRotation(rotation, t.GetRotation(), 1e-5f);
    EXPECT_TRUE(CompareApproximately(toWorld, t.GetLocalToWorldMatrix(), 1e-4f));
    // The world scale was 2 · (1, 3, 1) = (2, 6, 2); under a parent of 0.5 that needs (4, 12, 4).
    // Both parents scale evenly, so the whole matrix can be kept, without skew.
    ExpectVectorNear(Vector3f(4, 12, 4), t.GetLocalScale(), 1e-4f);
}
