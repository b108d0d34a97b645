/*
 * Checks how skeletons and their poses are created, converted and copied. Each test builds small
 * hierarchies through the fixture, fills a local or a global pose by hand, runs one or more
 * conversions and compares the result with values worked out by hand or with a second route to the
 * same pose. The fixture's allocator backs all the memory, and its lists decide what is released
 * at the end of a test. Matrix poses are not in those lists, so the tests that create them release
 * them themselves.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <vector>
#include "Modules/Animation/skelvor/animation/Skeleton.h"
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

using namespace skelvor::animation;
using skelvor::math::float3;
using skelvor::math::float4;
using skelvor::math::xform;

namespace skeleton_tests
{
// Tests reach the allocator and the two ownership lists directly. Whatever is pushed to a list is
// destroyed with the fixture and must not be destroyed by the test as well.
struct SkeletonFixture : ::testing::Test
{
    skelvor::memory::HeapAllocator allocator{kMemAnimation};
    std::vector<Skeleton*> skeletons;
    std::vector<SkeletonPose*> poses;

    ~SkeletonFixture() override
    {
        // The destructor body runs before the members are destroyed, so the allocator is still
        // alive for these calls.
        for (SkeletonPose* pose : poses)
            DestroySkeletonPose(pose, allocator);
        for (Skeleton* skeleton : skeletons)
            DestroySkeleton(skeleton, allocator);
    }
    // parents[i] for each node; IDs i + 100 unless given.
    Skeleton* Make(const std::vector<int32_t>& parents, const std::vector<uint32_t>& ids = {})
    {
        // The skeleton has no axes. A non-empty ids must be at least as long as parents, because
        // ids[i] is read without a check.
        Skeleton* skeleton = CreateSkeleton(static_cast<int32_t>(parents.size()), 0, allocator);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            skeleton->m_ID[i] = ids.empty() ? static_cast<uint32_t>(i + 100) : ids[i];
        }
        skeletons.push_back(skeleton);
        return skeleton;
    }
    SkeletonPose* Pose(const Skeleton& skeleton)
    {
        poses.push_back(CreateSkeletonPose(skeleton, allocator));
        return poses.back();
    }
};

void ExpectNear(const float3& a, const float3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
// Compares components, not rotations: q and -q turn a vector the same way but fail here. A
// tolerance of 0 asks for equal values.
void ExpectNear(const float4& a, const float4& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

// The axis must have unit length, or the quaternion will not. A quarter turn about z gives (0, 0,
// 0.7071, 0.7071).
float4 AxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return float4(x * s, y * s, z * s, std::cos(radians * 0.5f));
}
} // namespace skeleton_tests

using namespace skeleton_tests;

TEST_F(SkeletonFixture, CreationFillsEveryRecordWithItsDefaults)
{
    Skeleton* skeleton = CreateSkeleton(3, 2, allocator);
    skeletons.push_back(skeleton);
    ASSERT_NE(nullptr, skeleton);
    EXPECT_EQ(3, skeleton->m_Count);
    EXPECT_EQ(2, skeleton->m_AxesCount);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(-1, skeleton->m_Node[i].m_ParentId);
        EXPECT_EQ(-1, skeleton->m_Node[i].m_AxesId);
        EXPECT_EQ(0u, skeleton->m_ID[i]);
    }
    // The second record is checked, not the first, so the 16-byte alignment must also survive the
    // step from one element to the next.
    const Axes& axes = skeleton->m_AxesArray[1];
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(&axes) % 16);
    ExpectNear(axes.m_PreQ, float4(0, 0, 0, 1));
    // The default minimum lies above the default maximum, so no value satisfies both limits until
    // they are set.
    ExpectNear(axes.m_LimitMin, float4(1, 1, 1, 1));
    ExpectNear(axes.m_LimitMax, float4(-1, -1, -1, -1));
    EXPECT_EQ(1.0f, axes.m_Length);
    EXPECT_EQ(3, axes.m_Type);
    Skeleton* noAxes = CreateSkeleton(1, 0, allocator);
    skeletons.push_back(noAxes);
    EXPECT_TRUE(noAxes->m_AxesArray.IsNull());
}

TEST_F(SkeletonFixture, APoseOfOneNodeIsItsOwnGlobalAndLocalPose)
{
    Skeleton* skeleton = Make({-1});
    SkeletonPose* local = Pose(*skeleton);
    SkeletonPose* global = Pose(*skeleton);
    SkeletonPose* back = Pose(*skeleton);
    local->m_X[0].t = float3(1, 2, 3);
    local->m_X[0].q = AxisAngle(0, 1, 0, 0.7f);
    local->m_X[0].s = float3(2, 0.5f, -1);
    ComputeGlobalPose(*skeleton, *local, *global);
    ComputeLocalPose(*skeleton, *global, *back);
    // With a tolerance of 0 a root must come through both directions without rounding, even with a
    // rotation and a negative, uneven scale.
    for (SkeletonPose* pose : {global, back})
    {
        ExpectNear(pose->m_X[0].t, local->m_X[0].t, 0);
        ExpectNear(pose->m_X[0].q, local->m_X[0].q, 0);
        ExpectNear(pose->m_X[0].s, local->m_X[0].s, 0);
    }
}

TEST_F(SkeletonFixture, GlobalPoseComposesParentsAndTheLocalPoseTakesItBack)
{
    // Node 2 hangs below node 1, while node 3 goes back to the root, so taking the previous node
    // as the parent would fail.
    Skeleton* skeleton = Make({-1, 0, 1, 0});
    SkeletonPose* local = Pose(*skeleton);
    SkeletonPose* global = Pose(*skeleton);
    SkeletonPose* back = Pose(*skeleton);
    local->m_X[0].t = float3(0, 1, 0);
    local->m_X[0].q = AxisAngle(0, 0, 1, 1.5707963f); // x goes to y
    // The scale is the same on all axes on purpose. An uneven parent scale over a rotated child
    // produces shear, which a matrix can hold but an xform cannot, and the two routes compared
    // below would then differ.
    local->m_X[0].s = float3(2, 2, 2);
    local->m_X[1].t = float3(1, 0, 0);
    local->m_X[1].q = AxisAngle(1, 0, 0, 0.4f);
    local->m_X[2].t = float3(0, 0, 3);
    local->m_X[3].t = float3(0, -1, 0);
    ComputeGlobalPose(*skeleton, *local, *global);
    ExpectNear(global->m_X[1].t, float3(0, 3, 0)); // 1 + rotate(2 * (1, 0, 0))
    // The root scales (0, -1, 0) to (0, -2, 0), the quarter turn takes that to (2, 0, 0), and its
    // offset adds (0, 1, 0).
    ExpectNear(global->m_X[3].t, float3(2, 1, 0));
    ExpectNear(global->m_X[2].s, float3(2, 2, 2));
    ComputeLocalPose(*skeleton, *global, *back);
    for (int i = 0; i < 4; ++i)
    {
        ExpectNear(back->m_X[i].t, local->m_X[i].t);
        ExpectNear(back->m_X[i].q, local->m_X[i].q);
    }
    // The matrix route gives the same global pose.
    SkeletonPoseMatrix* localMatrices = CreateSkeletonPoseMatrix(*skeleton, allocator);
    SkeletonPoseMatrix* globalMatrices = CreateSkeletonPoseMatrix(*skeleton, allocator);
    SkeletonPoseMatrix* expected = CreateSkeletonPoseMatrix(*skeleton, allocator);
    SkeletonPoseToMatrices(*local, *localMatrices);
    ComputeGlobalPoseMatrix(*skeleton, *localMatrices, *globalMatrices);
    SkeletonPoseToMatrices(*global, *expected);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            ExpectNear(globalMatrices->m_X[i].c[c], expected->m_X[i].c[c]);
    // The fixture's list holds SkeletonPose pointers, so these three are released here.
    for (SkeletonPoseMatrix* pose : {localMatrices, globalMatrices, expected})
        DestroySkeletonPose(pose, allocator);
}

TEST_F(SkeletonFixture, AParentOfScaleZeroOnOneAxisGivesZeroNotInfinity)
{
    Skeleton* skeleton = Make({-1, 0});
    SkeletonPose* global = Pose(*skeleton);
    SkeletonPose* local = Pose(*skeleton);
    // Going back to local divides by the parent's scale. On y that would be 2 / 0 for the position
    // and 1 / 0 for the scale; both must come out as 0, while x and z are divided as usual.
    global->m_X[0].s = float3(1, 0, 1);
    global->m_X[1].t = float3(1, 2, 3);
    global->m_X[1].s = float3(1, 1, 1);
    ComputeLocalPose(*skeleton, *global, *local);
    EXPECT_EQ(0.0f, local->m_X[1].t.y);
    EXPECT_EQ(0.0f, local->m_X[1].s.y);
    EXPECT_FLOAT_EQ(1.0f, local->m_X[1].t.x);
    EXPECT_FLOAT_EQ(3.0f, local->m_X[1].t.z);
    EXPECT_TRUE(std::isfinite(local->m_X[1].s.x) && std::isfinite(local->m_X[1].s.z));
}

TEST_F(SkeletonFixture, ChainsComputeOnlyTheNodesOnTheWayToTheStopNode)
{
    Skeleton* skeleton = Make({-1, 0, 1, 2});
    SkeletonPose* local = Pose(*skeleton);
    SkeletonPose* global = Pose(*skeleton);
    for (int i = 0; i < 4; ++i)
        local->m_X[i].t = float3(1, 0, 0);
    global->m_X[1].t = float3(10, 0, 0); // already valid, the chain stops below it
    // Nodes 2 and 3 are computed, and node 1 is read as the parent of the last one. Its 10 gives
    // 11 and 12; a walk from the root would have given 3 and 4.
    ComputeGlobalPoseChain(*skeleton, *local, *global, 3, 2);
    ExpectNear(global->m_X[2].t, float3(11, 0, 0));
    ExpectNear(global->m_X[3].t, float3(12, 0, 0));
    ExpectNear(global->m_X[0].t, float3(0, 0, 0)); // untouched
    SkeletonPose* back = Pose(*skeleton);
    // A marker: recomputing node 1 from the global pose would replace it with 10 - 0 = 10.
    back->m_X[1].t = float3(-5, 0, 0);
    ComputeLocalPoseChain(*skeleton, *global, *back, 3, 2);
    ExpectNear(back->m_X[3].t, float3(1, 0, 0));
    ExpectNear(back->m_X[2].t, float3(1, 0, 0));
    ExpectNear(back->m_X[1].t, float3(-5, 0, 0));
}

TEST_F(SkeletonFixture, GlobalRotationCarriesTheReflectionOfNegativeScales)
{
    Skeleton* skeleton = Make({-1, 0});
    SkeletonPose* local = Pose(*skeleton);
    local->m_X[0].s = float3(-1, 1, 1); // mirrored in x: y and z parts of child rotations flip
    local->m_X[1].q = skeleton_tests::AxisAngle(0, 1, 0, 0.5f);
    const float4 q = SkeletonGlobalRotation(*skeleton, *local, 1);
    // Mirroring x on both sides of a rotation keeps the x and w parts and negates y and z. Here y
    // goes from about 0.247 to -0.247.
    ExpectNear(q, float4(0, -local->m_X[1].q.y, 0, local->m_X[1].q.w));
}

TEST_F(SkeletonFixture, LookupsByIDTakeTheFirstMatchAndMapBothWays)
{
    Skeleton* a = Make({-1, 0, 0}, {7, 8, 9});
    Skeleton* b = Make({-1, 0, 0, 0}, {9, 7, 7, 5});
    EXPECT_EQ(1, SkeletonFindNode(*b, 7));
    EXPECT_EQ(-1, SkeletonFindNode(*b, 8));
    EXPECT_EQ(-1, SkeletonFindNode(*b, 0));
    int32_t map[3];
    // The map has one entry for each node of a, holding an index into b: 7 is found at 1, 8
    // nowhere, 9 at 0.
    SkeletonBuildIndexMap(map, *a, *b);
    EXPECT_EQ(1, map[0]);
    EXPECT_EQ(-1, map[1]);
    EXPECT_EQ(0, map[2]);
    int32_t reverse[4];
    // The reverse map has one entry for each node of b. Node 2 repeats the ID 7, but the forward
    // map points at node 1, so node 2 gets -1 just like the unmatched node 3.
    SkeletonBuildReverseIndexMap(reverse, map, 3, *b);
    EXPECT_EQ(2, reverse[0]);
    EXPECT_EQ(0, reverse[1]);
    EXPECT_EQ(-1, reverse[2]);
    EXPECT_EQ(-1, reverse[3]);

    SkeletonPose* source = Pose(*a);
    SkeletonPose* destination = Pose(*b);
    source->m_X[0].t = float3(1, 0, 0);
    source->m_X[2].t = float3(3, 0, 0);
    SkeletonPoseCopyByID(*a, *source, *b, *destination);
    EXPECT_EQ(3.0f, destination->m_X[0].t.x);
    EXPECT_EQ(1.0f, destination->m_X[1].t.x);
    EXPECT_EQ(0.0f, destination->m_X[2].t.x); // the duplicate ID is not written
}

TEST_F(SkeletonFixture, CopyTakesTheSmallerCountAndMatricesFollowRotationAndScale)
{
    Skeleton* big = Make({-1, 0, 0});
    Skeleton* small = Make({-1, 0});
    SkeletonPose* source = Pose(*big);
    SkeletonPose* destination = Pose(*small);
    source->m_X[1].t = float3(4, 5, 6);
    // Three nodes go into a pose of two; copying by the source's count would write past the
    // destination.
    SkeletonPoseCopy(*source, *destination);
    ExpectNear(destination->m_X[1].t, float3(4, 5, 6), 0);

    SkeletonPoseMatrix* matrices = CreateSkeletonPoseMatrix(*small, allocator);
    destination->m_X[1].q = skeleton_tests::AxisAngle(0, 0, 1, 1.5707963f);
    destination->m_X[1].s = float3(2, 3, 4);
    SkeletonPoseToMatrices(*destination, *matrices);
    // Each column is a rotated axis times its own scale: x turns to y and is doubled, y turns to
    // -x and is tripled, z stays and is multiplied by 4.
    ExpectNear(matrices->m_X[1].c[0], float4(0, 2, 0, 0));
    ExpectNear(matrices->m_X[1].c[1], float4(-3, 0, 0, 0));
    ExpectNear(matrices->m_X[1].c[2], float4(0, 0, 4, 0));
    ExpectNear(matrices->m_X[1].c[3], float4(4, 5, 6, 0));
    ExpectNear(matrices->m_X[0].c[3], float4(0, 0, 0, 0), 0);
    DestroySkeletonPose(matrices, allocator);
    // Destroying a null pose must be harmless. The cast names the pose type, which a bare nullptr
    // would leave open.
    DestroySkeletonPose(static_cast<SkeletonPose*>(nullptr), allocator);
}
