// Intermediate renderers: lists cleared from an index keep what is before it and release what is
// after, a clear at or past the count changes nothing, the per-camera lists of the manager, the
// lock while the renderer scene is in pending mode, the per-frame clearing of the player loop and
// the requests' render nodes.
#include <gtest/gtest.h>
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/IntermediateRendererManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdates.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/UnloadTestFixture.h"

namespace
{
// The scene and the manager are reached through global accessors, so whatever a test puts there
// has to be gone before the next one runs.
class IntermediateRendererTest : public UnloadTestFixture
{
protected:
    void SetUp() override
    {
        UnloadTestFixture::SetUp();
        // What graphics start-up makes for empty renderer slots.
        Material::MakeDefaultMaterialForEmptySlots();
        // Each request holds a reference to this sheet, so its count tells how many are alive.
        m_Sheet = ShaderPropertySheet::Create(kMemShader);
    }
    void TearDown() override
    {
        // The scene refuses to clear in pending mode, so a test that turns the mode on must turn
        // it off before it ends.
        GetRendererScene().ClearIntermediateRenderers();
        GetIntermediateRendererManager().ClearAll();
        m_Sheet->Release();
        UnloadTestFixture::TearDown();
    }
    MeshIntermediateRenderer* Request(float x, int32_t meshID = 11)
    {
        Matrix4x4f matrix = Matrix4x4f::identity;
        // Entry (0, 3) is the x translation, so x returns as the centre of the world bounds:
        // Request(2) gives centre 2, while the extent (1, 2, 3) is untouched by a pure
        // translation.
        matrix.Get(0, 3) = x;
        return MeshIntermediateRenderer::Create(matrix, meshID, AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)), 0, 0, 4,
                                                m_Sheet);
    }
    // This holds only while requests are the sole other holders: once a render node takes the
    // sheet too, the result is one too high, so the last test reads the raw count.
    int Alive() const { return m_Sheet->GetRefCount() - 1; }

    ShaderPropertySheet* m_Sheet = nullptr;
};
} // namespace

TEST_F(IntermediateRendererTest, ClearingFromAnIndexKeepsTheEntriesBeforeItAndReleasesTheRest)
{
    IntermediateRenderers list;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(list.Add(Request(float(i))));
    ASSERT_EQ(Alive(), 4);
    EXPECT_FLOAT_EQ(list.GetBounds()[2].m_Center.x, 2.0f);
    EXPECT_EQ(list.GetEntries()[1].layer, 4);

    // 4 equals the count and 9 lies past it; both must leave all four requests.
    for (size_t at : {size_t(4), size_t(9)})
    {
        list.Clear(at);
        EXPECT_EQ(list.GetRendererCount(), 4u) << at;
        EXPECT_EQ(Alive(), 4) << at;
    }
    const IntermediateRenderer* kept = list.GetRenderer(1);
    list.Clear(2);
    EXPECT_EQ(list.GetRendererCount(), 2u);
    EXPECT_EQ(Alive(), 2);
    EXPECT_EQ(list.GetRenderer(1), kept);
    EXPECT_FLOAT_EQ(list.GetBounds()[1].m_Center.x, 1.0f);
    EXPECT_FLOAT_EQ(list.GetBounds()[1].m_Extent.z, 3.0f);
    const RenderNodeListSceneData data = list.GetSceneData();
    EXPECT_EQ(data.count, 2);
    // The scene data points at the list's own entries instead of a copy, and its count was 2 when
    // it was taken, so it has to be fetched again once the list changes.
    EXPECT_EQ(data.entries, list.GetEntries());
    list.Clear(0);
    EXPECT_EQ(Alive(), 0);
}

TEST_F(IntermediateRendererTest, TheManagerKeepsOneListPerCameraAndIgnoresCamerasWithout)
{
    IntermediateRendererManager& manager = GetIntermediateRendererManager();
    // The manager may hold lists from elsewhere, so counts are compared with this one instead of
    // zero.
    const size_t before = manager.GetListCount();
    manager.Clear(123456, 0);
    manager.Remove(123456);
    EXPECT_EQ(manager.GetListCount(), before);
    EXPECT_EQ(manager.Find(123456), nullptr);

    // The reference is used again after a list for another camera is made and after ClearAll, so
    // both must leave this list where it is.
    IntermediateRenderers& first = manager.GetOrCreate(123456);
    EXPECT_EQ(&manager.GetOrCreate(123456), &first);
    first.Add(Request(0));
    first.Add(Request(1));
    manager.GetOrCreate(654321).Add(Request(2));
    manager.Clear(123456, 1);
    EXPECT_EQ(first.GetRendererCount(), 1u);
    EXPECT_EQ(Alive(), 2);
    manager.ClearAll();
    EXPECT_EQ(Alive(), 0);
    // ClearAll empties the lists but does not drop them, so this one still takes a request. Remove
    // then drops list and request, and first must not be used after it.
    first.Add(Request(3));
    manager.Remove(123456);
    EXPECT_EQ(Alive(), 0) << "removing releases the camera's requests";
    EXPECT_EQ(manager.Find(123456), nullptr);
    manager.Remove(654321);
    EXPECT_EQ(manager.GetListCount(), before);
}

TEST_F(IntermediateRendererTest, TheSceneListIsLockedInPendingModeAndClearedOncePerFrame)
{
    RendererScene& scene = GetRendererScene();
    IntermediateRenderers& list = scene.GetIntermediateRenderers();
    list.Add(Request(0));
    GetIntermediateRendererManager().GetOrCreate(777).Add(Request(1));
    scene.SetPendingMode(true);
    EXPECT_TRUE(list.Add(Request(2))) << "requests made in culling callbacks are kept";
    {
        LogCapture capture;
        scene.ClearIntermediateRenderers();
        EXPECT_NE(capture.Text().find("cannot be cleared while culling reads the list"), std::string::npos);
    }
    EXPECT_EQ(list.GetRendererCount(), 2u);
    EXPECT_EQ(Alive(), 3) << "nothing is released while the list is locked";
    scene.SetPendingMode(false);
    EXPECT_TRUE(list.Add(Request(3)));

    // One call empties the scene's list and the per-camera ones, and it needs pending mode to be
    // off for the former.
    ClearImmediateRenderers();
    EXPECT_EQ(list.GetRendererCount(), 0u);
    EXPECT_EQ(GetIntermediateRendererManager().GetOrCreate(777).GetRendererCount(), 0u);
    EXPECT_EQ(Alive(), 0);
}

TEST_F(IntermediateRendererTest, RequestsBecomeNodesWithTheirMeshLayerAndOneMaterial)
{
    IntermediateRenderers list;
    list.Add(Request(5.0f, 42));
    list.Add(ProceduralIntermediateRenderer::Create(Matrix4x4f::identity, AABB(Vector3f(1, 1, 1), Vector3f(2, 2, 2)),
                                                    0, 3, 1, 0, 9, nullptr));
    const int32_t visible[2] = {0, 1};
    // Lists and scene data pair up by index, and the visible indices point into the entries of the
    // matching scene data. The first two pairs are empty with null pointers, so preparing must
    // pass over them and reach the third.
    RenderNodeVisibleList lists[3] = {{nullptr, 0, 0}, {nullptr, 0, 0}, {visible, 2, 0}};
    RenderNodeListSceneData data[3] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, list.GetSceneData()};
    RenderNodeCullResults results;
    results.lists = lists;
    results.sceneData = data;
    results.listCount = 3;
    RenderNodeQueue queue(kMemRenderer);
    ASSERT_TRUE(PrepareRenderNodes(results, 0, queue));
    ASSERT_EQ(queue.GetNodeCount(), 2u);
    const RenderNode& mesh = queue.GetNode(0);
    EXPECT_EQ(mesh.meshWord, 42);
    EXPECT_EQ(mesh.layer, 4);
    EXPECT_FLOAT_EQ(mesh.transformInfo.worldAABB.m_Center.x, 5.0f);
    EXPECT_EQ(mesh.customProperties.sheet, m_Sheet);
    ASSERT_EQ(mesh.materialCount, 1);
    EXPECT_NE(mesh.materials[0].sharedMaterialData, nullptr) << "the default material draws an empty slot";
    EXPECT_EQ(mesh.materials[0].customRenderQueue, -1);
    const RenderNode& procedural = queue.GetNode(1);
    EXPECT_EQ(procedural.layer, 9);
    EXPECT_EQ(procedural.meshWord, 0);
    // The low six bits of the flags hold the renderer type, so the rest is masked off.
    EXPECT_EQ(procedural.rendererData.rendererFlags & 0x3Fu, uint32_t(kRendererIntermediate));
    // The procedural request was given no sheet and adds nothing here. Clearing the queue gives
    // back just the node's reference, which leaves 2.
    EXPECT_EQ(m_Sheet->GetRefCount(), 3) << "the test, the request and the node";
    queue.Clear(true);
    EXPECT_EQ(m_Sheet->GetRefCount(), 2);
}
