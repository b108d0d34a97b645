// Mesh renderers' own nodes through their batch-draw callback: a run of small meshes becomes one
// draw of world-space vertices written by a geometry job into the dynamic buffer, while a run of
// one, or a renderer with odd negative scale, draws through the node's own callback from the
// mesh's buffers.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/BatchGeometryTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderers/MeshFilter.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Position, normal and the first texture coordinate: the 32-byte vertices the capture reads.
constexpr uint32_t kRealBatchChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                                        (1u << kShaderChannelTexCoord0);
// The quad is 1 wide and 2 high, so swapped x and y would show in the captured positions. All four
// corners share z 0, and any other z in a draw comes from the renderer's own place.
const Vector3f kRealBatchCorners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}};
const float kRealBatchUVs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
const uint32_t kRealBatchTriangles[6] = {0, 1, 2, 0, 2, 3};

// Renderers made by MakeAt share one quad mesh. PrepareAndDraw turns them into queue nodes and
// hands the whole run to the batch callback of the first node. The device records what was drawn,
// and the tests compare those records with the mesh or with triangles placed by AppendPlacedQuad.
class MeshRendererBatchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The object model has to run before the mesh and game objects can be created, and the
        // device is installed before the mesh so that it is already there for anything the mesh
        // does with it.
        StartObjectModelForTests();
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        m_Device = TEVRA_NEW(batch_test::BatchCaptureDevice, kMemGfxDevice)();
        InstallGfxDevice(*m_Device);
        m_Mesh = CreateObjectFromCode<::Mesh>(kMemMesh);
        const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        m_Mesh->SetVertices(kRealBatchCorners, 4);
        m_Mesh->SetNormals(normals, 4);
        m_Mesh->SetUV(0, kRealBatchUVs, 2, 4);
        m_Mesh->SetSubMeshCount(1, false);
        // A fatal failure here makes the framework skip the test body, so no test runs on a mesh
        // without indices.
        ASSERT_TRUE(m_Mesh->SetIndices(kRealBatchTriangles, 6, 0, kMeshTopologyTriangles, 0, 0));
    }
    void TearDown() override
    {
        // The queue goes first because its nodes hold references to the mesh's shared data. The
        // renderers follow, then the mesh they point at, and the device last.
        m_Queue.Clear(false);
        // Objects are kept by instance ID, so one that is already gone resolves to null and is
        // skipped instead of being destroyed twice.
        for (int32_t id : m_Objects)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object);
        DestroySingleObject(m_Mesh);
        DestroyGfxDevice();
    }
    // The returned reference belongs to the game object, which is recorded for TearDown. A scale
    // with one negative axis makes the renderer mirrored, while (1, 1, 1) leaves only the
    // translation to check.
    MeshRenderer& MakeAt(const Vector3f& position, const Vector3f& scale)
    {
        GameObject* go = CreateGameObject("Batched", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(go->GetInstanceID());
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<::Mesh>(m_Mesh));
        go->QueryComponent<Transform>()->SetPosition(position);
        go->QueryComponent<Transform>()->SetLocalScale(scale);
        return *go->QueryComponent<MeshRenderer>();
    }
    // The renderers' nodes as the render loop prepares them, then their run drawn as one batch.
    void PrepareAndDraw(const std::vector<MeshRenderer*>& renderers, const std::vector<int32_t>& subMeshes = {})
    {
        // The transforms were changed after the renderers were created. This update carries the
        // changes into their world matrices, and nodes prepared without it could still hold the
        // old places.
        GetRendererUpdateManager().UpdateAll(GetRendererScene());
        m_Entries.clear();
        m_Indices.clear();
        for (MeshRenderer* renderer : renderers)
        {
            RendererSceneEntry entry{};
            entry.renderer = renderer;
            // The index is taken before the entry is added, so the list reads 0, 1, 2 and names
            // each entry in the order given.
            m_Indices.push_back(int32_t(m_Entries.size()));
            m_Entries.push_back(entry);
        }
        // These structures only point into the two vectors. They are built after the loop because
        // a growing vector may move its storage.
        RenderNodeVisibleList list{m_Indices.data(), int32_t(m_Indices.size()), 0};
        RenderNodeListSceneData data{nullptr, m_Entries.data(), int32_t(m_Entries.size())};
        RenderNodeCullResults results;
        results.lists = &list;
        results.sceneData = &data;
        results.listCount = 1;
        m_Queue.Clear(true);
        ASSERT_TRUE(PrepareRenderNodes(results, 0, m_Queue));
        // A fatal assertion leaves only this helper, not the test that called it, so a failure
        // here is followed by the caller's own checks.
        ASSERT_EQ(m_Queue.GetNodeCount(), renderers.size());
        std::vector<RenderBatchItem> items;
        // Item i draws node i. A renderer beyond the end of the sub-mesh list draws sub-mesh 0, so
        // the default empty list means sub-mesh 0 throughout.
        for (uint32_t i = 0; i < m_Queue.GetNodeCount(); ++i)
            items.push_back(RenderBatchItem{i, i < subMeshes.size() ? subMeshes[i] : 0, 0, 0});
        RenderBatchSettings settings;
        settings.dynamicBatching = true;
        const RenderNodeBatch batch{items.data(), int(items.size()), &settings};
        // The callback of the first node receives the complete run, and it reaches the other nodes
        // through the queue and the item indices.
        ASSERT_NE(m_Queue.GetNode(0).batchDrawCallback, nullptr);
        // Draws recorded earlier are dropped so that the tests count only those of this batch.
        m_Device->draws.clear();
        m_Queue.GetNode(0).batchDrawCallback(m_Queue, batch, kRealBatchChannels);
        // The batched vertices are written by a geometry job. The jobs are finished here so that
        // the tests read completed vertices from the recorded draws.
        EndFrameGeometryJobs(*m_Device);
    }
    // The quad's two triangles moved to a renderer's place, as a batch must draw them.
    static void AppendPlacedQuad(std::vector<batch_test::Triangle>& out, const Vector3f& at)
    {
        // Only a translation is applied, so the result fits unit-scale renderers. For t = 1 and c
        // = 1 the index is entry 4, corner 2 at (1, 2, 0); placed at (5, 1, 0) it becomes (6, 3,
        // 0) with texture coordinate (1, 1).
        for (int t = 0; t < 2; ++t)
        {
            // Zeroing the triangle first leaves normal x and y at 0, so setting z alone gives (0,
            // 0, 1).
            batch_test::Triangle triangle{};
            for (int c = 0; c < 3; ++c)
            {
                const uint32_t corner = kRealBatchTriangles[t * 3 + c];
                batch_test::BatchVertex& v = triangle.corners[c];
                const Vector3f p = kRealBatchCorners[corner] + at;
                v.position[0] = p.x;
                v.position[1] = p.y;
                v.position[2] = p.z;
                v.normal[2] = 1.0f;
                v.uv[0] = kRealBatchUVs[corner * 2];
                v.uv[1] = kRealBatchUVs[corner * 2 + 1];
            }
            out.push_back(triangle);
        }
    }

    batch_test::BatchCaptureDevice* m_Device = nullptr;
    ::Mesh* m_Mesh = nullptr;
    RenderNodeQueue m_Queue{kMemRenderer};
    std::vector<int32_t> m_Objects;
    std::vector<RendererSceneEntry> m_Entries;
    std::vector<int32_t> m_Indices;
};
} // namespace

TEST_F(MeshRendererBatchTest, ARunOfSmallMeshesIsOneDrawOfTheirWorldSpaceTriangles)
{
    const Vector3f places[3] = {{0, 0, 0}, {5, 1, 0}, {-3, 0, 4}};
    std::vector<MeshRenderer*> renderers;
    std::vector<batch_test::Triangle> expected;
    for (const Vector3f& at : places)
    {
        renderers.push_back(&MakeAt(at, Vector3f(1, 1, 1)));
        AppendPlacedQuad(expected, at);
    }
    // Taken before any node exists, so it is the count that must return once the queue is cleared.
    const int references = m_Mesh->GetSharedMeshData().GetRefCount();
    PrepareAndDraw(renderers);
    EXPECT_EQ(m_Device->CountCalls("DrawBuffersWithJobFence"), 1u);
    ASSERT_EQ(m_Device->draws.size(), 1u) << "one draw for the whole run";
    // Three quads of 6 indices give 18, and their 4 corners each give 12 vertices: corners stay
    // shared within a quad.
    EXPECT_EQ(m_Device->draws[0].range.indexCount, 18u);
    EXPECT_EQ(m_Device->draws[0].vertices.size(), 12u);
    std::vector<batch_test::Triangle> drawn;
    // Indices are resolved to whole triangles first, so the comparison does not depend on how the
    // batch numbered its vertices.
    batch_test::AppendDrawnTriangles(drawn, m_Device->draws[0]);
    batch_test::ExpectSameTriangles(drawn, expected);
    m_Queue.Clear(true);
    EXPECT_EQ(m_Mesh->GetSharedMeshData().GetRefCount(), references)
        << "the batch's and the nodes' references are given back";
}

TEST_F(MeshRendererBatchTest, ARunOfOneOrAMirroredRendererDrawsFromTheMeshsOwnBuffers)
{
    struct Case
    {
        const char* name;
        std::vector<Vector3f> scales;
        size_t ownDraws;
    };
    // A mirrored renderer leaves the run; the two around it are too far apart to batch alone.
    const Case cases[] = {
        {"one renderer", {{1, 1, 1}}, 1},
        {"mirrored in the middle", {{1, 1, 1}, {-1, 1, 1}, {1, 1, 1}}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<MeshRenderer*> renderers;
        // The renderers stand at x = 0, 4 and 8, one per scale in the case.
        for (size_t i = 0; i < c.scales.size(); ++i)
            renderers.push_back(&MakeAt(Vector3f(float(i) * 4.0f, 0, 0), c.scales[i]));
        PrepareAndDraw(renderers);
        EXPECT_EQ(m_Device->CountCalls("DrawBuffersWithJobFence"), 0u);
        ASSERT_EQ(m_Device->draws.size(), c.ownDraws);
        for (const batch_test::BatchCaptureDevice::Draw& draw : m_Device->draws)
        {
            EXPECT_EQ(draw.range.indexCount, 6u);
            EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3})) << "the mesh's own indices";
        }
        // The nodes let go of the mesh data before their renderers are destroyed. Each case cleans
        // up after itself so that the next one starts with no renderers left over.
        m_Queue.Clear(true);
        for (int32_t id : m_Objects)
            DestroyObjectHighLevel(Object::IDToPointer(id));
        m_Objects.clear();
    }
}

TEST_F(MeshRendererBatchTest, StaticallyBatchedRenderersOfContiguousSubMeshesAreOneRange)
{
    // A combined mesh: two triangles as neighbouring sub-meshes, a strip after them.
    ::Mesh* combined = CreateObjectFromCode<::Mesh>(kMemMesh);
    // Vertices 0 to 2 belong to the first triangle and 3 to 5 to the second; vertex 6 is used by
    // the strip alone.
    const Vector3f positions[7] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}, {9, 9, 0}};
    combined->SetVertices(positions, 7);
    combined->SetSubMeshCount(3, false);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5}, strip[4] = {3, 4, 6, 5};
    ASSERT_TRUE(combined->SetIndices(first, 3, 0, kMeshTopologyTriangles, 0, 0));
    ASSERT_TRUE(combined->SetIndices(second, 3, 1, kMeshTopologyTriangles, 0, 0));
    ASSERT_TRUE(combined->SetIndices(strip, 4, 2, kMeshTopologyTriangleStrip, 0, 0));
    std::vector<MeshRenderer*> renderers;
    for (int i = 0; i < 3; ++i)
    {
        MeshRenderer& renderer = MakeAt(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        renderer.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<::Mesh>(combined));
        // This must follow the change of mesh, because assigning a new mesh ends static batching.
        // Each renderer covers the single sub-mesh i.
        renderer.SetStaticBatchInfo(uint16_t(i), 1);
        renderers.push_back(&renderer);
    }
    PrepareAndDraw(renderers, {0, 1, 2});
    EXPECT_EQ(m_Device->CountCalls("DrawBuffersWithJobFence"), 0u);
    // The two lists merge into one range; the strip opens its own.
    ASSERT_EQ(m_Device->draws.size(), 2u);
    // Two neighbouring lists of 3 indices join into 6, and the vertices they use run from 0 to 5.
    // The strip cannot join them because a draw has one topology.
    EXPECT_EQ(m_Device->draws[0].range.indexCount, 6u);
    EXPECT_EQ(m_Device->draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(m_Device->draws[0].range.firstVertex, 0u);
    EXPECT_EQ(m_Device->draws[0].range.vertexCount, 6u);
    EXPECT_EQ(m_Device->draws[1].range.topology, int32_t(kPrimitiveTriangleStrip));
    EXPECT_EQ(m_Device->draws[1].indices, (std::vector<uint16_t>{3, 4, 6, 5}));
    m_Queue.Clear(true);
    // The renderers are destroyed before the combined mesh they use. TearDown knows nothing of
    // that mesh, so the test has to destroy it itself.
    for (int32_t id : m_Objects)
        DestroyObjectHighLevel(Object::IDToPointer(id));
    m_Objects.clear();
    DestroySingleObject(combined);
}
