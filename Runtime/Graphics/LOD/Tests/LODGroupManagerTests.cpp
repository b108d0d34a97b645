// The LOD group manager: records built from a group's levels, the per-camera choice of LODs with
// cross-fades, percentage fades and animated fades, the camera states' lifetime, the transform
// passes and the packed per-renderer fade.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/LOD/LODGroupDescription.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The fake clock's time in seconds. A new LODCameraState carries the stamp 0.0, so starting at 100
// puts a camera's first update far outside the one-millisecond window in which UpdateCamera
// returns its earlier result.
double s_LODTestNow = 100.0;
double LODTestClock()
{
    return s_LODTestNow;
}

// A camera straight down the z axis, 90 degrees of vertical view: the metric is twice the distance.
LODCameraParameters PerspectiveAt(float distance)
{
    LODCameraParameters camera;
    camera.position = Vector3f(0.0f, 0.0f, -distance);
    // The tangent of half of 90 degrees is 1, so the view is 2 * d high at distance d. A threshold
    // of 4 is therefore crossed at distance 2.
    camera.fieldOfView = 90.0f;
    return camera;
}

// Gives each test its own manager, with the descriptions held in a fixed array. Records keep
// pointers to their descriptions and MakeGroup hands out references, so the elements must not move
// when further groups are made. A test can make at most eight groups.
class LODGroupManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The clock variable is shared by the whole program, so it is set back here. Otherwise a
        // test would start from the time the previous one left behind.
        s_LODTestNow = 100.0;
        LODGroupManager::SetClockForTests(&LODTestClock);
    }
    // The clock is a static setting, not part of m_Manager, and would stay replaced for tests that
    // run afterwards.
    void TearDown() override { LODGroupManager::SetClockForTests(nullptr); }

    // A group at the origin of the given heights (and fade widths), registered and built with
    // world size `size`.
    LODGroupDescription& MakeGroup(std::initializer_list<float> heights, float size = 1.0f, int32_t fadeMode = 0,
                                   bool animate = false, float width = 0.0f)
    {
        // The counter has already moved on when the instance ID is formed, so the IDs start at
        // 1001.
        LODGroupDescription& group = m_Groups[m_GroupCount++];
        group.instanceID = 1000 + m_GroupCount;
        group.size = size;
        group.fadeMode = fadeMode;
        group.animateCrossFading = animate;
        group.lodCount = 0;
        for (float height : heights)
        {
            group.lods[group.lodCount].screenRelativeHeight = height;
            group.lods[group.lodCount].fadeTransitionWidth = width;
            group.lods[group.lodCount].renderers.clear();
            // Each LOD gets one renderer of its own: 50 for LOD 0, 51 for LOD 1 and so on. The IDs
            // repeat from group to group. The renderer mask test and the eighth-LOD warning rely
            // on these lists not being empty.
            group.lods[group.lodCount].renderers.push_back(int32_t(50 + group.lodCount));
            ++group.lodCount;
        }
        // Adding must come first, because it stores the groupIndex that the next call uses to find
        // the record.
        m_Manager.AddLODGroup(group);
        m_Manager.UpdateLODGroupParameters(group.groupIndex, group, Vector3f(0.0f, 0.0f, 0.0f), size);
        return group;
    }

    // State and fade of one group for a camera at the distance, as a new frame.
    std::pair<uint8_t, float> At(const LODGroupDescription& group, float distance, float deltaTime = 0.0f,
                                 int32_t camera = 7)
    {
        // The step must exceed a millisecond, or UpdateCamera would return the previous result for
        // the new distance. It is separate from deltaTime, which is what moves animated fades on:
        // a test can pass 0.25 while the clock moves by 0.1.
        s_LODTestNow += 0.1;
        const LODCameraResult result = m_Manager.UpdateCamera(camera, PerspectiveAt(distance), deltaTime);
        // The values are copied out, because the result points into the camera's state and a later
        // update of that camera can overwrite them.
        return {result.states[group.groupIndex], result.fades[group.groupIndex]};
    }

    LODGroupManager m_Manager{kMemRenderer};
    LODGroupDescription m_Groups[8];
    int m_GroupCount = 0;
};
} // namespace

TEST_F(LODGroupManagerTest, RecordZeroStandsForNoGroupAndRecordsTakeThresholdsFromHeights)
{
    EXPECT_EQ(m_Manager.GetGroupCount(), 1u);
    const LODGroupData& none = m_Manager.GetGroup(0);
    EXPECT_EQ(none.lodCount, 0u);
    EXPECT_EQ(none.group, nullptr);

    const LODGroupDescription& group = MakeGroup({0.5f, 0.25f, 0.1f}, 2.0f);
    EXPECT_EQ(group.groupIndex, 1u);
    const LODGroupData& data = m_Manager.GetGroup(1);
    EXPECT_EQ(data.lodCount, 3u);
    // A threshold is the world size divided by the LOD's height: 2 / 0.5 = 4, 2 / 0.25 = 8 and 2 /
    // 0.1 = 20. The last one is also the cull threshold.
    EXPECT_FLOAT_EQ(data.thresholds[0], 4.0f);
    EXPECT_FLOAT_EQ(data.thresholds[1], 8.0f);
    EXPECT_FLOAT_EQ(data.thresholds[2], 20.0f);
    EXPECT_FLOAT_EQ(data.cullThreshold, 20.0f);
}

TEST_F(LODGroupManagerTest, TheCameraPicksTheFirstLODWhoseThresholdTheMetricIsBelow)
{
    const LODGroupDescription& group = MakeGroup({0.5f, 0.25f, 0.1f}, 2.0f); // thresholds 4, 8, 20
    // 90 degrees: metric = 2 * distance.
    struct Case
    {
        float distance;
        uint8_t state;
    };
    // The distances sit just either side of the thresholds: 1.99 gives metric 3.98 and LOD 0, 2.01
    // gives 4.02 and LOD 1, 9.9 gives 19.8 and LOD 2, and 10.01 gives 20.02, which is culled.
    const Case cases[] = {{1.0f, 0x1}, {1.99f, 0x1},  {2.01f, 0x2}, {3.9f, 0x2},
                          {9.9f, 0x4}, {10.01f, 0x0}, {50.0f, 0x0}};
    for (const Case& c : cases)
    {
        const auto [state, fade] = At(group, c.distance);
        EXPECT_EQ(state, c.state) << "distance " << c.distance;
        EXPECT_EQ(fade, 0.0f) << "distance " << c.distance;
    }
}

TEST_F(LODGroupManagerTest, AGroupOfWorldSizeZeroGetsThresholdsButNoFades)
{
    MakeGroup({0.5f, 0.25f}, 0.0f, kLODFadeModeCrossFade, false, 0.5f);
    const LODGroupData& data = m_Manager.GetGroup(1);
    EXPECT_EQ(data.thresholds[0], 0.0f);
    EXPECT_EQ(data.fades[0], 0.0f);
    // Negative zero compares equal to 0.0f, yet it marks a percentage fade. The sign bit has to be
    // checked separately to show that the record holds a plain zero.
    EXPECT_FALSE(std::signbit(data.fades[0]));
    EXPECT_EQ(data.fades[1], 0.0f);
}

TEST_F(LODGroupManagerTest, ACrossFadeBandShowsBothLODsWithTheFadeAcrossTheBand)
{
    // size 1, heights 0.5 and 0.25, width 0.5: threshold 2; band height 0.5 + 0.5 * 0.5 = 0.75.
    const LODGroupDescription& group = MakeGroup({0.5f, 0.25f}, 1.0f, kLODFadeModeCrossFade, false, 0.5f);
    const LODGroupData& data = m_Manager.GetGroup(group.groupIndex);
    // The band runs from metric 1 / 0.75 = 1.333 up to the threshold 2, so its width is about
    // 0.667.
    EXPECT_NEAR(data.fades[0], 2.0f - 1.0f / 0.75f, 1e-6f);

    const auto before = At(group, 0.25f); // metric 0.5: outside the band
    EXPECT_EQ(before.first, 0x1);
    const float w = data.fades[0];
    const float metric = 2.0f - w / 2.0f; // half-way into the band
    // The metric is about 1.667 here, and halving it turns it back into a camera distance. The
    // middle of the band reads 0.5 from whichever end the fade is counted.
    const auto inside = At(group, metric / 2.0f);
    EXPECT_EQ(inside.first, 0x3);
    EXPECT_NEAR(inside.second, 0.5f, 1e-4f);
}

TEST_F(LODGroupManagerTest, APercentageFadeOfLODZeroUsesTheWorldSizeAsThePreviousThreshold)
{
    // Three LODs in percentage mode: LODs 0 and 1 are percentage fades, the last one is not.
    const LODGroupDescription& group = MakeGroup({0.5f, 0.25f, 0.1f}, 2.0f, kLODFadeModePercentage);
    const LODGroupData& data = m_Manager.GetGroup(group.groupIndex);
    // Equality alone would also accept a plain zero, which means no fade, so the sign bit is
    // tested with it.
    EXPECT_TRUE(data.fades[0] == 0.0f && std::signbit(data.fades[0]));
    EXPECT_TRUE(data.fades[1] == 0.0f && std::signbit(data.fades[1]));
    EXPECT_FALSE(std::signbit(data.fades[2]));

    // metric 3 (distance 1.5): LOD 0 (threshold 4), fade (3 - 2) / (4 - 2).
    const auto lod0 = At(group, 1.5f);
    // A percentage fade shows a single LOD together with a fade value, whereas a cross-fade band
    // sets two bits.
    EXPECT_EQ(lod0.first, 0x1);
    EXPECT_FLOAT_EQ(lod0.second, 0.5f);
    // metric 6: LOD 1, fade (6 - 4) / (8 - 4).
    const auto lod1 = At(group, 3.0f);
    EXPECT_EQ(lod1.first, 0x2);
    EXPECT_FLOAT_EQ(lod1.second, 0.5f);
}

TEST_F(LODGroupManagerTest, TheMaximumLODLevelSkipsFinerLODsAndCullsAGroupWithTooFewLODs)
{
    const LODGroupDescription& four = MakeGroup({0.5f, 0.25f, 0.1f, 0.05f}, 2.0f); // 4, 8, 20, 40
    const LODGroupDescription& two = MakeGroup({0.5f, 0.25f}, 2.0f);
    m_Manager.SetMaximumLODLevel(2);
    // The metrics are 0.2, 2, 6 and 18, all below LOD 2's threshold of 20. Without the limit the
    // first two would give LOD 0 and the third LOD 1.
    for (float distance : {0.1f, 1.0f, 3.0f, 9.0f})
    {
        const auto [state, fade] = At(four, distance);
        EXPECT_EQ(state & 0x3, 0) << "LODs 0 and 1 are never chosen (distance " << distance << ")";
        EXPECT_NE(state, 0) << distance;
    }
    // With level 2 the search starts past both LODs of this group, so it is culled even with the
    // camera almost on top of it.
    EXPECT_EQ(At(two, 0.1f).first, 0) << "a group with two LODs is culled";
}

TEST_F(LODGroupManagerTest, TwoUpdatesWithinAMillisecondAgreeWithoutAdvancingAnimatedFades)
{
    const LODGroupDescription& group = MakeGroup({0.5f, 0.25f}, 2.0f, kLODFadeModeCrossFade, true);
    const LODCameraParameters near = PerspectiveAt(1.0f); // metric 2: LOD 0
    const LODCameraParameters far = PerspectiveAt(3.0f);  // metric 6: LOD 1
    // Gives the camera a state showing LOD 0, so that the next update sees a change of LOD and has
    // something to fade from.
    m_Manager.UpdateCamera(3, near, 0.1f);
    s_LODTestNow += 0.1;
    // LOD 1 has marker B: moving there from LOD 0 starts a fade from the previous LOD.
    const LODCameraResult first = m_Manager.UpdateCamera(3, far, 0.1f);
    // Copied before the next update, since both results may point to the same arrays and the
    // comparison would then prove nothing.
    const uint8_t state = first.states[group.groupIndex];
    const float fade = first.fades[group.groupIndex];
    EXPECT_EQ(state, 0x3);
    // The update that starts a fade reports it at full value; its own deltaTime of 0.1 is not
    // taken off.
    EXPECT_FLOAT_EQ(fade, 1.0f);
    s_LODTestNow += 0.0005;
    const LODCameraResult second = m_Manager.UpdateCamera(3, far, 0.1f);
    EXPECT_EQ(second.states[group.groupIndex], state);
    EXPECT_EQ(second.fades[group.groupIndex], fade) << "not advanced within the millisecond";
    s_LODTestNow += 0.1;
    const LODCameraResult third = m_Manager.UpdateCamera(3, far, 0.1f);
    // One step of 0.1 / 0.5 = 0.2 has been taken from 1. Had the call within the millisecond
    // advanced the fade too, this would be 0.6.
    EXPECT_FLOAT_EQ(third.fades[group.groupIndex], 0.8f) << "0.1 s of a 0.5 s fade";
}

TEST_F(LODGroupManagerTest, AnAnimatedLastLODFadesOutBeforeTheGroupIsCulled)
{
    const LODGroupDescription& group = MakeGroup({0.5f, 0.25f}, 2.0f, kLODFadeModeCrossFade, true);
    At(group, 3.0f, 0.0f); // LOD 1 alone, no time passes
    EXPECT_EQ(At(group, 3.0f, 0.0f).first, 0x2);
    // Metric 100 is past the cull threshold of 8. The culled state takes the bit after the last
    // LOD, bit 2 in a group of two, so LOD 1 fading out reads 0x2 | 0x4.
    const auto start = At(group, 50.0f, 0.25f); // beyond the cull threshold
    EXPECT_EQ(start.first, 0x6) << "the last LOD and the culled bit";
    EXPECT_FLOAT_EQ(start.second, 1.0f);
    const auto half = At(group, 50.0f, 0.25f);
    EXPECT_FLOAT_EQ(half.second, 0.5f);
    // Each call takes off 0.25 / 0.5, so the fade goes 1, 0.5, 0. This step uses up the rest and
    // the next one checks the settled state.
    At(group, 50.0f, 0.25f);
    const auto done = At(group, 50.0f, 0.25f);
    EXPECT_EQ(done.first, 0x4) << "only the culled bit once the fade-out ends";
    EXPECT_EQ(done.second, 0.0f);
}

TEST_F(LODGroupManagerTest, AnEighthLODWithRenderersWarnsThatCrossFadingToCulledIsDisabled)
{
    // The capture has to exist before MakeGroup, which builds the record and so triggers the
    // warning.
    LogCapture capture;
    const LODGroupDescription& group =
        MakeGroup({0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f}, 1.0f, kLODFadeModeCrossFade, false, 0.5f);
    EXPECT_TRUE(capture.Contains("Cross-fading from LOD7 to Culled is disabled."));
    const LODGroupData& data = m_Manager.GetGroup(group.groupIndex);
    EXPECT_GT(data.fades[6], 0.0f);
    // The culled bit follows the last LOD's bit, so with eight LODs it would be bit 8, which a
    // state byte cannot hold.
    EXPECT_EQ(data.fades[7], 0.0f) << "no width is computed for the eighth LOD";
    EXPECT_FLOAT_EQ(data.thresholds[7], 5.0f);
}

TEST_F(LODGroupManagerTest, ForcedBitsAreUsedAsTheyStand)
{
    const LODGroupDescription& group = MakeGroup({0.5f, 0.25f}, 2.0f);
    // The distances below give metrics 0.2 and 200, which would otherwise choose LOD 0 and
    // culling. The forced bits override both.
    m_Manager.SetForcedLODBits(group.groupIndex, 0x2);
    EXPECT_EQ(At(group, 0.1f).first, 0x2);
    EXPECT_EQ(At(group, 100.0f).first, 0x2);
}

TEST_F(LODGroupManagerTest, CameraStatesGrowWithGroupsAndAreDroppedByAgeOrByCamera)
{
    const LODGroupDescription& first = MakeGroup({0.5f}, 2.0f);
    At(first, 1.0f, 0.0f, 1);
    At(first, 1.0f, 0.0f, 2);
    EXPECT_EQ(m_Manager.GetCameraStateCount(), 2u);
    const LODGroupDescription& second = MakeGroup({0.5f}, 2.0f);
    // Camera 1's arrays were made when there was one group, and this group's index lies past their
    // old end.
    EXPECT_EQ(At(second, 1.0f, 0.0f, 1).first, 0x1) << "a state made before the group grows to it";

    m_Manager.RemoveCamera(2);
    EXPECT_EQ(m_Manager.GetCameraStateCount(), 1u);
    s_LODTestNow += 0.4;
    m_Manager.GarbageCollectCameraStates();
    EXPECT_EQ(m_Manager.GetCameraStateCount(), 1u) << "updated 0.4 s ago";
    // Collecting does not renew a state's stamp, so the ages add up: 0.4 + 0.2 = 0.6 s, beyond the
    // duration of 0.5 s.
    s_LODTestNow += 0.2;
    m_Manager.GarbageCollectCameraStates();
    EXPECT_EQ(m_Manager.GetCameraStateCount(), 0u) << "older than the cross-fade duration";
}

TEST_F(LODGroupManagerTest, RemovingAGroupMovesTheLastRecordIntoItsPlace)
{
    LODGroupDescription& a = MakeGroup({0.5f}, 2.0f);
    LODGroupDescription& b = MakeGroup({0.5f, 0.25f}, 2.0f);
    // Creates a camera state while b still has index 2, so the removal has to deal with an
    // existing per-camera entry as well as the record.
    At(b, 3.0f);
    m_Manager.RemoveLODGroup(a);
    EXPECT_EQ(a.groupIndex, 0u);
    EXPECT_EQ(b.groupIndex, 1u);
    EXPECT_EQ(m_Manager.GetGroupCount(), 2u);
    EXPECT_EQ(m_Manager.GetGroup(1).group, &b);
    EXPECT_EQ(At(b, 3.0f).first, 0x2);
}

TEST_F(LODGroupManagerTest, TheRendererMaskListsTheLODsARendererBelongsTo)
{
    LODGroupDescription& group = MakeGroup({0.5f, 0.25f, 0.1f}, 2.0f);
    // Renderer 50 is now in LODs 0 and 2, which gives the mask 0x1 | 0x4 = 0x5.
    group.lods[2].renderers.push_back(50);
    // Starts from a value that no group here has, so the check below shows that the call wrote the
    // index.
    uint32_t index = 99;
    EXPECT_EQ(LODGroupManager::GetLODGroupMask(group, 50, index), 0x5);
    EXPECT_EQ(index, group.groupIndex);
    EXPECT_EQ(LODGroupManager::GetLODGroupMask(group, 77, index), 0x0);
    LODGroupManager::RemoveRendererFromGroup(group, 50);
    EXPECT_EQ(LODGroupManager::GetLODGroupMask(group, 50, index), 0x0);
    EXPECT_EQ(group.lods[1].renderers.size(), 1u);
}

TEST(LODFade, PackedValues)
{
    struct Case
    {
        uint8_t mask;
        uint8_t bits;
        float fade;
        uint32_t packed;
    };
    // The product is cut off, not rounded: 0.499 × 65535 = 32701.97 becomes 32701, and 0.25 ×
    // 65535 = 16383.75 becomes 16383. Kind 1 is a single LOD with a fade, 2 the finer and 3 the
    // coarser LOD of a pair.
    const Case cases[] = {
        {0x1, 0x3, 0.5f, 2u << 16 | 32701u},  // finer LOD of the pair, clamped to 0.499
        {0x2, 0x3, 0.5f, 3u << 16 | 32701u},  // coarser LOD of the pair
        {0x2, 0x3, 0.75f, 3u << 16 | 49151u}, // upper half
        {0x1, 0x3, 0.0f, 2u << 16 | 65u},     // clamped to 0.001
        {0x1, 0x3, 1.0f, 2u << 16 | 65469u},  // clamped to 0.999
        {0x3, 0x3, 0.5f, 0u},                 // in both LODs: nothing to fade
        {0x1, 0x1, 0.25f, 1u << 16 | 16383u}, // one LOD with a fade
        {0x1, 0x1, 0.0f, 0u},                 // one LOD without
        {0x1, 0x0, 0.5f, 0u},                 // culled
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeLODFade(c.mask, c.bits, c.fade), c.packed)
            << int(c.mask) << " " << int(c.bits) << " " << c.fade;
}

class LODGroupTransformTest : public UnloadTestFixture
{
};

TEST_F(LODGroupTransformTest, MovesAndScalesReachTheGlobalManagersRecords)
{
    // Assertions that end the test, because the code below dereferences the manager and depends on
    // both systems being registered.
    ASSERT_NE(GetLODGroupManagerPtr(), nullptr);
    ASSERT_GE(GetLODGroupPositionRotationSystem(), 0);
    ASSERT_GE(GetLODGroupScaleSystem(), 0);
    // The transform-change systems belong to the global manager, so a local one like the other
    // fixture's would not serve here.
    LODGroupManager& manager = GetLODGroupManager();
    GameObject& go = MakeGameObject("Tree");
    Transform& transform = *go.QueryComponent<Transform>();
    LODGroupDescription group;
    group.transform = &transform;
    group.localReferencePoint = Vector3f(0.0f, 1.0f, 0.0f);
    group.size = 2.0f;
    group.lodCount = 2;
    group.lods[0].screenRelativeHeight = 0.5f;
    group.lods[1].screenRelativeHeight = 0.25f;
    manager.AddLODGroup(group);
    manager.UpdateLODGroupParameters(group.groupIndex, group, transform.TransformPoint(group.localReferencePoint),
                                     2.0f);
    // Uses up the changes left by creating the object, so the checks below see the effect of one
    // change at a time.
    manager.UpdateTransforms(); // whatever was pending before

    transform.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    manager.UpdateTransforms();
    const LODGroupData& moved = manager.GetGroup(group.groupIndex);
    EXPECT_FLOAT_EQ(moved.worldReferencePoint.x, 10.0f);
    EXPECT_FLOAT_EQ(moved.worldReferencePoint.y, 1.0f);
    EXPECT_FLOAT_EQ(moved.worldSize, 2.0f) << "a move leaves the size";

    transform.SetLocalScale(Vector3f(1.0f, -3.0f, 2.0f));
    manager.UpdateTransforms();
    const LODGroupData& scaled = manager.GetGroup(group.groupIndex);
    EXPECT_FLOAT_EQ(scaled.worldSize, 6.0f) << "largest absolute scale component times the size";
    // The local point (0, 1, 0) is scaled by -3 in y. The size uses the absolute value, 3 * 2 = 6,
    // but the point keeps the sign.
    EXPECT_FLOAT_EQ(scaled.worldReferencePoint.y, -3.0f);
    // The scale pass rebuilds the thresholds as well as the size: 6 / 0.5 = 12.
    EXPECT_FLOAT_EQ(scaled.thresholds[0], 12.0f);

    // The global manager outlives this test and its record points to the local group, so the
    // record must go before the group leaves scope.
    manager.RemoveLODGroup(group);
    EXPECT_EQ(group.groupIndex, 0u);
}
