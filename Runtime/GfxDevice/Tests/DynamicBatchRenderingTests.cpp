// Dynamic batching: a run of small meshes drawn as one batch shows the same world-space
// triangles, in the same order, as its items drawn one by one; runs stay within the vertex and
// index limits; strips are joined and quads become triangles; with any number of job workers.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/DynamicBatchRendering.h"
#include "Runtime/GfxDevice/MeshBatchRendering.h"
#include "Runtime/GfxDevice/Tests/BatchGeometryTestSupport.h"
#include "Runtime/GfxDevice/Tests/CapturingGfxDevice.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/TestRenderNodes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Testing/JobTestFixture.h"

using namespace batch_test;

namespace
{
// A global because the draw callback is a plain function and carries no pointer to the test.
// BatchRun::Draw sets it to 0 before each run.
int g_SingleDraws = 0;
void CountSingleDraw(const RenderNodeQueue&, uint32_t, uint32_t, int)
{
    ++g_SingleDraws;
}

// Nodes over meshes, one item per node, drawn with dynamic batching on.
struct BatchRun
{
    // The order of these members matters: meshData takes its size from meshes after the move, and
    // nodes refers into queue, so each must come after the one it uses.
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<MeshRenderingData> meshData;
    RenderNodeQueue queue{kMemTempAlloc};
    // A reference into this object's own queue. Together with the pointers that batch holds to
    // items and settings, it means a BatchRun has to stay where it was built.
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    std::vector<RenderBatchItem> items;
    RenderBatchSettings settings;
    RenderNodeBatch batch;

    // Item i draws mesh meshOf[i] with a world matrix of its own.
    BatchRun(std::vector<std::unique_ptr<Mesh>> allMeshes, const std::vector<int>& meshOf)
        : meshes(std::move(allMeshes)), meshData(meshes.size()), items(meshOf.size())
    {
        nodes.resize_initialized(meshOf.size(), MakeTestRenderNode());
        for (size_t m = 0; m < meshes.size(); ++m)
        {
            meshData[m].mesh = &meshes[m]->shared;
            meshData[m].streamCount = 1;
            meshData[m].indexBuffer = reinterpret_cast<GfxBuffer*>(&meshData[m]); // drawn singly only by callback
        }
        for (size_t i = 0; i < meshOf.size(); ++i)
        {
            RenderNode& node = nodes[i];
            // Points into meshData, which must not be resized from here on. Nodes with the same
            // mesh number share one entry.
            node.customData = &meshData[size_t(meshOf[i])];
            node.drawCallback = &CountSingleDraw;
            // Item i is turned by 0.3 * i radians about y; the quaternion takes half the angle, so
            // item 2 uses the sine and cosine of 0.3. Different rotations make a matrix applied to
            // the wrong item visible.
            const float angle = 0.3f * float(i);
            const Quaternionf rotation(0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2));
            // Items 2, 5, 8 and so on get unequal scale factors and the matching transform type.
            // The others are scaled evenly, so longer runs mix both kinds in one batch.
            const bool stretched = i % 3 == 2;
            node.transformInfo.worldMatrix.SetTRS(Vector3f(float(i), -2.0f * float(i), 0.5f),
                                    rotation, stretched ? Vector3f(1.0f, 3.0f, 0.5f) : Vector3f(2.0f, 2.0f, 2.0f));
            node.transformInfo.transformType = stretched ? uint32_t(kTransformNonUniformScale) : 0u;
            items[i] = RenderBatchItem{uint32_t(i), 0, 0, 0};
        }
        settings.dynamicBatching = true;
        batch.slots = items.data();
        batch.slotCount = int(items.size());
        batch.settings = &settings;
    }

    // Builds the expected result straight from the meshes and matrices, without the batching code.
    // The node's data pointer minus the start of meshData gives the mesh number.
    std::vector<Triangle> Singly() const
    {
        std::vector<Triangle> out;
        for (const RenderNode& node : nodes)
        {
            const Mesh& mesh = *meshes[size_t(GetMeshRenderingData(node) - meshData.data())];
            AppendSingleDraw(out, mesh, node.transformInfo.worldMatrix, node.transformInfo.transformType != 0);
        }
        return out;
    }

    // FinishRendering comes while the scope still has the test's device installed, and before the
    // caller looks at the captured draws.
    void Draw(GfxDevice& device)
    {
        MainDeviceScope scope(device);
        g_SingleDraws = 0;
        RenderMeshNodeBatch(queue, batch, 0x13);
        device.FinishRendering();
    }
};

// The first constructor argument differs from mesh to mesh, 17, 18 and so on, while the counts and
// topology are the same for the whole set.
std::vector<std::unique_ptr<Mesh>> Meshes(int count, uint32_t vertices, uint32_t indices, int32_t topology)
{
    std::vector<std::unique_ptr<Mesh>> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::make_unique<Mesh>(uint32_t(17 + i), vertices, indices, topology));
    return out;
}

// Triangles are appended in draw order, so a comparison with Singly also covers the order of items
// across several batches.
std::vector<Triangle> Drawn(const BatchCaptureDevice& device)
{
    std::vector<Triangle> out;
    for (const BatchCaptureDevice::Draw& draw : device.draws)
        AppendDrawnTriangles(out, draw);
    return out;
}

class DynamicBatching : public JobSystemTest
{
};

TEST_P(DynamicBatching, ARunOfListsIsOneDrawOfTheSameTriangles)
{
    // Four items over three meshes: 4 * 6 = 24 indices and 4 * 4 = 16 vertices. A mesh used twice
    // is written twice, because each item has its own matrix. Item 2 has another scale type and
    // still joins the run.
    BatchRun run(Meshes(3, 4, 6, kPrimitiveTriangles), {0, 1, 2, 2});
    BatchCaptureDevice device;
    run.Draw(device);
    EXPECT_EQ(g_SingleDraws, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].range.indexCount, 24u);
    EXPECT_EQ(device.draws[0].range.vertexCount, 16u);
    EXPECT_EQ(device.CountCalls("DrawBuffersWithJobFence"), 1u);
    ExpectSameTriangles(Drawn(device), run.Singly());
    // Each mesh was referenced for the jobs (consecutive items of one mesh share a reference)
    // and handed back after the draw.
    EXPECT_EQ(device.CountCalls("ReleaseSharedGeometryData"), 3u);
    // A count above 1 would mean that a reference taken for the jobs was not given back.
    for (const auto& mesh : run.meshes)
        EXPECT_EQ(mesh->shared.GetRefCount(), 1);
}

// Triangles of a strip alternate in winding, so a strip joined on has to begin at an even
// position. Padding the 5 indices to 6 and adding the joining pair puts the second strip's first
// index at position 8.
TEST_P(DynamicBatching, StripsAreJoinedByRepeatedIndicesAndKeepTheirWinding)
{
    auto meshes = Meshes(1, 6, 5, kPrimitiveTriangleStrip);
    auto second = Meshes(2, 6, 4, kPrimitiveTriangleStrip);
    // The second mesh of the new set is taken, not the first, since that one would share the
    // constructor argument 17 with the mesh already there.
    meshes.push_back(std::move(second[1]));
    BatchRun run(std::move(meshes), {0, 1});
    BatchCaptureDevice device;
    run.Draw(device);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangleStrip);
    // 5 indices and the odd repeat, then the joining pair and 4: 6 + (2 + 4).
    EXPECT_EQ(device.draws[0].range.indexCount, 12u);
    ExpectSameTriangles(Drawn(device), run.Singly());
}

TEST_P(DynamicBatching, QuadsBecomeTriangleLists)
{
    // Eight indices are two quads, each giving two triangles of three indices: 2 * 6 = 12 an item
    // and 24 for both.
    BatchRun run(Meshes(2, 8, 8, kPrimitiveQuads), {0, 1});
    BatchCaptureDevice device;
    run.Draw(device);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].range.topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].range.indexCount, 24u) << "8 quad indices make 12 triangle indices per item";
    ExpectSameTriangles(Drawn(device), run.Singly());
}

TEST_P(DynamicBatching, RunsStayBelow65536VerticesAndAtMost32000Indices)
{
    {
        // 300-vertex meshes: 218 fit below 65536 vertices, the rest make a second batch.
        BatchRun run(Meshes(1, 300, 6, kPrimitiveTriangles), std::vector<int>(230, 0));
        BatchCaptureDevice device;
        run.Draw(device);
        ASSERT_EQ(device.draws.size(), 2u);
        // 218 * 300 is 65400; one more mesh would make 65700. The remaining 230 - 218 = 12 meshes
        // go to the second draw. All 230 together have only 1380 indices, so the vertex limit
        // alone causes the split.
        EXPECT_EQ(device.draws[0].range.vertexCount, 218u * 300u);
        EXPECT_EQ(device.draws[1].range.vertexCount, 12u * 300u);
        ExpectSameTriangles(Drawn(device), run.Singly());
    }
    {
        // 900-index meshes: 35 make 31500 indices; a 36th would pass 32000.
        BatchRun run(Meshes(2, 30, 900, kPrimitiveTriangles), std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                                                                 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                                                                 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,
                                                                                 0, 1, 0, 1});
        BatchCaptureDevice device;
        run.Draw(device);
        ASSERT_EQ(device.draws.size(), 2u);
        // 35 * 900 is 31500, while 36 * 900 would be 32400. Of the 40 items 5 are left, 4500
        // indices. With 1200 vertices in total the vertex limit plays no part here.
        EXPECT_EQ(device.draws[0].range.indexCount, 31500u);
        EXPECT_EQ(device.draws[1].range.indexCount, 4500u);
        ExpectSameTriangles(Drawn(device), run.Singly());
    }
}

TEST_P(DynamicBatching, ARunOfOneIsDrawnSingly)
{
    BatchRun run(Meshes(2, 4, 6, kPrimitiveTriangles), {0, 1});
    // The differing transform type keeps the two items from sharing a run, which leaves two runs
    // of one item each.
    run.nodes[1].transformInfo.transformType = kTransformOddNegativeScale;
    BatchCaptureDevice device;
    run.Draw(device);
    EXPECT_EQ(g_SingleDraws, 2);
    EXPECT_TRUE(device.draws.empty());
}

// The parameter is the number of job workers; the results must be the same for both.
INSTANTIATE_TEST_SUITE_P(Workers, DynamicBatching, testing::Values(1, 7));

// Each index has the mesh's lowest vertex subtracted and the output base vertex added. The return
// value counts the padding too, so a caller can advance its output position by it.
TEST(DynamicBatchIndices, CopyRebasesJoinsStripsAndRepeatsTheOddEnd)
{
    const uint16_t strip[5] = {10, 11, 12, 13, 14};
    uint16_t out[16] = {};
    // First strip of the buffer (base vertex 0), read from vertex 10 on.
    EXPECT_EQ(CopyBatchIndices(out, strip, 0, 5, 10, 0, true), 6u);
    // 14 - 10 + 0 gives 4, and as five indices are odd, that last one is written again.
    EXPECT_EQ(std::vector<uint16_t>(out, out + 6), (std::vector<uint16_t>{0, 1, 2, 3, 4, 4}));
    // A second strip at output vertex 20: the last index repeated, then its own first.
    const uint16_t next[4] = {3, 4, 5, 6};
    EXPECT_EQ(CopyBatchIndices(out + 6, next, 0, 4, 3, 20, true), 6u);
    // The leading 4 is the index written just before this output position, so a strip with a
    // non-zero base needs an earlier strip directly in front of it. The first own index is 3 - 3 +
    // 20 = 20, once for the join and once for the strip.
    EXPECT_EQ(std::vector<uint16_t>(out + 6, out + 12), (std::vector<uint16_t>{4, 20, 20, 21, 22, 23}));
    // Lists are rebased only.
    const uint16_t list[3] = {7, 8, 9};
    // With the strip flag off, the odd count of 3 is not padded and nothing is joined, although
    // the base vertex is 100.
    EXPECT_EQ(CopyBatchIndices(out, list, 0, 3, 7, 100, false), 3u);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{100, 101, 102}));
    EXPECT_EQ(DynamicBatchOutputIndexCount(kPrimitiveQuads, 8, true), 12u);
    // The last argument tells whether the item is the first of its batch: 5 is padded to 6 there,
    // while 4 later on needs no padding but gains the joining pair, 4 + 2 = 6. These counts must
    // agree with what CopyBatchIndices writes.
    EXPECT_EQ(DynamicBatchOutputIndexCount(kPrimitiveTriangleStrip, 5, true), 6u);
    EXPECT_EQ(DynamicBatchOutputIndexCount(kPrimitiveTriangleStrip, 4, false), 6u);
}
} // namespace
