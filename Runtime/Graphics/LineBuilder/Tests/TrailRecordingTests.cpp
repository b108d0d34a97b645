// A trail records points by itself as its transform moves: the renderer update that sees the move
// adds where the trail is (and on an empty ring where it was), and the bounds cover the points.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
// The trails here sit on game objects with a transform, and their points come from UpdateAll
// seeing a move rather than from a direct AddPoint.
class TrailRecordingTest : public UnloadTestFixture
{
protected:
    TrailRenderer& AddTrail(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        return *static_cast<TrailRenderer*>(AddComponent(go, TypeOf<TrailRenderer>()));
    }
    // One frame of movement. The position has to be set before UpdateAll, since that is where the
    // move is noticed and a point recorded. If the trail has had no update yet, this one is its
    // first and records one point, not two.
    static void MoveTo(TrailRenderer& trail, float x)
    {
        trail.QueryComponent<Transform>()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        GetRendererUpdateManager().IncrementFrameIndex();
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
    }
    // Counts the head as well as the recorded points: two recorded points give 3.
    static int StripPoints(const TrailRenderer& trail)
    {
        int points = 0;
        size_t vertices = 0;
        trail.GetVertexCount(points, vertices);
        return points;
    }
};
} // namespace

TEST_F(TrailRecordingTest, TheAddPointSystemIsRegisteredAsTheTrailKindsExtraSystem)
{
    const uint64_t bit = TrailRenderer::GetAddPointSystemMask();
    // The loop below would find no end for a mask of zero, hence the assertion before it.
    ASSERT_NE(bit, 0u);
    int32_t index = 0;
    // Shifts until the top set bit reaches the bottom, so a mask of 8 gives index 3.
    while ((bit >> index) != 1u)
        ++index;
    EXPECT_STREQ(GetTransformChangeDispatch().GetSystemName(index).c_str(), "gTrailRendererAddPointSystem");
    EXPECT_NE(GetRendererUpdateManager().GetSystemMask(kRendererTrail) & bit, 0u);
}

TEST_F(TrailRecordingTest, AFirstMoveAfterAnUpdateRecordsWhereTheTrailWasAndWhereItIs)
{
    TrailRenderer& trail = AddTrail("Trail");
    ASSERT_TRUE(trail.IsInScene());
    GetRendererUpdateManager().UpdateAll(GetRendererScene()); // entering: computed, not a move
    EXPECT_EQ(0, trail.GetPointCount());
    trail.SetMinVertexDistance(0.5f);
    MoveTo(trail, 2.0f);
    ASSERT_EQ(2, trail.GetPointCount());
    EXPECT_EQ(3, StripPoints(trail));
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), trail.GetPoint(trail.GetPointCount() - 1).position) << "the newest";
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), trail.GetPoint(0).position) << "where it was";

    // The distance is measured from the last recorded point at 2, not from the last placement: 2.5
    // is 0.5 away and is refused, while 2.6 is 0.6 away and is recorded although it lies just 0.1
    // beyond the placement before it.
    const int before = trail.GetPointCount();
    MoveTo(trail, 2.5f); // exactly the minimum vertex distance
    EXPECT_EQ(before, trail.GetPointCount());
    MoveTo(trail, 2.6f);
    EXPECT_EQ(before + 1, trail.GetPointCount());
}

TEST_F(TrailRecordingTest, AMoveSeenInTheTrailsFirstUpdateRecordsOnlyWhereItIs)
{
    TrailRenderer& trail = AddTrail("Trail");
    trail.QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    GetRendererUpdateManager().UpdateAll(GetRendererScene()); // entering and moving at once
    ASSERT_EQ(1, trail.GetPointCount()) << "no earlier placement to start from";
    EXPECT_EQ(Vector3f(3.0f, 0.0f, 0.0f), trail.GetPoint(0).position);
    EXPECT_EQ(2, StripPoints(trail));
}

TEST_F(TrailRecordingTest, TheBoundsCoverThePointsAndTheHeadWidenedByHalfTheWidth)
{
    TrailRenderer& trail = AddTrail("Trail");
    SetTrailWidthMultiplier(trail, 2.0f);
    GetRendererUpdateManager().UpdateAll(GetRendererScene());
    MoveTo(trail, 4.0f);
    MoveTo(trail, -2.0f);
    EXPECT_EQ(-2.0f, trail.GetPointBoundsMin().x);
    EXPECT_EQ(4.0f, trail.GetPointBoundsMax().x);
    // Points at 0, 4 and -2 span -2 to 4, so the centre is 1 and the extent 3, plus half of width
    // 2. On y the points are flat and the width alone gives 1.
    const AABB& world = trail.GetTransformInfoNoUpdate().worldAABB;
    EXPECT_FLOAT_EQ(1.0f, world.m_Center.x);
    EXPECT_FLOAT_EQ(4.0f, world.m_Extent.x) << "3 from the points, 1 from the width";
    EXPECT_FLOAT_EQ(1.0f, world.m_Extent.y);
    // The scene keeps bounds too, indexed by the trail's scene handle, and they have to agree
    // after the same update.
    EXPECT_EQ(world.m_Center.x, GetRendererScene().GetBounds()[trail.GetSceneHandle()].m_Center.x);
    // The transform stands at -2, so the world centre 1 becomes 1 - (-2) = 3.
    const AABB& local = trail.GetTransformInfoNoUpdate().localAABB;
    EXPECT_FLOAT_EQ(3.0f, local.m_Center.x) << "carried into the transform's space at -2";
}

TEST_F(TrailRecordingTest, ATrailOutOfTheSceneStopsRecording)
{
    TrailRenderer& trail = AddTrail("Trail");
    GetRendererUpdateManager().UpdateAll(GetRendererScene());
    MoveTo(trail, 1.0f);
    const int recorded = trail.GetPointCount();
    trail.SetEnabled(false);
    MoveTo(trail, 3.0f);
    EXPECT_EQ(recorded, trail.GetPointCount());
}

namespace
{
// Runs with a delayed call manager of its own, so the test decides when queued calls run. The
// previous manager is borrowed and put back, m_Delayed is owned and destroyed here, and the
// simulation flag is restored because the cases switch it.
class TrailAutodestructTest : public TrailRecordingTest
{
protected:
    void SetUp() override
    {
        TrailRecordingTest::SetUp();
        m_PreviousDelayed = GetManagerFromContext(ManagerContext::kDelayedCallManager);
        m_Delayed = CreateObjectFromCode<DelayedCallManager>();
        ASSERT_TRUE(SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed));
        m_WasActive = IsSimulationActive();
    }
    void TearDown() override
    {
        SetSimulationActive(m_WasActive);
        DestroySingleObject(m_Delayed);
        // Until this call the slot still belongs to the manager just destroyed, so nothing that
        // looks it up may run in between.
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_PreviousDelayed);
        TrailRecordingTest::TearDown();
    }
    Object* m_PreviousDelayed = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    bool m_WasActive = false;
};
} // namespace

TEST_F(TrailAutodestructTest, OnlyAnEmptiedTrailThatLivedWhileTheWorldPlaysDestroysItsGameObject)
{
    struct Case
    {
        const char* what;
        bool autodestruct;
        bool lived;
        bool playing;
        bool destroyed;
    };
    const Case cases[] = {
        {"emptied after living", true, true, true, true},
        {"never recorded a point", true, false, true, false},
        {"not set to destroy itself", false, true, true, false},
        {"the world is not playing", true, true, false, false},
    };
    for (const Case& c : cases)
    {
        TrailRenderer& trail = AddTrail(c.what);
        trail.SetTime(1.0f);
        trail.SetAutodestruct(c.autodestruct);
        if (c.lived)
        {
            trail.AddPoint(Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
            // At 0.5 the point's life, 0 + 1, is not over, so it stays for now. It expires in the
            // prepare calls below, where 5 is well past 1, and the trail counts as emptied after
            // living.
            trail.RemoveExpiredPoints(0.5f);
        }
        SetSimulationActive(c.playing);
        // The id is kept because the trail reference dies with its game object; a lookup by id
        // gives null once the object is destroyed.
        const int32_t id = trail.GetGameObjectPtr()->GetInstanceID();
        TrailRenderer* trails[] = {&trail};
        // Preparing may ask for the destruction but must not carry it out, since the second call
        // still uses the same trail.
        TrailRenderer::PrepareGeometryJobs(trails, 1, Matrix4x4f::identity, false, 5.0f);
        TrailRenderer::PrepareGeometryJobs(trails, 1, Matrix4x4f::identity, false, 5.0f); // a second camera
        EXPECT_TRUE((Object::IDToPointer(id) != nullptr)) << c.what << ": not before the delayed pass";
        m_Delayed->Update(DelayedCallManager::kRunDynamicFrameRate);
        EXPECT_EQ(!c.destroyed, (Object::IDToPointer(id) != nullptr)) << c.what;
    }
}
