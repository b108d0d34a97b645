// The threaded client's dynamic buffer and geometry jobs: chunks and dynamic batches reach the
// real device as they do without a render thread, in every threading mode and through a ring
// smaller than the chunks.
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/MeshBatchRendering.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/BatchGeometryTestSupport.h"
#include "Runtime/GfxDevice/Tests/CapturingGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodeBatch.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/Tests/TestRenderNodes.h"

using namespace batch_test;

namespace
{
// The device of a threading mode over a real device: the real one in mode 0, a client without a
// render thread in mode 1, with one in mode 2.
struct ModeSetup
{
    ModeSetup(int mode, NullGfxDevice* realDevice, size_t ringSize) : real(realDevice)
    {
        if (mode == 0)
            device = real;
        else
        {
            client = CreateGfxDeviceClient(real, mode == 2, ringSize);
            device = client;
        }
    }
    ~ModeSetup()
    {
        if (client != nullptr)
            TEVRA_DELETE(client, kMemGfxDevice);
        else
            TEVRA_DELETE(real, kMemGfxDevice);
    }
    NullGfxDevice* real;
    GfxDeviceClient* client = nullptr;
    GfxDevice* device = nullptr;
};

struct Step
{
    uint32_t vertexStride, maxVertices, vertices, maxIndices, indices;
    int renderMode;
};

// Chunks of several shapes: indexed, without indices, released empty, asking for indices and
// released without any, and one of 3 MiB.
const Step kSteps[] = {
    {32, 10, 8, 12, 12, kPrimitiveTriangles}, {16, 6, 6, 0, 0, kPrimitiveLines},
    {24, 4, 0, 6, 0, kPrimitiveTriangles},    {12, 9, 9, 6, 0, kPrimitiveTriangles},
    {48, 65536, 65536, 3, 3, kPrimitiveTriangles}, {20, 3, 3, 3, 3, kPrimitiveTriangleStrip},
};

int g_Declaration; // any address stands for the vertex declaration

// What the real device drew from each chunk: topology, counts, and the bytes it read.
struct DrawnChunk
{
    int32_t topology;
    uint32_t vertexCount, indexCount;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indices;
    bool operator==(const DrawnChunk& o) const
    {
        return topology == o.topology && vertexCount == o.vertexCount && indexCount == o.indexCount &&
               vertexBytes == o.vertexBytes && indices == o.indices;
    }
};

std::vector<DrawnChunk> RunChunks(int mode, size_t ringSize)
{
    BatchCaptureDevice* real = TEVRA_NEW(BatchCaptureDevice, kMemGfxDevice)();
    ModeSetup setup(mode, real, ringSize);
    DynamicVBO& vbo = setup.device->GetDynamicVBO();
    uint8_t value = 1;
    for (const Step& step : kSteps)
    {
        DynamicVBOChunk chunk;
        EXPECT_TRUE(vbo.GetChunk(step.vertexStride, step.maxVertices, 2, step.maxIndices, uint32_t(step.renderMode), chunk));
        EXPECT_EQ(chunk.vertices != nullptr, step.maxVertices > 0);
        EXPECT_EQ(chunk.indices != nullptr, step.maxIndices > 0);
        for (uint32_t i = 0; i < step.vertices * step.vertexStride; ++i)
            static_cast<uint8_t*>(chunk.vertices)[i] = uint8_t(value + i * 7);
        for (uint32_t i = 0; i < step.indices; ++i)
            static_cast<uint16_t*>(chunk.indices)[i] = uint16_t(i % (step.vertices + 1));
        vbo.ReleaseChunk(step.vertices, step.indices);
        vbo.DrawChunk(&g_Declaration);
        ++value;
    }
    DynamicVBOChunk empty;
    EXPECT_TRUE(vbo.GetChunk(16, 0, 2, 0, kPrimitiveTriangles, empty)) << "nothing asked, nothing given";
    EXPECT_EQ(empty.vertices, nullptr);
    EXPECT_EQ(empty.indices, nullptr);
    vbo.ReleaseChunk(0, 0);
    vbo.DrawChunk(&g_Declaration);
    setup.device->FinishRendering();
    std::vector<DrawnChunk> drawn;
    for (const BatchCaptureDevice::Draw& draw : real->draws)
        drawn.push_back(DrawnChunk{draw.range.topology, draw.range.vertexCount, draw.range.indexCount,
                                   draw.vertexBytes, draw.indices});
    return drawn;
}

TEST(ThreadedDynamicVBO, ChunksReachTheRealBufferAsTheyDoDirectly)
{
    const std::vector<DrawnChunk> direct = RunChunks(0, 0);
    // Drawn: the indexed chunk, the one without indices, the large one and the strip; not the
    // one released empty nor the one that asked for indices and got none.
    ASSERT_EQ(direct.size(), 4u);
    EXPECT_EQ(direct[0].indexCount, 12u);
    EXPECT_EQ(direct[1].topology, kPrimitiveLines);
    EXPECT_EQ(direct[1].vertexBytes.size(), 6u * 16u);
    EXPECT_EQ(direct[2].vertexBytes.size(), 65536u * 48u);
    EXPECT_EQ(direct[3].vertexCount, 3u);
    const std::pair<int, size_t> runs[] = {{1, GfxDeviceClient::kMainRingSize}, {2, GfxDeviceClient::kMainRingSize},
                                           {2, 4096}};
    for (auto [mode, ringSize] : runs)
        EXPECT_TRUE(RunChunks(mode, ringSize) == direct) << "mode " << mode << ", ring " << ringSize;
}

// Job geometry buffers the client's dynamic buffer still holds when the client goes (line and
// trail renderers leave some at shutdown) are deleted while the client is whole, in both threaded
// modes: deleting them from the base device's destructor called a method of a half-destroyed
// client.
TEST(ThreadedDynamicVBO, JobBuffersStillHeldAreDeletedWithTheClient)
{
    for (int mode : {1, 2})
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        GfxDeviceClient* client = CreateGfxDeviceClient(real, mode == 2, 1 << 16);
        ASSERT_NE(client, nullptr) << mode;
        DynamicVBO& vbo = client->GetDynamicVBO();
        ASSERT_NE(vbo.AllocateJobGeometryBuffer(kDynamicVBOVertices, 256).buffer, nullptr) << mode;
        ASSERT_NE(vbo.AllocateJobGeometryBuffer(kDynamicVBOIndices, 64).buffer, nullptr) << mode;
        vbo.RecycleJobGeometryBuffers(); // one frame's buffers on the free lists
        ASSERT_NE(vbo.AllocateJobGeometryBuffer(kDynamicVBOVertices, 128).buffer, nullptr) << mode;
        client->FinishRendering();
        TEVRA_DELETE(client, kMemGfxDevice);
    }
}

// Job geometry buffers taken through the client come back at the frame's end, as the real
// device's do: each frame then reuses the last frame's buffers. Without the client's recycling,
// every request of every frame made a buffer that lived until shutdown (a drawn match held
// hundreds of megabytes of particle vertex buffers by its end).
TEST(ThreadedDynamicVBO, JobBuffersTakenThroughTheClientAreReusedFrameAfterFrame)
{
    for (int mode : {1, 2})
    {
        NullGfxDevice* real = TEVRA_NEW(NullGfxDevice, kMemGfxDevice)();
        GfxDeviceClient* client = CreateGfxDeviceClient(real, mode == 2, 1 << 16);
        ASSERT_NE(client, nullptr) << mode;
        DynamicVBO& vbo = client->GetDynamicVBO();
        std::vector<const GfxBuffer*> seen;
        for (int frame = 0; frame < 40; ++frame)
        {
            // Sizes that vary from frame to frame, within one 64 KiB vertex granule.
            const GfxBuffer* taken[3] = {vbo.AllocateJobGeometryBuffer(kDynamicVBOVertices, 1000 + 37 * frame).buffer,
                                         vbo.AllocateJobGeometryBuffer(kDynamicVBOVertices, 40000).buffer,
                                         vbo.AllocateJobGeometryBuffer(kDynamicVBOIndices, 600).buffer};
            for (const GfxBuffer* buffer : taken)
            {
                ASSERT_NE(buffer, nullptr) << mode << ", frame " << frame;
                if (std::find(seen.begin(), seen.end(), buffer) == seen.end())
                    seen.push_back(buffer);
            }
            EXPECT_NE(taken[0], taken[1]) << "two requests of one frame share no buffer; mode " << mode;
            client->EndGeometryJobs(0);
        }
        EXPECT_EQ(seen.size(), 3u) << "mode " << mode;
        EXPECT_EQ(vbo.GetFreeJobBufferCount(kDynamicVBOVertices), 2u) << mode;
        EXPECT_EQ(vbo.GetFreeJobBufferCount(kDynamicVBOIndices), 1u) << mode;
        client->FinishRendering();
        TEVRA_DELETE(client, kMemGfxDevice);
    }
}

TEST(ThreadedDynamicVBO, NothingIsSentForAChunkWithoutVertices)
{
    ModeSetup setup(2, TEVRA_NEW(NullGfxDevice, kMemGfxDevice)(), GfxDeviceClient::kMainRingSize);
    DynamicVBO& vbo = setup.device->GetDynamicVBO();
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 8, 2, 0, kPrimitiveTriangles, chunk));
    vbo.ReleaseChunk(0, 0);
    vbo.DrawChunk(&g_Declaration);
    setup.device->FinishRendering();
    EXPECT_EQ(setup.real->CountCalls("BeginBufferWrite"), 0u);
    EXPECT_EQ(setup.real->CountCalls("DrawBuffers"), 0u);
}

// A capturing device that can be lost; the flag is read by the render thread.
class LosableChunkDevice : public BatchCaptureDevice
{
public:
    bool IsValidState() const override { return !lost.load(); }
    std::atomic<bool> lost{false};
};

TEST(ThreadedDynamicVBO, ALostDeviceSkipsTheChunksBytesAndItsDrawAndTheNextChunkArrivesWhole)
{
    LosableChunkDevice* real = TEVRA_NEW(LosableChunkDevice, kMemGfxDevice)();
    // A ring far smaller than the lost chunk, so that its bytes pass in many pieces.
    ModeSetup setup(2, real, 4096);
    DynamicVBO& vbo = setup.device->GetDynamicVBO();
    struct Send
    {
        bool lost;
        uint32_t stride, vertices, indices;
    };
    // While lost: a large indexed chunk and a small one without indices; then one after recovery.
    const Send sends[] = {{true, 48, 40000, 6}, {true, 16, 3, 0}, {false, 20, 5, 3}};
    std::vector<uint8_t> lastBytes;
    for (const Send& send : sends)
    {
        setup.device->FinishRendering();
        real->lost = send.lost;
        DynamicVBOChunk chunk;
        ASSERT_TRUE(vbo.GetChunk(send.stride, send.vertices, 2, send.indices, kPrimitiveTriangles, chunk));
        lastBytes.resize(size_t(send.stride) * send.vertices);
        for (size_t i = 0; i < lastBytes.size(); ++i)
            lastBytes[i] = uint8_t(i * 13 + send.vertices);
        std::memcpy(chunk.vertices, lastBytes.data(), lastBytes.size());
        for (uint32_t i = 0; i < send.indices; ++i)
            static_cast<uint16_t*>(chunk.indices)[i] = uint16_t(send.indices - 1 - i);
        vbo.ReleaseChunk(send.vertices, send.indices);
        vbo.DrawChunk(&g_Declaration);
    }
    setup.device->FinishRendering();
    ASSERT_EQ(real->draws.size(), 1u) << "nothing drawn while the device was lost";
    EXPECT_EQ(real->draws[0].range.vertexCount, 5u);
    EXPECT_EQ(real->draws[0].vertexBytes, lastBytes) << "the stream kept its place past the skipped bytes";
    EXPECT_EQ(real->draws[0].indices, (std::vector<uint16_t>{2, 1, 0}));
}

int g_SingleDraws = 0;
void CountSingleDraw(const RenderNodeQueue&, uint32_t, uint32_t, int)
{
    ++g_SingleDraws;
}

// The dynamic batch of 70 nodes over two meshes in a threading mode: its world-space triangles.
std::vector<Triangle> BatchInMode(int mode, size_t ringSize, std::vector<Triangle>* singly)
{
    BatchCaptureDevice* real = TEVRA_NEW(BatchCaptureDevice, kMemGfxDevice)();
    ModeSetup setup(mode, real, ringSize);
    Mesh meshes[2] = {Mesh(5, 40, 36, kPrimitiveTriangles), Mesh(6, 24, 30, kPrimitiveTriangles)};
    MeshRenderingData data[2];
    RenderNodeQueue queue(kMemTempAlloc);
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    nodes.resize_initialized(70, MakeTestRenderNode());
    std::vector<RenderBatchItem> items(70);
    for (int m = 0; m < 2; ++m)
    {
        data[m].mesh = &meshes[m].shared;
        data[m].streamCount = 1;
        data[m].indexBuffer = reinterpret_cast<GfxBuffer*>(&data[m]);
    }
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].customData = &data[i / 7 % 2];
        nodes[i].drawCallback = &CountSingleDraw;
        nodes[i].transformInfo.worldMatrix.SetTranslate(Vector3f(float(i), 1.0f, -float(i)));
        items[i] = RenderBatchItem{uint32_t(i), 0, 0, 0};
        if (singly != nullptr)
            AppendSingleDraw(*singly, meshes[i / 7 % 2], nodes[i].transformInfo.worldMatrix, false);
    }
    RenderBatchSettings settings;
    settings.dynamicBatching = true;
    RenderNodeBatch batch{items.data(), int(items.size()), &settings};
    {
        MainDeviceScope scope(*setup.device);
        g_SingleDraws = 0;
        RenderMeshNodeBatch(queue, batch, 0x13);
        setup.device->FinishRendering();
        EXPECT_EQ(g_SingleDraws, 0);
        // The frame's end ends the batch's slot and frees the dynamic buffer's space; the next
        // reservation waits for the render thread to have done so.
        EndFrameGeometryJobs(*setup.device);
        EXPECT_EQ(GetGeometryJobTasks().ReserveJobSlot(), 0u);
        EXPECT_EQ(GetGeometryJobTasks().TakeReservedSlotCount(), 1u);
    }
    EXPECT_EQ(real->draws.size(), 1u) << "mode " << mode;
    std::vector<Triangle> drawn;
    for (const BatchCaptureDevice::Draw& draw : real->draws)
        AppendDrawnTriangles(drawn, draw);
    for (const Mesh& mesh : meshes)
        EXPECT_EQ(mesh.shared.GetRefCount(), 1) << "mode " << mode;
    return drawn;
}

TEST(ThreadedDynamicBatching, ABatchDrawnThroughTheClientEqualsTheItemsDrawnSingly)
{
    std::vector<Triangle> singly;
    const std::vector<Triangle> direct = BatchInMode(0, 0, &singly);
    ExpectSameTriangles(direct, singly);
    const std::pair<int, size_t> runs[] = {{1, GfxDeviceClient::kMainRingSize}, {2, GfxDeviceClient::kMainRingSize},
                                           {2, 4096}};
    for (auto [mode, ringSize] : runs)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode << ", ring " << ringSize);
        ExpectSameTriangles(BatchInMode(mode, ringSize, nullptr), singly);
    }
}
} // namespace
