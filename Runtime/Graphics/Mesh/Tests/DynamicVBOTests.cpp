// The dynamic vertex buffer on the null device: where chunks land in each thread's buffers, how
// quads are drawn as triangles on a device without them, and the job and shared geometry
// buffers that geometry jobs write.
#include <gtest/gtest.h>
#include <cstring>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxFrameSyncPoint.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A null device that keeps every DrawBuffers call, and can pose as another device type.
class DynamicVBORecordingDevice : public NullGfxDevice
{
public:
    struct Draw
    {
        GfxBuffer* indexBuffer;
        int indexStride;
        std::vector<GfxBuffer*> streams;
        std::vector<uint32_t> strides;
        DrawBuffersRange range;
    };
    // The renderer number makes the null device answer as another type, which decides how the
    // dynamic buffer places its chunks and whether job buffers stay mapped. It must be set before
    // the first chunk, since the placement mode is settled then.
    explicit DynamicVBORecordingDevice(int renderer = 4) { m_Renderer = renderer; }
    ~DynamicVBORecordingDevice() override { DestroyDynamicVBO(); }
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
        for (int i = 0; i < rangeCount; ++i)
            draws.push_back(Draw{indexBuffer, indexStride, std::vector<GfxBuffer*>(vertexBuffers, vertexBuffers + streamCount),
                                 std::vector<uint32_t>(strides, strides + streamCount), ranges[i]});
    }
    std::vector<Draw> draws;
};

// Sets a capability for one test.
class DynamicVBOCapsScope
{
public:
    // Copies the whole set and puts it back on destruction, also when a failed ASSERT leaves the
    // test early. Declared before the device in a test, it outlives the device, whose destructor
    // therefore still sees the changed capabilities.
    DynamicVBOCapsScope() : m_Saved(GetGraphicsCaps()) {}
    ~DynamicVBOCapsScope() { GetGraphicsCaps() = m_Saved; }

private:
    GraphicsCaps m_Saved;
};

std::vector<uint16_t> DynamicVBOIndicesOf(const DynamicVBOChunkDescription& chunk)
{
    // Reads back indexCount items of 2 bytes from indexOffset, so it suits chunks with 16-bit
    // indices whose contents have been released.
    std::vector<uint16_t> indices(chunk.indexCount);
    std::memcpy(indices.data(), NullGfxDevice::GetBufferBytes(chunk.indexBuffer) + chunk.indexOffset,
                indices.size() * 2);
    return indices;
}

// Takes, fills with zeros and releases a chunk of vertexCount vertices.
void WriteDynamicVBOChunk(DynamicVBO& vbo, uint32_t stride, uint32_t vertexCount, uint32_t indexCount = 0,
                          uint32_t primitive = kPrimitiveTriangles)
{
    DynamicVBOChunk chunk;
    // ASSERT_TRUE leaves this helper alone, not the calling test, so a failed take is reported
    // here and the caller goes on.
    ASSERT_TRUE(vbo.GetChunk(stride, vertexCount, 2, indexCount, primitive, chunk));
    std::memset(chunk.vertices, 0, size_t(stride) * vertexCount);
    if (indexCount != 0)
        std::memset(chunk.indices, 0, size_t(indexCount) * 2);
    vbo.ReleaseChunk(vertexCount, indexCount);
}
} // namespace

TEST(DynamicVBOTest, ThreadBuffersStartAtTheirMinimumAndGrowForALargerChunk)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    WriteDynamicVBOChunk(vbo, 16, 10, 6);
    // The record is held by reference and is read again after the later chunks, so it shows the
    // buffer that replaced the first one.
    const ThreadGeometryBuffers& record = vbo.GetThreadBuffers();
    ASSERT_NE(nullptr, record.vertices.buffer);
    EXPECT_EQ(1024u * 1024u, record.vertices.buffer->GetSize());
    EXPECT_EQ(128u * 1024u, record.indices.buffer->GetSize());
    EXPECT_EQ(kGfxBufferTargetIndex, record.indices.buffer->GetDesc().target);

    // 70000 vertices of 16 bytes (1120000 bytes) do not fit 1 MiB: a buffer rounded to 64 KiB.
    const GfxBuffer* first = record.vertices.buffer;
    WriteDynamicVBOChunk(vbo, 16, 70000);
    EXPECT_NE(first, record.vertices.buffer);
    // 17 steps of 65536 are 1114112 bytes, 5888 short, so the size goes up to 18 steps.
    EXPECT_EQ(18u * 64u * 1024u, record.vertices.buffer->GetSize());
    EXPECT_EQ(0u, vbo.GetLastChunk().vertexOffset);
    EXPECT_EQ(1120000u, record.vertexWriteEnd);
    // 70000 indices (140000 bytes) likewise, rounded to 2 KiB.
    WriteDynamicVBOChunk(vbo, 16, 3, 70000);
    EXPECT_EQ(69u * 2048u, record.indices.buffer->GetSize());
}

TEST(DynamicVBOTest, AppendedChunksStartAtAMultipleOfTheirStrideAndRestartWhenFull)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    WriteDynamicVBOChunk(vbo, 12, 5); // bytes 0..60
    EXPECT_EQ(kDynamicVBOPlacementAppend, vbo.GetPlacementMode()) << "the null device appends";
    DynamicVBOChunk chunk;
    // A draw names its start as a vertex number, so the offset must divide evenly by the stride.
    // Here 64 / 16 is the first vertex 4 checked below; from byte 60 there would be no such
    // number.
    ASSERT_TRUE(vbo.GetChunk(16, 3, 2, 0, kPrimitiveTriangles, chunk));
    EXPECT_EQ(64u, vbo.GetLastChunk().vertexOffset) << "60 rounded up to a multiple of 16";
    vbo.ReleaseChunk(3, 0);
    vbo.DrawChunk(nullptr);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(4u, device.draws[0].range.firstVertex);
    EXPECT_EQ(3u, device.draws[0].range.vertexCount);
    EXPECT_EQ(nullptr, device.draws[0].indexBuffer);

    // What no longer fits the rest of the buffer starts again at its front, in the same buffer.
    const GfxBuffer* buffer = vbo.GetThreadBuffers().vertices.buffer;
    // Writing ended at 64 + 48 = 112, and the next multiple of 1000 is 1000, from where the chunk
    // runs over the end. From the front its 1048000 bytes do fit, so no larger buffer is made.
    WriteDynamicVBOChunk(vbo, 1000, 1048); // 1000 + 1048000 bytes pass 1048576: restarts
    EXPECT_EQ(0u, vbo.GetLastChunk().vertexOffset);
    EXPECT_EQ(buffer, vbo.GetThreadBuffers().vertices.buffer);
    // 43667 * 24 is 1048008, and the 48 bytes of this chunk end at 1048056, still inside the
    // buffer, so it does not restart.
    WriteDynamicVBOChunk(vbo, 24, 2);
    EXPECT_EQ(1048008u, vbo.GetLastChunk().vertexOffset) << "1048000 rounded up to a multiple of 24";
}

TEST(DynamicVBOTest, OpenGLDevicesPlaceEveryChunkAtTheStartUnlessTheirCapsKeepAppending)
{
    const struct
    {
        int renderer;
        bool keepAppending;
        int32_t mode;
    } cases[] = {
        {11, false, kDynamicVBOPlacementAtStart}, {8, false, kDynamicVBOPlacementAtStart},
        {17, true, kDynamicVBOPlacementAppend},   {16, true, kDynamicVBOPlacementAtStart},
        {4, false, kDynamicVBOPlacementAppend},
    };
    for (const auto& c : cases)
    {
        DynamicVBOCapsScope caps;
        GetGraphicsCaps().keepsDynamicBufferAppend = c.keepAppending;
        DynamicVBORecordingDevice device(c.renderer);
        DynamicVBO& vbo = device.GetDynamicVBO();
        // The mode stays undecided until a chunk is taken, so the capability has to be set before
        // that.
        EXPECT_EQ(kDynamicVBOPlacementUndecided, vbo.GetPlacementMode());
        WriteDynamicVBOChunk(vbo, 12, 5, 3);
        // The first chunk lands at 0 in both modes; the second one tells them apart. Five vertices
        // of 12 bytes put it at 60 and three 2-byte indices at 6, hence the division by 10 below.
        WriteDynamicVBOChunk(vbo, 12, 5, 3);
        EXPECT_EQ(c.mode, vbo.GetPlacementMode()) << c.renderer;
        const uint32_t expected = c.mode == kDynamicVBOPlacementAppend ? 60u : 0u;
        EXPECT_EQ(expected, vbo.GetLastChunk().vertexOffset) << c.renderer;
        EXPECT_EQ(expected / 10, vbo.GetLastChunk().indexOffset) << c.renderer;
    }
}

TEST(DynamicVBOTest, ImplicitQuadsAreDrawnAsTrianglesInPiecesOf16384Vertices)
{
    // 80000 vertices are four pieces of 16384, 65536 together, and a rest of 14464.
    const struct
    {
        uint32_t quads;
        std::vector<uint32_t> pieces;
    } cases[] = {
        {10, {40}},
        {20000, {16384, 16384, 16384, 16384, 14464}},
    };
    for (const auto& c : cases)
    {
        DynamicVBORecordingDevice device;
        DynamicVBO& vbo = device.GetDynamicVBO();
        WriteDynamicVBOChunk(vbo, 12, 1); // the quads' vertices start past the buffer's front
        WriteDynamicVBOChunk(vbo, 12, c.quads * 4, 0, kPrimitiveQuads);
        const DynamicVBOChunkDescription& chunk = vbo.GetLastChunk();
        EXPECT_EQ(uint32_t(kPrimitiveTriangles), chunk.renderMode);
        const std::vector<uint16_t> indices = DynamicVBOIndicesOf(chunk);
        // The index buffer holds one piece at most: 4096 quads * 6 = 24576 indices, the highest
        // being 16383. Longer chunks use it again with another base vertex.
        ASSERT_EQ(std::min(c.quads, 4096u) * 6, indices.size());
        const std::vector<uint16_t> lastQuad(indices.end() - 6, indices.end());
        // First vertex of the last quad: 24576 / 6 * 4 - 4 = 16380 for the long chunk and 60 / 6 *
        // 4 - 4 = 36 for ten quads.
        const uint16_t a = uint16_t(indices.size() / 6 * 4 - 4);
        EXPECT_EQ((std::vector<uint16_t>{a, uint16_t(a + 1), uint16_t(a + 2), a, uint16_t(a + 2), uint16_t(a + 3)}),
                  lastQuad);

        vbo.DrawChunk(nullptr);
        ASSERT_EQ(c.pieces.size(), device.draws.size()) << c.quads;
        int32_t base = 1; // after the first chunk's vertex
        for (size_t i = 0; i < c.pieces.size(); ++i)
        {
            const DrawBuffersRange& range = device.draws[i].range;
            EXPECT_EQ(c.pieces[i], range.vertexCount) << c.quads << " piece " << i;
            EXPECT_EQ(c.pieces[i] / 4 * 6, range.indexCount) << c.quads << " piece " << i;
            EXPECT_EQ(chunk.indexOffset, range.firstIndexByte) << "every piece uses the first indices";
            EXPECT_EQ(base, range.baseVertex) << c.quads << " piece " << i;
            EXPECT_EQ(int32_t(kPrimitiveTriangles), range.topology);
            EXPECT_EQ(2, device.draws[i].indexStride);
            // The base vertex moves on by each piece while the index start stays, so the five
            // pieces begin at 1, 16385, 32769, 49153 and 65537.
            base += int32_t(c.pieces[i]);
        }
    }
}

TEST(DynamicVBOTest, APartialQuadIsDroppedAndLessThanOneQuadDrawsNothing)
{
    // Ten vertices hold two whole quads, so 12 indices; seven hold one, so 6; three hold none.
    const struct
    {
        uint32_t vertices;
        uint32_t indices; // drawn
    } cases[] = {{10, 12}, {7, 6}, {3, 0}};
    for (const auto& c : cases)
    {
        DynamicVBORecordingDevice device;
        DynamicVBO& vbo = device.GetDynamicVBO();
        WriteDynamicVBOChunk(vbo, 20, c.vertices, 0, kPrimitiveQuads);
        vbo.DrawChunk(nullptr);
        if (c.indices == 0)
        {
            EXPECT_TRUE(device.draws.empty()) << c.vertices << " vertices are no quad";
            continue;
        }
        ASSERT_EQ(1u, device.draws.size());
        EXPECT_EQ(c.indices, device.draws[0].range.indexCount) << c.vertices;
        EXPECT_EQ(c.vertices, device.draws[0].range.vertexCount);
    }
}

TEST(DynamicVBOTest, QuadIndicesOfTheCallerBecomeTwoTrianglesEach)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk16(12, 8, 10, kPrimitiveQuads, chunk));
    std::memset(chunk.vertices, 0, 96);
    // A quad a, b, c, d becomes a, b, c and a, c, d, so 7, 6, 5, 4 gives 7, 6, 5, 7, 5, 4. The ten
    // indices hold two quads; the spare pair is 9, past the eight vertices, so it would stand out
    // in the result.
    const uint16_t quads[10] = {7, 6, 5, 4, 0, 2, 1, 3, 9, 9};
    std::memcpy(chunk.indices, quads, sizeof(quads));
    vbo.ReleaseChunk(8, 10);
    EXPECT_EQ((std::vector<uint16_t>{7, 6, 5, 7, 5, 4, 0, 2, 1, 0, 1, 3}), DynamicVBOIndicesOf(vbo.GetLastChunk()))
        << "the trailing two indices are no quad";
    vbo.DrawChunk(nullptr);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(12u, device.draws[0].range.indexCount);
    EXPECT_EQ(8u, device.draws[0].range.vertexCount);
}

TEST(DynamicVBOTest, DevicesWithQuadsDrawThemAsTheyAre)
{
    DynamicVBOCapsScope caps;
    // With the capability on, the chunk keeps its topology and, having no indices of its own, is
    // drawn without an index buffer.
    GetGraphicsCaps().hasNativeQuads = true;
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    WriteDynamicVBOChunk(vbo, 12, 8, 0, kPrimitiveQuads);
    vbo.DrawChunk(nullptr);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(int32_t(kPrimitiveQuads), device.draws[0].range.topology);
    EXPECT_EQ(nullptr, device.draws[0].indexBuffer);
}

TEST(DynamicVBOTest, EmulatedQuadsRefuse32BitIndices)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    LogCapture capture;
    DynamicVBOChunk chunk;
    // Any non-null address will do: it shows that a refused request clears the pointers and does
    // not leave the caller with old ones.
    chunk.vertices = &chunk;
    EXPECT_FALSE(vbo.GetChunk(12, 8, 4, 8, kPrimitiveQuads, chunk));
    EXPECT_EQ(nullptr, chunk.vertices);
    EXPECT_EQ(nullptr, chunk.indices);
    // After a refusal the description carries no topology. The release and the draw that follow
    // must do nothing, so a caller that ignores the result draws no stale chunk.
    EXPECT_EQ(0xFFFFFFFFu, vbo.GetLastChunk().renderMode);
    EXPECT_TRUE(capture.Contains("16-bit indices")) << capture.Text();
    vbo.ReleaseChunk(0, 0);
    vbo.DrawChunk(nullptr);
    EXPECT_TRUE(device.draws.empty());
}

TEST(DynamicVBOTest, ChunksWithoutVerticesOrWithIndicesReleasedEmptyDrawNothing)
{
    // The first row is the subtle one: an indexed chunk released with 0 indices must not turn into
    // a draw of its four bare vertices.
    const struct
    {
        uint32_t vertices, indices, releasedVertices, releasedIndices;
    } cases[] = {{4, 6, 4, 0}, {4, 0, 0, 0}, {4, 6, 0, 6}};
    for (const auto& c : cases)
    {
        DynamicVBORecordingDevice device;
        DynamicVBO& vbo = device.GetDynamicVBO();
        DynamicVBOChunk chunk;
        ASSERT_TRUE(vbo.GetChunk(12, c.vertices, 2, c.indices, kPrimitiveTriangles, chunk));
        vbo.ReleaseChunk(c.releasedVertices, c.releasedIndices);
        vbo.DrawChunk(nullptr);
        EXPECT_TRUE(device.draws.empty()) << c.vertices << " " << c.indices;
    }
}

TEST(DynamicVBOTest, AnIndexedChunkDrawsFromItsStartsAndCanAddTheDefaultStream)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    WriteDynamicVBOChunk(vbo, 12, 2, 3); // vertices 0..24, indices 0..6
    // The first chunk ends at vertex byte 24 and index byte 6, so this one begins at base vertex
    // 24 / 12 = 2 and index byte 6.
    WriteDynamicVBOChunk(vbo, 12, 4, 6);
    vbo.DrawChunk(nullptr, kDynamicVBODrawDefaultStream);
    ASSERT_EQ(1u, device.draws.size());
    const DynamicVBORecordingDevice::Draw& draw = device.draws[0];
    EXPECT_EQ(6u, draw.range.firstIndexByte);
    EXPECT_EQ(6u, draw.range.indexCount);
    EXPECT_EQ(2, draw.range.baseVertex);
    EXPECT_EQ(4u, draw.range.vertexCount);
    ASSERT_EQ(2u, draw.streams.size());
    EXPECT_EQ(12u, draw.strides[0]);
    EXPECT_EQ(20u, draw.strides[1]);
    ASSERT_NE(nullptr, draw.streams[1]);
    // The second stream is read at the same vertex numbers as the chunk, so it must reach past the
    // base vertex: 8 vertices of 20 bytes are 160 bytes.
    EXPECT_GE(draw.streams[1]->GetSize(), 8u * 20u) << "room for first vertex + base vertex + vertex count";
}

TEST(DynamicVBOTest, ReleasingMoreThanWasTakenIsRefused)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    LogCapture capture;
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 2, 6, kPrimitiveTriangles, chunk));
    // Five vertices against the four taken. The release fails as a whole, even though the six
    // indices are in range, and the draw after it finds nothing to draw.
    vbo.ReleaseChunk(5, 6);
    EXPECT_TRUE(capture.Contains("more than the chunk holds")) << capture.Text();
    vbo.DrawChunk(nullptr);
    EXPECT_TRUE(device.draws.empty());
}

TEST(DynamicVBOTest, EachThreadCarvesItsOwnBuffers)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    WriteDynamicVBOChunk(vbo, 12, 5);
    const ThreadGeometryBuffers& mine = vbo.GetThreadBuffers();
    // Takes 2 * 12 bytes after the first 60. The chunk does not own its buffer: it stands for
    // whichever buffer the calling thread has, which ResolveGeometryChunk looks up.
    const GeometryChunk threadChunk = vbo.AcquireThreadGeometryChunk(kDynamicVBOVertices, 2, 12);
    EXPECT_EQ(mine.vertices.buffer, threadChunk.buffer);
    EXPECT_EQ(0, threadChunk.ownsBuffer);
    EXPECT_EQ(60u, vbo.GetGeometryChunkOffset(threadChunk));

    const GfxBuffer* otherBuffer = nullptr;
    uint32_t otherOffset = 1;
    uint32_t otherResolvedOffset = 1;
    GfxBuffer* otherResolved = nullptr;
    // Ownership changes hands in order: this thread lets go before the worker acquires, and takes
    // it back after the join, once the worker has let go. Device calls in between belong to the
    // worker.
    device.ReleaseThreadOwnership();
    std::thread worker([&] {
        device.AcquireThreadOwnership();
        DynamicVBOChunk chunk;
        if (vbo.GetChunk(12, 3, 2, 0, kPrimitiveTriangles, chunk))
        {
            vbo.ReleaseChunk(3, 0);
            otherBuffer = vbo.GetThreadBuffers().vertices.buffer;
            otherOffset = vbo.GetLastChunk().vertexOffset;
            // The chunk taken on the main thread names this thread's buffer here.
            otherResolved = vbo.ResolveGeometryChunk(threadChunk).buffer;
            // The offset too depends on the calling thread: the same chunk gives 60 on the main
            // thread and 0 here.
            otherResolvedOffset = vbo.GetGeometryChunkOffset(threadChunk);
        }
        device.ReleaseThreadOwnership();
    });
    worker.join();
    device.AcquireThreadOwnership();
    ASSERT_NE(nullptr, otherBuffer);
    EXPECT_NE(mine.vertices.buffer, otherBuffer);
    EXPECT_EQ(0u, otherOffset) << "a new thread starts its own buffer";
    EXPECT_EQ(otherBuffer, otherResolved);
    EXPECT_EQ(0u, otherResolvedOffset);
    // 60 + 24 bytes were taken on this thread; the worker's 36 went to its own buffer.
    EXPECT_EQ(84u, vbo.GetThreadBuffers().vertexWriteEnd) << "this thread's place is untouched";
    EXPECT_EQ(mine.vertices.buffer, vbo.ResolveGeometryChunk(threadChunk).buffer);

    // Releasing them deletes every thread's buffers; the next chunk makes them again.
    const size_t deletes = device.CountCalls("DeleteBuffer");
    vbo.ReleaseThreadBuffers();
    // Two vertex buffers, one per thread. No chunk asked for indices, so there is no index buffer
    // to delete.
    EXPECT_EQ(deletes + 2, device.CountCalls("DeleteBuffer"));
    EXPECT_EQ(nullptr, mine.vertices.buffer);
    WriteDynamicVBOChunk(vbo, 12, 5);
    EXPECT_NE(nullptr, mine.vertices.buffer);
}

TEST(DynamicVBOTest, JobBuffersAreRoundedAndRecycledForTheNextFrame)
{
    const struct
    {
        int renderer;
        bool staysMapped;
    } cases[] = {{4, false}, {16, true}};
    for (const auto& c : cases)
    {
        DynamicVBORecordingDevice device(c.renderer);
        DynamicVBO& vbo = device.GetDynamicVBO();
        const GeometryChunk vertices = vbo.AllocateJobGeometryBuffer(kDynamicVBOVertices, 100);
        // The 100 bytes above are rounded up to one 64 KiB step; 2049 is one byte over a 2 KiB
        // step and takes two.
        const GeometryChunk indices = vbo.AllocateJobGeometryBuffer(kDynamicVBOIndices, 2049);
        ASSERT_NE(nullptr, vertices.buffer);
        ASSERT_NE(nullptr, indices.buffer);
        EXPECT_EQ(1, vertices.ownsBuffer);
        EXPECT_EQ(64u * 1024u, vertices.buffer->GetSize());
        EXPECT_EQ(4096u, indices.buffer->GetSize());
        EXPECT_EQ(c.staysMapped, vertices.mapped != nullptr) << c.renderer;
        EXPECT_EQ(vertices.buffer, vbo.ResolveGeometryChunk(vertices).buffer) << "an owned chunk is its own";
        EXPECT_EQ(0u, vbo.GetGeometryChunkOffset(vertices));

        // Buffers in use move to the free lists without being deleted, and later requests are
        // served from there when the size allows.
        vbo.RecycleJobGeometryBuffers();
        EXPECT_EQ(1u, vbo.GetFreeJobBufferCount(kDynamicVBOVertices));
        EXPECT_EQ(1u, vbo.GetFreeJobBufferCount(kDynamicVBOIndices));
        const size_t creates = device.CountCalls("CreateBuffer");
        const size_t deletes = device.CountCalls("DeleteBuffer");
        EXPECT_EQ(vertices.buffer, vbo.AllocateJobGeometryBuffer(kDynamicVBOVertices, 65536).buffer);
        EXPECT_EQ(creates, device.CountCalls("CreateBuffer")) << "the freed buffer serves the next frame";
        const GeometryChunk larger = vbo.AllocateJobGeometryBuffer(kDynamicVBOIndices, 5000);
        EXPECT_NE(indices.buffer, larger.buffer) << "a freed buffer too small for the request is not taken";
        EXPECT_EQ(1u, vbo.GetFreeJobBufferCount(kDynamicVBOIndices));

        vbo.ReleaseJobGeometryBuffers();
        // Three buffers exist at this point: the reused vertex buffer, the free index buffer of
        // 4096 bytes and the larger one. Those in use and those on the free list go alike.
        EXPECT_EQ(deletes + 3, device.CountCalls("DeleteBuffer"));
        EXPECT_EQ(0u, vbo.GetFreeJobBufferCount(kDynamicVBOIndices));
    }
}

TEST(DynamicVBOTest, SharedGeometryReservedThroughTheDeviceLastsUntilTheFramesJobsEnd)
{
    DynamicVBORecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    SharedGeometryBuffers& shared = vbo.GetSharedGeometryBuffers();
    const DynamicVBOBufferDesc first = vbo.AllocateBufferChunk(kDynamicVBOVertices, 10, 12);
    ASSERT_NE(nullptr, first.buffer);
    EXPECT_EQ(0u, first.offset);
    const DynamicVBOBufferDesc second = vbo.AllocateBufferChunk(kDynamicVBOVertices, 3, 16);
    EXPECT_EQ(first.buffer, second.buffer);
    EXPECT_EQ(128u, second.offset) << "120 rounded up to a multiple of 16";

    // Room reserved ahead replaces the buffer now; the old one stays until the jobs end.
    device.ReserveSharedGeometryBuffer(0, 100000, 12);
    // The reservation asks for 100000 * 12 = 1200000 bytes. The first two chunks still name the
    // old buffer, so it waits in the pending list and is not deleted here.
    GfxBuffer* grown = shared.GetBuffer(kDynamicVBOVertices);
    EXPECT_NE(first.buffer, grown);
    EXPECT_EQ(1u, shared.GetPendingReleaseCount());
    const DynamicVBOBufferDesc third = vbo.AllocateBufferChunk(kDynamicVBOVertices, 100000, 12);
    EXPECT_EQ(grown, third.buffer);
    EXPECT_EQ(0u, third.offset);
    const size_t deletes = device.CountCalls("DeleteBuffer");
    // Ending the frame's jobs deletes the one waiting buffer and sets the write position back, so
    // the next chunk starts at 0.
    device.EndGeometryJobs(0);
    EXPECT_EQ(deletes + 1, device.CountCalls("DeleteBuffer"));
    EXPECT_EQ(0u, shared.GetPendingReleaseCount());
    EXPECT_EQ(0u, vbo.AllocateBufferChunk(kDynamicVBOVertices, 1, 12).offset) << "the frame's space is free again";

    LogCapture capture;
    device.ReserveSharedGeometryBuffer(2, 1, 1);
    EXPECT_TRUE(capture.Contains("neither vertices nor indices")) << capture.Text();
}

TEST(DynamicVBOTest, TheFrameSyncPointReleasesTheBuffersSharedGeometryReplaced)
{
    DynamicVBORecordingDevice device;
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    // The sync function takes no device argument and works on the main one, so the local device
    // has to be it.
    SetGfxDevice(&device);
    SharedGeometryBuffers& shared = device.GetDynamicVBO().GetSharedGeometryBuffers();
    device.ReserveSharedGeometryBuffer(1, 10, 2);
    // The first reservation makes a buffer for 20 bytes; this one needs 200000 and replaces it,
    // which leaves one buffer pending.
    device.ReserveSharedGeometryBuffer(1, 100000, 2);
    const DynamicVBOBufferDesc chunk = device.GetDynamicVBO().AllocateBufferChunk(kDynamicVBOIndices, 100000, 2);
    EXPECT_EQ(shared.GetBuffer(kDynamicVBOIndices), chunk.buffer);
    EXPECT_EQ(1u, shared.GetPendingReleaseCount());
    SyncGfxDeviceAtFrameSyncPoint(kFrameSyncForce);
    EXPECT_EQ(0u, shared.GetPendingReleaseCount());
    EXPECT_EQ(0u, shared.GetUsedBytes(kDynamicVBOIndices));
    // The local device is destroyed at the end of the test and must not be left behind as the main
    // one.
    SetGfxDevice(previous);
}
