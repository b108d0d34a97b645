// The mesh renderer on the null device: its nodes (none without a mesh; flags 0 from its own fill,
// 3 and 1 from the prepare callbacks), the mesh block whose references the queue drops, one
// indexed draw of the sub-mesh's range, local bounds around exactly its sub-mesh range while
// statically batched, a new mesh ending static batching, a deleted mesh dropping the cached one,
// and the first update after entering the scene keeping the previous matrix equal.
#include <gtest/gtest.h>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestFixture.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Nodes can be made in two ways here: Prepare runs the prepare callbacks over a visible list, and
// FillOwn asks one renderer to fill a node itself. Both clear the queue first, so nodes from an
// earlier call must not be used afterwards.
class MeshRendererNodeTest : public MeshTest
{
protected:
    void TearDown() override
    {
        // The nodes release their mesh references first, then the renderers go, and the base
        // fixture is taken down last, once no renderer made here uses its meshes.
        m_Queue.Clear(false);
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        MeshTest::TearDown();
    }
    // A drawn game object; the mesh has three sub-meshes of one triangle each, far apart.
    MeshRenderer& MakeDrawn(const char* name, Mesh* mesh)
    {
        // A null mesh is allowed and gives a renderer with nothing to draw, which the tests use
        // for the case without a node.
        GameObject* go = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        return *go->QueryComponent<MeshRenderer>();
    }
    Mesh* ThreeTriangles()
    {
        // Nine vertices form the three separate triangles. The tenth, at x = -50, is used only by
        // a fourth sub-mesh, the degenerate triangle 9, 9, 9. It is an outlier that shows at once
        // whether bounds took in a sub-mesh they should leave out.
        const std::vector<Vector3f> positions = {{0, 0, 0},  {1, 0, 0},  {0, 1, 0},  {10, 0, 0}, {11, 0, 0},
                                                 {10, 2, 0}, {0, 0, 20}, {1, 0, 20}, {0, 4, 20}, {-50, 0, 0}};
        Mesh* mesh = NewMesh("Three");
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(4, false);
        const uint32_t tris[4][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 9, 9}};
        // A non-fatal check is used because the fatal ones return without a value and cannot stand
        // in a function that returns a pointer.
        for (int s = 0; s < 4; ++s)
            EXPECT_TRUE(mesh->SetIndices(tris[s], 3, s, kMeshTopologyTriangles, 0, 0));
        return mesh;
    }
    // Prepares nodes for the renderers as one visible list.
    bool Prepare(const std::vector<MeshRenderer*>& renderers)
    {
        m_Entries.clear();
        m_Indices.clear();
        for (MeshRenderer* renderer : renderers)
        {
            RendererSceneEntry entry{};
            entry.renderer = renderer;
            m_Indices.push_back(int32_t(m_Entries.size()));
            m_Entries.push_back(entry);
        }
        // The list and the scene data are members that point into the member vectors, so they
        // outlast this call. They are set after the loop, when the vectors no longer grow.
        m_List = RenderNodeVisibleList{m_Indices.data(), int32_t(m_Indices.size()), 0};
        m_Data = RenderNodeListSceneData{nullptr, m_Entries.data(), int32_t(m_Entries.size())};
        RenderNodeCullResults results;
        results.lists = &m_List;
        results.sceneData = &m_Data;
        results.listCount = 1;
        m_Queue.Clear(true);
        // The node count may be smaller than the number of renderers, because a renderer without a
        // mesh gets no node. Callers therefore check the count as well as this result.
        return PrepareRenderNodes(results, 0, m_Queue);
    }
    RenderNode& FillOwn(MeshRenderer& renderer, int32_t& index)
    {
        m_Queue.Clear(true);
        // The renderer writes into an existing slot, so one default node has to be in the array
        // before it is asked to fill index 0.
        m_Queue.GetNodeArray().resize_initialized(1, RenderNode{});
        // The cursor is made anew from the queue's own allocator after the clear, so that it does
        // not continue in pages of an earlier fill.
        m_Cursor = PageAllocatorCursor(m_Queue.GetPageAllocator());
        index = renderer.AddAsRenderNode(m_Queue, RenderNodePrepareInfo{0, 0, &m_Cursor, nullptr});
        // When the index comes back as -1 this is still the default node, so callers look at the
        // index before reading it.
        return m_Queue.GetNode(0);
    }

    RenderNodeQueue m_Queue{kMemRenderer};
    PageAllocatorCursor m_Cursor;
    std::vector<int32_t> m_Objects;
    std::vector<RendererSceneEntry> m_Entries;
    std::vector<int32_t> m_Indices;
    RenderNodeVisibleList m_List{};
    RenderNodeListSceneData m_Data{};
};
} // namespace

TEST_F(MeshRendererNodeTest, ItsOwnFillGivesTheMeshBlockCallbacksAndFlagsZero)
{
    MeshRenderer& bare = MakeDrawn("Bare", nullptr);
    int32_t index = 0;
    FillOwn(bare, index);
    EXPECT_EQ(index, -1) << "no mesh, no node";

    Mesh* mesh = NewMesh(Quad(), {0, 1, 2, 0, 2, 3});
    MeshRenderer& renderer = MakeDrawn("Quad", mesh);
    EXPECT_EQ(renderer.GetCachedMesh(), mesh);
    // The count is taken after the renderer has its mesh, so the later difference of 1 is the
    // node's reference alone.
    const int references = mesh->GetSharedMeshData().GetRefCount();
    const RenderNode& node = FillOwn(renderer, index);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(node.nodeFlags, 0);
    EXPECT_EQ(node.meshWord, int32_t(mesh->GetMeshID()));
    const MeshRenderingData* data = GetMeshRenderingData(node);
    ASSERT_NE(data, nullptr);
    // The block points at the shared data and not at the mesh object, which is why it needs a
    // reference of its own while the node lives.
    EXPECT_EQ(data->mesh, &mesh->GetSharedMeshData());
    EXPECT_EQ(data->vertexFormat, mesh->GetVertexFormat());
    EXPECT_NE(data->indexBuffer, nullptr) << "the mesh was uploaded for drawing";
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), references + 1);
    EXPECT_EQ(node.drawCallback, &DrawUtil::DrawMeshNode);
    EXPECT_NE(node.batchDrawCallback, nullptr);

    // One indexed draw of the sub-mesh's range.
    const size_t before = m_Device->CountCalls("DrawBuffers");
    // The calls are compared before and after because the device's counter keeps running. One
    // sub-mesh must add exactly one draw.
    node.drawCallback(m_Queue, 0, 1, 0);
    EXPECT_EQ(m_Device->CountCalls("DrawBuffers"), before + 1);
    MeshDrawBuffers draw;
    // The same preparation is run by hand to look at the range: the quad's 6 indices, starting at
    // byte 0 of the index buffer.
    ASSERT_TRUE(data->PrepareDraw(*m_Device, 0, 1, draw));
    EXPECT_EQ(draw.indexBuffer, data->indexBuffer);
    EXPECT_EQ(draw.range.indexCount, 6u);
    EXPECT_EQ(draw.range.firstIndexByte, 0u);

    // This clear ends the node and its block, so neither is read below; only the mesh's own count
    // is.
    m_Queue.Clear(true);
    EXPECT_EQ(mesh->GetSharedMeshData().GetRefCount(), references) << "the clean-up drops the block's reference";
}

TEST_F(MeshRendererNodeTest, ThePrepareCallbacksSetFlagsThreeOrOneWhenStaticallyBatched)
{
    Mesh* mesh = ThreeTriangles();
    MeshRenderer& loose = MakeDrawn("Loose", mesh);
    MeshRenderer& batched = MakeDrawn("Batched", mesh);
    batched.SetStaticBatchInfo(0, 3);
    MeshRenderer& bare = MakeDrawn("Bare", nullptr);
    // The bare renderer stands in the middle on purpose. The nodes must close up behind it, which
    // puts the batched renderer at node 1 and not at 2.
    ASSERT_TRUE(Prepare({&loose, &bare, &batched}));
    ASSERT_EQ(m_Queue.GetNodeCount(), 2u) << "the renderer without a mesh is skipped";
    EXPECT_EQ(m_Queue.GetNode(0).rendererInstanceID, loose.GetInstanceID());
    EXPECT_EQ(m_Queue.GetNode(0).nodeFlags, 3);
    EXPECT_EQ(m_Queue.GetNode(1).rendererInstanceID, batched.GetInstanceID());
    // The two flag values differ by 2, the bit that the statically batched renderer does not get.
    EXPECT_EQ(m_Queue.GetNode(1).nodeFlags, 1);
    // The node carries the batch range itself, so it can be read without going back to the
    // renderer.
    EXPECT_EQ(m_Queue.GetNode(1).rendererData.staticBatchInfo.subMeshCount, 3);
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_NE(GetMeshRenderingData(m_Queue.GetNode(i)), nullptr) << i;
        EXPECT_EQ(m_Queue.GetNode(i).meshWord, int32_t(mesh->GetMeshID())) << i;
    }
}

TEST_F(MeshRendererNodeTest, StaticBatchBoundsEncloseExactlyTheRenderersSubMeshes)
{
    Mesh* mesh = ThreeTriangles();
    MeshRenderer& renderer = MakeDrawn("Batched", mesh);
    renderer.SetStaticBatchInfo(0, 3);
    AABB local;
    // Bounds are stored as centre and half size, so the checks rebuild the edges. An x range of 0
    // to 11 is centre 5.5 with extent 5.5.
    ASSERT_TRUE(renderer.GetLocalBounds(local));
    // Sub-meshes 0-2 span x 0..11, y 0..4, z 0..20; sub-mesh 3 (at x -50) is outside the range.
    EXPECT_FLOAT_EQ(local.m_Center.x - local.m_Extent.x, 0.0f);
    EXPECT_FLOAT_EQ(local.m_Center.x + local.m_Extent.x, 11.0f);
    EXPECT_FLOAT_EQ(local.m_Center.y + local.m_Extent.y, 4.0f);
    EXPECT_FLOAT_EQ(local.m_Center.z + local.m_Extent.z, 20.0f);
    // First sub-mesh 1 and count 1 select the second triangle alone, with x from 10 to 11 and y
    // from 0 to 2.
    renderer.SetStaticBatchInfo(1, 1);
    ASSERT_TRUE(renderer.GetLocalBounds(local));
    EXPECT_FLOAT_EQ(local.m_Center.x - local.m_Extent.x, 10.0f);
    EXPECT_FLOAT_EQ(local.m_Center.y + local.m_Extent.y, 2.0f);
    // A count of 0 means no static batching, so the outlier counts again: x runs from -50 to 11,
    // centre -19.5 with extent 30.5.
    renderer.SetStaticBatchInfo(0, 0);
    ASSERT_TRUE(renderer.GetLocalBounds(local));
    EXPECT_FLOAT_EQ(local.m_Center.x - local.m_Extent.x, -50.0f) << "the whole mesh";
}

TEST_F(MeshRendererNodeTest, ANewMeshEndsStaticBatchingAndADeletedMeshIsDropped)
{
    Mesh* first = ThreeTriangles();
    MeshRenderer& renderer = MakeDrawn("Renderer", first);
    EXPECT_EQ(renderer.GetStaticBatchFirstSubMesh(), 0);
    renderer.SetStaticBatchInfo(1, 2);
    // Setting the batch range also records which mesh it was made for.
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), first->GetInstanceID());
    Mesh* second = NewMesh(Quad(), {0, 1, 2});
    // The change goes through the filter, and the renderer reacts at once: its range and recorded
    // mesh are reset without an update in between.
    renderer.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(second));
    EXPECT_EQ(renderer.GetStaticBatchSubMeshCount(), 0) << "a new mesh invalidates static batching";
    EXPECT_EQ(renderer.GetStaticBatchMeshID(), 0);
    EXPECT_EQ(renderer.GetCachedMesh(), second);

    // The mesh is taken off the fixture's list because the test destroys it itself.
    m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), second->GetInstanceID()));
    DestroySingleObject(second);
    // The renderer must not keep a pointer to the destroyed mesh. With none cached, its own fill
    // reports -1 as for a renderer that never had one.
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    int32_t index = 0;
    FillOwn(renderer, index);
    EXPECT_EQ(index, -1);
}

TEST_F(MeshRendererNodeTest, TheFirstUpdateAfterEnteringTheSceneKeepsThePreviousMatrixEqual)
{
    Mesh* mesh = NewMesh(Quad(), {0, 1, 2});
    MeshRenderer& renderer = MakeDrawn("Moved", mesh);
    renderer.QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    ASSERT_TRUE(renderer.IsInScene());
    GetRendererUpdateManager().UpdateAll(GetRendererScene());
    // This accessor returns what the update stored and calculates nothing, so the test sees the
    // work of UpdateAll.
    const TransformInfo& info = renderer.GetTransformInfoNoUpdate();
    EXPECT_FLOAT_EQ(info.worldMatrix.Get(0, 3), 3.0f);
    // The bytes are compared, so the matrices must be identical and not merely close. A previous
    // matrix left at the origin would make the object seem to have moved 3 units in its first
    // frame.
    EXPECT_EQ(std::memcmp(&info.prevWorldMatrix, &info.worldMatrix, sizeof(Matrix4x4f)), 0);
}

TEST_F(MeshRendererNodeTest, AStaticallyBatchedRendererTakesItsMatrixFromTheBatchRoot)
{
    Mesh* mesh = ThreeTriangles();
    MeshRenderer& renderer = MakeDrawn("Batched", mesh);
    GameObject* root = CreateGameObject("Root", "Transform", nullptr);
    m_Objects.push_back(root->GetInstanceID());
    root->QueryTransform()->SetPosition(Vector3f(7.0f, 0.0f, 0.0f));
    // The range is set while no root is assigned, which gives the first case its starting state.
    renderer.SetStaticBatchInfo(0, 2);
    struct Case
    {
        const char* name;
        bool withRoot;
        float x;
    };
    // Without a loaded root the hidden identity transform is used.
    for (const Case& c : {Case{"no root", false, 0.0f}, Case{"root", true, 7.0f}})
    {
        SCOPED_TRACE(c.name);
        renderer.m_StaticBatchRoot = c.withRoot ? PPtr<Transform>(root->QueryTransform()) : PPtr<Transform>();
        // The renderer's own x is 3 and then 2, never the expected 0 or 7, so using its own
        // transform would fail either case. Moving it also gives each UpdateAll a change to
        // process.
        renderer.QueryComponent<Transform>()->SetPosition(Vector3f(c.withRoot ? 2.0f : 3.0f, 0.0f, 0.0f));
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        EXPECT_FLOAT_EQ(renderer.GetTransformInfoNoUpdate().worldMatrix.Get(0, 3), c.x);
        // The scene keeps its own array of bounds by handle, and it must agree with the renderer's
        // after the same update.
        EXPECT_FLOAT_EQ(GetRendererScene().GetBounds()[renderer.GetSceneHandle()].m_Center.x,
                        renderer.GetTransformInfoNoUpdate().worldAABB.m_Center.x);
    }
}

TEST_F(MeshRendererNodeTest, AdditionalStreamsAreLeftOutOfBatchedPrepareFillsAndTheirDeletionDropsBothMeshes)
{
    Mesh* mesh = ThreeTriangles();
    Mesh* extra = NewMesh("Extra");
    // Ten vertices match the ten of the main mesh, so the extra stream has one element for each.
    extra->SetVertices(std::vector<Vector3f>(10, Vector3f(0, 0, 0)).data(), 10);
    MeshRenderer& renderer = MakeDrawn("Streams", mesh);
    renderer.SetAdditionalVertexStreams(extra);
    ASSERT_EQ(renderer.GetCachedAdditionalVertexStreams(), extra);
    renderer.SetStaticBatchInfo(0, 1);

    ASSERT_TRUE(Prepare({&renderer}));
    ASSERT_EQ(m_Queue.GetNodeCount(), 1u);
    EXPECT_EQ(GetMeshRenderingData(m_Queue.GetNode(0))->additionalStreams, nullptr) << "statically batched";
    int32_t index = 0;
    // The renderer is still statically batched here, yet its own fill includes the additional
    // stream that the prepare callbacks leave out.
    const RenderNode& own = FillOwn(renderer, index);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(GetMeshRenderingData(own)->additionalStreams, &extra->GetSharedMeshData());
    EXPECT_EQ(GetMeshRenderingData(own)->additionalVertexFormat, extra->GetVertexFormat());
    // The node's references to both meshes are released before the extra mesh is destroyed.
    m_Queue.Clear(true);

    m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), extra->GetInstanceID()));
    DestroySingleObject(extra);
    EXPECT_EQ(renderer.GetCachedAdditionalVertexStreams(), nullptr);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr) << "the renderer is skipped until it resolves its meshes again";
    // Either outcome of the preparation is accepted as long as no node comes out of it.
    ASSERT_TRUE(Prepare({&renderer}) || m_Queue.GetNodeCount() == 0);
    EXPECT_EQ(m_Queue.GetNodeCount(), 0u);
    // The main mesh was never destroyed, only dropped from the cache, so resolving again finds it.
    renderer.UpdateCachedMesh();
    EXPECT_EQ(renderer.GetCachedMesh(), mesh);
}
