// The device's own dynamic batch: meshes moved into world space and rebased into one chunk,
// drawn once with the identity world matrix and counted in the frame statistics.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/Tests/CapturingGfxDevice.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// Positions only: 12 bytes a vertex in and out.
constexpr uint64_t kPositionsOnly = uint64_t(12) << 48;

// Moves along x alone, so the x coordinates are enough to tell which mesh a drawn vertex came
// from.
Matrix4x4f Translation(float x)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, 0, 0));
    return m;
}

const float kTriangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const float kQuad[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// Reads back the indices of the latest chunk of the dynamic buffer, so it has to be called before
// another chunk is made. The offset is in bytes, the count in indices of 2 bytes each.
std::vector<uint16_t> DrawnIndices(CapturingDevice& device)
{
    const DynamicVBOChunkDescription& chunk = device.GetDynamicVBO().GetLastChunk();
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(chunk.indexBuffer) + chunk.indexOffset;
    std::vector<uint16_t> indices(chunk.indexCount);
    memcpy(indices.data(), bytes, indices.size() * 2);
    return indices;
}

// Steps 12 bytes a vertex, the output size of kPositionsOnly, and takes the first float of each.
// Another vertex layout would need another step.
std::vector<float> DrawnPositionsX(CapturingDevice& device)
{
    const DynamicVBOChunkDescription& chunk = device.GetDynamicVBO().GetLastChunk();
    const uint8_t* bytes = NullGfxDevice::GetBufferBytes(chunk.vertexBuffer) + chunk.vertexOffset;
    std::vector<float> x;
    for (uint32_t i = 0; i < chunk.vertexCount; ++i)
    {
        float value;
        memcpy(&value, bytes + i * 12, 4);
        x.push_back(value);
    }
    return x;
}

TEST(DeviceDynamicBatchTest, MeshesAreDrawnOnceInWorldSpaceAndCounted)
{
    CapturingDevice device;
    const uint16_t indices[3] = {0, 1, 2};
    // The two sixes are exactly what two triangles need: 2 * 3 vertices and 2 * 3 indices.
    device.BeginDynamicBatching(1, 1, 12, nullptr, 6, 6, kPrimitiveTriangles);
    device.DynamicBatchMesh(Translation(10), reinterpret_cast<const uint8_t*>(kTriangle), 0, 3, indices, 3,
                            kPositionsOnly, 0, 0);
    device.DynamicBatchMesh(Translation(20), reinterpret_cast<const uint8_t*>(kTriangle), 0, 3, indices, 3,
                            kPositionsOnly, 0, 0);
    device.EndDynamicBatching(kOddNegativeScaleTransform);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(kPrimitiveTriangles, device.draws[0].topology);
    EXPECT_EQ(6u, device.draws[0].indexCount);
    // The second mesh also comes with indices 0, 1, 2. Three vertices lie before it in the chunk,
    // so they become 3, 4, 5.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 4, 5}), DrawnIndices(device));
    // The triangle's x values 0, 1, 0 are moved by 10 for the first mesh and by 20 for the second.
    EXPECT_EQ((std::vector<float>{10, 11, 10, 20, 21, 20}), DrawnPositionsX(device));
    ASSERT_FALSE(device.worldMatrices.empty());
    // The vertices are already in world space; any other matrix at the draw would transform them a
    // second time.
    EXPECT_EQ(0, memcmp(&Matrix4x4f::identity, &device.worldMatrices.back(), sizeof(Matrix4x4f)));
    // The transform type comes from EndDynamicBatching, since the meshes themselves are added
    // without one.
    EXPECT_EQ(kOddNegativeScaleTransform, device.transformTypes.back());
    const GfxDeviceStats::DrawCounters& stats = device.GetFrameStats().draws;
    EXPECT_EQ(1u, stats.dynamicBatches);
    EXPECT_EQ(2u, stats.dynamicBatchedMeshes);
    EXPECT_EQ(2u, stats.dynamicBatchedTriangles);
    EXPECT_EQ(6u, stats.dynamicBatchedVertices);
}

TEST(DeviceDynamicBatchTest, QuadsBecomeTwoTrianglesEach)
{
    CapturingDevice device;
    const uint16_t indices[4] = {0, 1, 2, 3};
    // The limits count what the meshes bring in, 2 * 4 vertices and 2 * 4 quad indices, although
    // 12 indices are written in the end.
    device.BeginDynamicBatching(1, 1, 12, nullptr, 8, 8, kPrimitiveQuads);
    device.DynamicBatchMesh(Translation(0), reinterpret_cast<const uint8_t*>(kQuad), 0, 4, indices, 4, kPositionsOnly,
                            0, 0);
    device.DynamicBatchMesh(Translation(5), reinterpret_cast<const uint8_t*>(kQuad), 0, 4, indices, 4, kPositionsOnly,
                            0, 0);
    device.EndDynamicBatching(0);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(kPrimitiveTriangles, device.draws[0].topology) << "quads are drawn as triangles";
    // A quad a, b, c, d turns into a, b, c and a, c, d, which keeps its winding. The second quad
    // is the same pattern with 4 added for the vertices before it.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), DrawnIndices(device));
    EXPECT_EQ(4u, device.GetFrameStats().draws.dynamicBatchedTriangles);
}

TEST(DeviceDynamicBatchTest, AMeshBeyondTheBatchIsRefusedAndNothingOpenIsIgnored)
{
    CapturingDevice device;
    const uint16_t indices[3] = {0, 1, 2};
    // No batch open: nothing happens.
    device.DynamicBatchMesh(Translation(1), reinterpret_cast<const uint8_t*>(kTriangle), 0, 3, indices, 3,
                            kPositionsOnly, 0, 0);
    // Ending without a batch must not issue an empty draw or count one in the statistics.
    device.EndDynamicBatching(0);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(0u, device.GetFrameStats().draws.dynamicBatches);

    // The limits 4 and 3 admit one triangle with its 3 vertices and 3 indices. A second would
    // bring both totals to 6.
    device.BeginDynamicBatching(1, 1, 12, nullptr, 4, 3, kPrimitiveTriangles);
    device.DynamicBatchMesh(Translation(1), reinterpret_cast<const uint8_t*>(kTriangle), 0, 3, indices, 3,
                            kPositionsOnly, 0, 0);
    // Capturing starts after the accepted mesh, so the message found below can only come from the
    // second one.
    LogCapture log;
    device.DynamicBatchMesh(Translation(2), reinterpret_cast<const uint8_t*>(kTriangle), 0, 3, indices, 3,
                            kPositionsOnly, 0, 0);
    EXPECT_NE(std::string::npos, log.Text().find("do not fit the batch"));
    // The refusal leaves the batch open and usable: the mesh accepted earlier is still drawn, and
    // the refused one adds neither indices nor a count.
    device.EndDynamicBatching(0);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(3u, device.draws[0].indexCount);
    EXPECT_EQ(1u, device.GetFrameStats().draws.dynamicBatchedMeshes);
}

TEST(DeviceDynamicBatchTest, BatchingStatsCountOneBatchedDrawEach)
{
    CapturingDevice device;
    // No batch is opened around these calls; each simply adds one to the frame's count.
    device.AddBatchingStats();
    device.AddBatchingStats();
    EXPECT_EQ(2u, device.GetFrameStats().draws.batchedDrawCalls);
}
} // namespace
