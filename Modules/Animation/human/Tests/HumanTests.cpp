/*
 * Checks the human model's tables, then the mass adjustment, axes set-up, body points and root
 * rotation of a small human, and last the lookup in an empty curve table. The fixture tests share
 * one allocator, and a test that needs the skeleton, global pose or human calls Build first. Build
 * lays the bones out by global position, so expected lengths and centres can be worked out by hand
 * from its table. The fixture's destructor frees whatever Build made, and a test frees what it
 * creates beyond that.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include "Modules/Animation/human/Human.h"
#include "Modules/Animation/human/HumanCurveTable.h"
#include "Modules/Animation/skelvor/memory/HeapAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

using namespace skelvor::human;
using skelvor::animation::ComputeGlobalPose;
using skelvor::animation::CreateSkeleton;
using skelvor::animation::CreateSkeletonPose;
using skelvor::math::float3;

namespace human_tests
{
// A human of the required bones only, standing upright with its right side towards +X and facing
// +Z, its feet at footHeight; node 0 is a root above the hips, and every mapped node has axes.
struct HumanFixture : ::testing::Test
{
    // Everything the fixture allocates comes from here and must go back here, so the destructor
    // passes this same allocator to each release.
    skelvor::memory::HeapAllocator allocator{kMemAnimation};
    Skeleton* skeleton = nullptr;
    SkeletonPose* global = nullptr;
    Human* human = nullptr;

    // Call it at most once per test, since a second call would overwrite the pointers the
    // destructor frees. With mirrorArms false the left elbow moves to z = 0.1 and the two arms no
    // longer match.
    void Build(float footHeight = 0.1f, bool mirrorArms = true)
    {
        // Global positions, keyed by bone index. The map's sorted iteration matters below, where a
        // bone looks up the node already given to its parent.
        const std::map<int32_t, float3> positions = {
            {kHips, {0, 1, 0}},           {kLeftUpperLeg, {-0.1f, 0.95f, 0}}, {kRightUpperLeg, {0.1f, 0.95f, 0}},
            {kLeftLowerLeg, {-0.1f, 0.5f, 0}}, {kRightLowerLeg, {0.1f, 0.5f, 0}},
            {kLeftFoot, {-0.1f, footHeight, 0}}, {kRightFoot, {0.1f, footHeight, 0}}, {kSpine, {0, 1.1f, 0}},
            {kHead, {0, 1.6f, 0}},       {kLeftUpperArm, {-0.2f, 1.4f, 0}}, {kRightUpperArm, {0.2f, 1.4f, 0}},
            {kLeftLowerArm, {-0.45f, 1.4f, mirrorArms ? 0.0f : 0.1f}}, {kRightLowerArm, {0.45f, 1.4f, 0}},
            {kLeftHand, {-0.7f, 1.4f, 0}}, {kRightHand, {0.7f, 1.4f, 0}}};
        // One node more than the bones, for the root: 15 bones give 16 nodes and 16 axes records.
        const int32_t count = static_cast<int32_t>(positions.size()) + 1;
        skeleton = CreateSkeleton(count, count, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
        // The local pose has no field of its own in the fixture; the destructor reaches it through
        // the human.
        human = CreateHuman(skeleton, local, allocator);
        int32_t next = 1;
        for (const auto& [bone, position] : positions) // bone order: parents come first
        {
            // Climbs past bones this human lacks, so that a bone hangs on its nearest mapped
            // ancestor. The hips find none and go under node 0.
            int32_t parent = GetBoneParent(bone);
            while (parent >= 0 && human->m_HumanBoneIndex[parent] < 0)
                parent = GetBoneParent(parent);
            skeleton->m_Node[next].m_ParentId = parent >= 0 ? human->m_HumanBoneIndex[parent] : 0;
            // Node and axes record share an index, so setting up one bone's axes cannot overwrite
            // another's.
            skeleton->m_Node[next].m_AxesId = next;
            global->m_X[next].t = position;
            human->m_HumanBoneIndex[bone] = next++;
        }
    }
    ~HumanFixture() override
    {
        // A test that never called Build leaves all three pointers null; the destroy functions
        // below accept that. The pose goes before the human, because its address is read from the
        // human.
        if (human != nullptr)
        {
            DestroySkeletonPose(human->m_SkeletonPose.Get(), allocator);
            allocator.Deallocate(human);
        }
        DestroySkeletonPose(global, allocator);
        DestroySkeleton(skeleton, allocator);
    }
};
} // namespace human_tests

using human_tests::HumanFixture;

TEST(HumanModelTests, TablesFollowTheModel)
{
    EXPECT_STREQ("Hips", GetBoneName(kHips));
    EXPECT_STREQ("Jaw", GetBoneName(kJaw));
    EXPECT_STREQ("", GetBoneName(kModelBoneCount));
    EXPECT_EQ(-1, GetBoneParent(kHips));
    EXPECT_EQ(kUpperChest, GetBoneParent(kLeftShoulder));
    EXPECT_EQ(kLeftHand, GetBoneParent(25));
    // Each finger is a chain of three: 26 hangs on 25 and 27 on 26, while 28 starts the next
    // finger and hangs on the hand again.
    EXPECT_EQ(25, GetBoneParent(26));
    EXPECT_EQ(26, GetBoneParent(27));
    EXPECT_EQ(kLeftHand, GetBoneParent(28));
    EXPECT_EQ(kRightHand, GetBoneParent(40));
    EXPECT_EQ(53, GetBoneParent(54));
    int required = 0;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
        required += IsRequiredBone(bone) ? 1 : 0;
    // The same number of bones as Build maps, so the fixture's human has nothing to spare.
    EXPECT_EQ(15, required);
    EXPECT_FALSE(IsRequiredBone(kChest));
    EXPECT_TRUE(IsRequiredBone(kHead));
    EXPECT_FLOAT_EQ(0.268f, GetBoneDescription(kLeftUpperArm).m_PreQ.y);
    EXPECT_EQ(-2, GetBoneDescription(kRightFoot).m_AxisSelector);
}

// Uses the fixture only for its allocator. The new human has neither skeleton nor pose, so a
// single Deallocate frees it.
TEST_F(HumanFixture, CreationGivesNormalisedMassesUnmappedBonesAndTheDefaultTuning)
{
    Human* fresh = CreateHuman(nullptr, nullptr, allocator);
    float sum = 0.0f;
    for (int32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        EXPECT_EQ(-1, fresh->m_HumanBoneIndex[bone]);
        sum += fresh->m_HumanBoneMass[bone];
    }
    EXPECT_NEAR(1.0f, sum, 1e-6f);
    // Masses are stored as shares of the 82.5 total, so the hips' 12 becomes about 0.145.
    EXPECT_FLOAT_EQ(12.0f / 82.5f, fresh->m_HumanBoneMass[kHips]);
    EXPECT_EQ(1.0f, fresh->m_Scale);
    EXPECT_EQ(0.05f, fresh->m_TuningValues[5]);
    EXPECT_EQ(1.0f, fresh->m_RootX.q.w);
    EXPECT_TRUE(fresh->m_LeftHand.IsNull());
    allocator.Deallocate(fresh);
}

// Mass is moved, not copied: the spine ends with 28.5 of 82.5, about 0.345, and each bone that
// gave its mass away must read zero, or the sum would exceed 1. The feet take the toes' share in
// the same way.
TEST_F(HumanFixture, WithoutChestNeckOrShouldersTheSpineCarriesTheirMass)
{
    Build();
    AdjustHumanMass(*human);
    EXPECT_FLOAT_EQ((2.5f + 12 + 12 + 1 + 0.5f + 0.5f) / 82.5f, human->m_HumanBoneMass[kSpine]);
    EXPECT_FLOAT_EQ((0.8f + 0.2f) / 82.5f, human->m_HumanBoneMass[kLeftFoot]);
    for (int32_t bone : {kChest, kUpperChest, kNeck, kLeftShoulder, kRightShoulder, kLeftToes, kRightToes})
        EXPECT_EQ(0.0f, human->m_HumanBoneMass[bone]) << GetBoneName(bone);
}

TEST_F(HumanFixture, FeetAtATenthGiveFootAxesOfThatLength)
{
    Build(0.1f);
    AdjustHumanMass(*human);
    SetupHuman(*human, *global);
    for (int32_t foot : {kLeftFoot, kRightFoot})
    {
        const int32_t axes = skeleton->m_Node[human->m_HumanBoneIndex[foot]].m_AxesId;
        EXPECT_NEAR(0.1f, skeleton->m_AxesArray[axes].m_Length, 1e-6f) << GetBoneName(foot);
        EXPECT_EQ(1, skeleton->m_AxesArray[axes].m_Type);
        // The limits are stored in radians: 50 degrees is about 0.873.
        EXPECT_FLOAT_EQ(50 * 0.017453292f, skeleton->m_AxesArray[axes].m_LimitMax.z);
    }
    // The upper leg's axis runs to the knee: 0.45 long.
    const int32_t leg = skeleton->m_Node[human->m_HumanBoneIndex[kLeftUpperLeg]].m_AxesId;
    EXPECT_NEAR(0.45f, skeleton->m_AxesArray[leg].m_Length, 1e-5f);
    // Upright, right side towards +X, facing +Z: no root rotation; the scale is the centre's height.
    EXPECT_NEAR(1.0f, std::fabs(human->m_RootX.q.w), 1e-5f);
    EXPECT_FLOAT_EQ(human->m_RootX.t.y, human->m_Scale);
    // The local pose of the set-up takes the global pose back.
    SkeletonPose* local = human->m_SkeletonPose.Get();
    // A second pose is filled from the local one, so the original global pose stays untouched for
    // comparison. The left hand is at the end of a long chain, so a wrong local entry in an
    // ancestor would tend to show there.
    SkeletonPose* again = CreateSkeletonPose(*skeleton, allocator);
    ComputeGlobalPose(*skeleton, *local, *again);
    EXPECT_NEAR(global->m_X[human->m_HumanBoneIndex[kLeftHand]].t.x, again->m_X[human->m_HumanBoneIndex[kLeftHand]].t.x,
                1e-6f);
    DestroySkeletonPose(again, allocator);
}

// The lower arm's point is the middle between elbow and hand: (-0.45 - 0.7) / 2 = -0.575. The
// spine's expected height is 0.1 of its own 1.1 plus 0.45 of each upper arm's 1.4, which makes
// 1.37.
TEST_F(HumanFixture, MirroredArmsGiveMirroredBodyPointsAndAMassCentreOnTheMiddle)
{
    Build();
    const skelvor::math::float4 left = HumanBodyPoint(*human, *global, kLeftLowerArm);
    const skelvor::math::float4 right = HumanBodyPoint(*human, *global, kRightLowerArm);
    EXPECT_FLOAT_EQ(-left.x, right.x);
    EXPECT_FLOAT_EQ(left.y, right.y);
    EXPECT_FLOAT_EQ(-0.575f, left.x);
    // Without a chest the spine's point leans towards the arms.
    EXPECT_NEAR(0.1f * 1.1f + 0.45f * 2.8f, HumanBodyPoint(*human, *global, kSpine).y, 1e-5f);
    EXPECT_NEAR(0.0f, HumanCenterOfMass(*human, *global).x, 1e-6f);
}

TEST_F(HumanFixture, ATurnedHumanHasItsTurnAsRootRotation)
{
    Build();
    // Turned a quarter about +Y: its right side now faces -Z.
    for (int32_t i = 1; i < skeleton->m_Count; ++i)
    {
        // Maps (x, y, z) to (z, y, -x): the right upper arm at (0.2, 1.4, 0) goes to (0, 1.4,
        // -0.2). Node 0 is left out of the loop.
        const float3 p = global->m_X[i].t;
        global->m_X[i].t = float3(p.z, p.y, -p.x);
    }
    const skelvor::math::float4 q = HumanRootRotation(*human, *global);
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both sqrt(0.5).
    // Absolute values are compared because q and -q are the same rotation.
    EXPECT_NEAR(std::sqrt(0.5f), std::fabs(q.y), 1e-5f);
    EXPECT_NEAR(std::sqrt(0.5f), std::fabs(q.w), 1e-5f);
    // Negating the whole quaternion leaves this product unchanged, so its sign gives the direction
    // of the turn whichever form comes back.
    EXPECT_GT(q.y * q.w, 0.0f); // a positive turn about +Y
}

TEST_F(HumanFixture, BoneAxesWithoutAFrameKeepTheDefaultAxesAndTheMirrorFlipsSigns)
{
    Build();
    const int32_t node = human->m_HumanBoneIndex[kHead];
    // The leg's description is applied to the head's node on purpose: the description and the node
    // are separate arguments. The default length of 1 is scaled by 2.
    SetupBoneAxes(*skeleton, *global, GetBoneDescription(kLeftUpperLeg), node, -1, false, 2.0f);
    const auto& axes = skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId];
    EXPECT_EQ(2.0f, axes.m_Length); // |k| * 1
    EXPECT_EQ(-1.0f, axes.m_Sgn.x);
    EXPECT_EQ(1.0f, axes.m_Sgn.y);
    EXPECT_EQ(-1.0f, axes.m_Sgn.z);
    EXPECT_EQ(0.0f, axes.m_Sgn.w);
    // No axes record: nothing happens.
    skeleton->m_Node[node].m_AxesId = -1;
    // There is no value to check here; the call must simply return without using -1 as an index
    // into the axes array.
    SetupBoneAxes(*skeleton, *global, GetBoneDescription(kHips), node, -1, true, 1.0f);
}

TEST(HumanCurveTableTests, AnEmptyTableFindsOnlyHashZero)
{
    // Zero is found even in an empty table, so index 0 alone does not tell a caller that a curve
    // exists.
    EXPECT_EQ(0, HumanCurveIndexFromHash(0));
    EXPECT_EQ(-1, HumanCurveIndexFromHash(0x12345678u));
}
