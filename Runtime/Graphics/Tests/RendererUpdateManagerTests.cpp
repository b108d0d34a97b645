// The renderer update manager: a renderer entering the scene is computed at the next update even
// when it never moves, moves reach its cached matrix and its scene bounds slot, a renderer out of
// the scene is brought up to date on demand without a bounds slot, and a kind registered with
// extra systems is updated when those see a change.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/UnloadTestFixture.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

namespace
{
class RendererUpdateTest : public UnloadTestFixture
{
protected:
    MeshRenderer& AddBox(const char* name)
    {
        GameObject& go = MakeGameObject(name);
        Mesh* mesh = Make<Mesh>(false);
        const Vector3f positions[3] = {{-1, -1, -1}, {1, 1, 1}, {1, -1, 1}};
        mesh->SetVertices(positions, 3); // bounds centre 0, extent 1
        auto* filter = static_cast<MeshFilter*>(AddComponent(go, TypeOf<MeshFilter>()));
        filter->SetSharedMesh(PPtr<Mesh>(mesh));
        return *static_cast<MeshRenderer*>(AddComponent(go, TypeOf<MeshRenderer>()));
    }
    RendererUpdateManager& Manager() { return GetRendererUpdateManager(); }
    RendererScene& Scene() { return GetRendererScene(); }
};
} // namespace

TEST_F(RendererUpdateTest, AnEnteringRendererIsComputedAtTheNextUpdateWithoutMoving)
{
    ASSERT_TRUE(Manager().IsTypeRegistered(kRendererMesh));
    EXPECT_STREQ(GetTransformChangeDispatch().GetSystemName(Manager().GetSystemIndex(kRendererMesh)).c_str(),
                 "MeshRenderer");
    MeshRenderer& renderer = AddBox("Box");
    renderer.QueryComponent<Transform>()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    Manager().UpdateAll(Scene()); // the move
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_TRUE(Manager().IsTransformUpToDate(renderer));

    // Leaving and entering again marks it dirty: the next update computes it though nothing moved.
    renderer.SetEnabled(false);
    renderer.SetEnabled(true);
    EXPECT_FALSE(Manager().IsTransformUpToDate(renderer));
    Scene().GetBounds()[renderer.GetSceneHandle()] = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Manager().UpdateAll(Scene());
    EXPECT_TRUE(Manager().IsTransformUpToDate(renderer));
    const AABB& slot = Scene().GetBounds()[renderer.GetSceneHandle()];
    EXPECT_FLOAT_EQ(slot.m_Center.x, 5.0f);
    EXPECT_FLOAT_EQ(slot.m_Extent.y, 1.0f);
    EXPECT_FLOAT_EQ(renderer.GetTransformInfoNoUpdate().worldMatrix.Get(0, 3), 5.0f);
}

TEST_F(RendererUpdateTest, MovesReachTheMatrixTheBoundsSlotAndThePreviousMatrixOfAnEarlierFrame)
{
    MeshRenderer& renderer = AddBox("Box");
    Manager().UpdateAll(Scene());
    Transform& transform = *renderer.QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    Manager().IncrementFrameIndex();
    Manager().UpdateAll(Scene());
    transform.SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    Manager().IncrementFrameIndex();
    Manager().UpdateAll(Scene());
    transform.SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Manager().UpdateAll(Scene()); // same frame: the previous matrix stays the earlier frame's
    const TransformInfo& info = renderer.GetTransformInfoNoUpdate();
    EXPECT_FLOAT_EQ(info.worldMatrix.Get(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(info.prevWorldMatrix.Get(0, 3), 1.0f);
    EXPECT_EQ(info.transformFrame, uint32_t(Manager().GetFrameIndex()));
    transform.SetLocalScale(Vector3f(2.0f, -1.0f, 1.0f));
    Manager().UpdateAll(Scene());
    EXPECT_NE(renderer.GetTransformInfoNoUpdate().transformType & 4u, 0u) << "odd negative scale";
    EXPECT_FLOAT_EQ(Scene().GetBounds()[renderer.GetSceneHandle()].m_Extent.x, 2.0f);
}

TEST_F(RendererUpdateTest, ARendererOutOfTheSceneIsUpdatedOnDemandWithoutABoundsSlot)
{
    MeshRenderer& inScene = AddBox("InScene");
    MeshRenderer& out = AddBox("Out");
    Manager().UpdateAll(Scene());
    out.SetEnabled(false);
    const SceneHandle handle = inScene.GetSceneHandle();
    const AABB before = Scene().GetBounds()[handle];
    out.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 7.0f, 0.0f));
    // Out of the scene the transform is no longer followed: on demand only.
    const AABB world = out.GetWorldAABB();
    EXPECT_FLOAT_EQ(world.m_Center.y, 7.0f);
    EXPECT_FLOAT_EQ(out.GetWorldMatrix().Get(1, 3), 7.0f);
    const AABB after = Scene().GetBounds()[handle];
    EXPECT_EQ(after.m_Center.y, before.m_Center.y) << "no scene bounds slot was written";
}

TEST_F(RendererUpdateTest, AKindWithExtraSystemsIsUpdatedWhenTheyChange)
{
    const int32_t extra =
        GetTransformChangeDispatch().RegisterSystem("RendererUpdateTestExtra", kTransformChangePosition);
    ASSERT_GE(extra, 0);
    const uint64_t extraBit = uint64_t(1) << extra;
    // The mesh renderer's kind again, with the extra system's bit.
    RegisterDefaultRendererUpdates(kRendererMesh, extraBit);
    EXPECT_EQ(Manager().GetSystemMask(kRendererMesh) & extraBit, extraBit);
    const uint64_t ownBit = uint64_t(1) << Manager().GetSystemIndex(kRendererMesh);
    MeshRenderer& renderer = AddBox("Box");
    Manager().UpdateAll(Scene());
    EXPECT_TRUE(Manager().IsTransformUpToDate(renderer));
    // A move that only the extra system sees.
    Transform& transform = *renderer.QueryComponent<Transform>();
    const TransformAccess access = transform.GetTransformAccess();
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, extra, true);
    transform.SetLocalPositionExcluding(Vector3f(0.0f, 0.0f, 4.0f), ownBit);
    GetTransformChangeDispatch().QueueHierarchyIfChanged(
        *access.hierarchy); // that setter leaves queueing to its caller
    EXPECT_FALSE(Manager().IsTransformUpToDate(renderer));
    Manager().UpdateAll(Scene());
    EXPECT_TRUE(Manager().IsTransformUpToDate(renderer));
    EXPECT_FLOAT_EQ(renderer.GetTransformInfoNoUpdate().worldMatrix.Get(2, 3), 4.0f);

    RegisterDefaultRendererUpdates(kRendererMesh);
    int32_t index = extra;
    GetTransformChangeDispatch().UnregisterSystem(index);
}
