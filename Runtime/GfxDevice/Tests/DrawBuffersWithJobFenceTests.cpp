// Draws of geometry that a job wrote into the device's dynamic buffer: the job's space starts
// part-way into the shared buffers, so the draw moves its ranges there (indexed ranges by the
// first index byte and the base vertex, ranges without indices by the first vertex), and a
// layout that reads the default-channel stream gets it as a second stream, sized for the
// vertices the ranges reach.
#include <gtest/gtest.h>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTasks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace
{
// Keeps every DrawBuffers call whole: its streams, strides and ranges.
class StreamCapturingDevice : public NullGfxDevice
{
public:
    // One DrawBuffers call. The arrays are copied because the caller's may be gone when the test
    // looks at them; the buffers are only pointed at, so the device has to be alive when they are
    // read.
    struct Draw
    {
        GfxBuffer* indexBuffer;
        std::vector<GfxBuffer*> streams;
        std::vector<uint32_t> strides;
        std::vector<DrawBuffersRange> ranges;
    };

    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        draws.push_back(Draw{indexBuffer, std::vector<GfxBuffer*>(vertexBuffers, vertexBuffers + streamCount),
                             std::vector<uint32_t>(strides, strides + streamCount),
                             std::vector<DrawBuffersRange>(ranges, ranges + rangeCount)});
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
    }

    std::vector<Draw> draws;
};

// The job callback: data is the whole set and index picks the job in it. The null checks let one
// callback serve jobs with and without indices. The count is widened to size_t before the
// multiplication so that a large job cannot wrap in 32 bits.
void WriteVertices(void* data, unsigned int index)
{
    DynamicVBOGeometryJob& job = static_cast<DynamicVBOGeometryJobSet*>(data)->jobs[index];
    if (job.vertexWrite != nullptr)
        std::memset(job.vertexWrite, 0x5A, size_t(job.vertexCount) * job.vertexStride);
    if (job.indexWrite != nullptr)
        std::memset(job.indexWrite, 0, size_t(job.indexCount) * job.indexStride);
}

// Position in stream 0; with `defaultStream`, the colour comes from stream 1.
VertexChannelsInfo Layout(bool defaultStream)
{
    // Channels not assigned below stay zeroed, so the layout reads stream 1 only when the colour
    // is added.
    VertexChannelsInfo layout{};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    if (defaultStream)
        layout.channels[kShaderChannelColor] = ChannelInfo{1, 4, 2, 4};
    return layout;
}

// The two flags are independent; the instantiation at the end runs all four combinations.
struct JobDrawCase
{
    const char* name;
    bool indexed;
    bool defaultStream;
};
// GoogleTest finds this by its name and prints the case's name in failures instead of its raw
// bytes.
void PrintTo(const JobDrawCase& c, std::ostream* os)
{
    *os << c.name;
}

class DrawBuffersWithJobFence : public testing::TestWithParam<JobDrawCase>
{
};

TEST_P(DrawBuffersWithJobFence, MovesItsRangesToTheJobsSpaceAndAddsTheDefaultStreamWhenAsked)
{
    const JobDrawCase& c = GetParam();
    constexpr uint32_t kStride = 12;
    StreamCapturingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    // Earlier geometry of the frame, so that the job's space starts past the buffers' start.
    const DynamicVBOBufferDesc earlierVertices = vbo.AllocateBufferChunk(kDynamicVBOVertices, 5, kStride);
    // The index buffer gets earlier content too, so that the job's index offset is not 0 either.
    const DynamicVBOBufferDesc earlierIndices = vbo.AllocateBufferChunk(kDynamicVBOIndices, 9, 2);
    ASSERT_NE(earlierVertices.buffer, nullptr);
    const DynamicVBOBufferDesc vertexChunk = vbo.AllocateBufferChunk(kDynamicVBOVertices, 4, kStride);
    const DynamicVBOBufferDesc indexChunk =
        c.indexed ? vbo.AllocateBufferChunk(kDynamicVBOIndices, 6, 2) : DynamicVBOBufferDesc();
    ASSERT_EQ(vertexChunk.buffer, earlierVertices.buffer) << "one shared buffer";
    // At offset 0 the moved and the unmoved ranges would be equal and the checks below would prove
    // nothing.
    ASSERT_GT(vertexChunk.offset, 0u);
    // Ranges count whole vertices, so an offset inside a vertex could not be expressed as a shift.
    ASSERT_EQ(vertexChunk.offset % kStride, 0u);
    // Bytes turned into vertices: if the five earlier vertices lay directly before the chunk, it
    // would start at byte 60 and the shift would be 60 / 12 = 5.
    const uint32_t shift = vertexChunk.offset / kStride;
    if (c.indexed)
    {
        ASSERT_GT(indexChunk.offset, 0u);
    }

    // The write pointers start out null; 4 vertices and 6 indices match the chunks allocated
    // above. Without indices the count is 0.
    DynamicVBOGeometryJob job{nullptr, nullptr, 4, c.indexed ? 6u : 0u, kStride, 2};
    // The set points at the local job, so both have to stay alive until the job has run.
    DynamicVBOGeometryJobSet set{&job, nullptr};
    constexpr uint32_t kSlot = 7;
    // The slot number ties this job to the draw: DrawBuffersWithJobFence is given the same one
    // below.
    device.ScheduleDynamicVBOGeometryJobs(kSlot, &WriteVertices, nullptr, nullptr, &set, 1, &vertexChunk,
                                          c.indexed ? &indexChunk : nullptr);

    DrawBuffersRange ranges[2];
    ranges[0].topology = kPrimitiveTriangles;
    ranges[1].topology = kPrimitiveTriangles;
    if (c.indexed)
    {
        ranges[0].indexCount = 3;
        ranges[0].vertexCount = 3;
        // Byte 6 is index 3 at 2 bytes an index, so the second range draws the second half of the
        // six indices.
        ranges[1].firstIndexByte = 6;
        ranges[1].indexCount = 3;
        ranges[1].baseVertex = 1;
        ranges[1].vertexCount = 3;
    }
    else
    {
        ranges[0].vertexCount = 3;
        // Vertices 1 to 3, which overlap the first range's 0 to 2 and end exactly at the job's
        // fourth vertex.
        ranges[1].firstVertex = 1;
        ranges[1].vertexCount = 3;
    }
    VertexDeclaration* declaration = device.GetVertexDeclaration(Layout(c.defaultStream));
    ASSERT_NE(declaration, nullptr);
    // The checks below compare against these same ranges, so they hold only if the draw moves a
    // copy and leaves the caller's array as it was.
    device.DrawBuffersWithJobFence(&vertexChunk, kStride, c.indexed ? &indexChunk : nullptr, 2, kSlot, ranges, 2,
                                   declaration);

    ASSERT_EQ(device.draws.size(), 1u);
    const StreamCapturingDevice::Draw& draw = device.draws[0];
    EXPECT_EQ(draw.indexBuffer, c.indexed ? indexChunk.buffer : nullptr);
    ASSERT_EQ(draw.ranges.size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        if (c.indexed)
        {
            // The chunk's offset is added as it is, since firstIndexByte counts bytes; the base
            // vertex counts vertices and takes the divided shift.
            EXPECT_EQ(draw.ranges[i].firstIndexByte, ranges[i].firstIndexByte + indexChunk.offset);
            EXPECT_EQ(draw.ranges[i].baseVertex, ranges[i].baseVertex + int32_t(shift));
            // With indices the base vertex already carries the move. Shifting the first vertex as
            // well would count it twice.
            EXPECT_EQ(draw.ranges[i].firstVertex, ranges[i].firstVertex);
        }
        else
        {
            EXPECT_EQ(draw.ranges[i].firstVertex, ranges[i].firstVertex + shift) << "the first vertex moves";
            EXPECT_EQ(draw.ranges[i].baseVertex, ranges[i].baseVertex) << "no base vertex without indices";
            EXPECT_EQ(draw.ranges[i].firstIndexByte, ranges[i].firstIndexByte);
        }
        EXPECT_EQ(draw.ranges[i].vertexCount, ranges[i].vertexCount);
    }

    // The default stream is added because the declaration reads it; the caller passes only its own
    // vertex chunk in either case.
    ASSERT_EQ(draw.streams.size(), c.defaultStream ? 2u : 1u);
    EXPECT_EQ(draw.streams[0], vertexChunk.buffer);
    EXPECT_EQ(draw.strides[0], kStride);
    if (c.defaultStream)
    {
        // The ranges reach vertex 1 + 3 = 4 of their own space: the default buffer holds at
        // least that many 20-byte elements.
        EXPECT_EQ(draw.streams[1], device.GetDefaultVertexBuffer(0, 4));
        ASSERT_NE(draw.streams[1], nullptr);
        EXPECT_EQ(draw.strides[1], 20u);
        // Four elements of 20 bytes make 80 bytes. A smaller buffer would let the last vertex read
        // past its end.
        EXPECT_GE(draw.streams[1]->GetDesc().size, 4u * 20u);
    }
    (void)earlierIndices;
}

// A slot stays valid after its first draw, so several passes can reuse one job's geometry until
// the slot is ended.
TEST(DrawBuffersWithJobFenceSlot, ServesEveryDrawOfTheFrameAndNoneAfterItsEnd)
{
    constexpr uint32_t kStride = 12;
    StreamCapturingDevice device;
    const DynamicVBOBufferDesc vertexChunk = device.GetDynamicVBO().AllocateBufferChunk(kDynamicVBOVertices, 3, kStride);
    ASSERT_NE(vertexChunk.buffer, nullptr);
    DynamicVBOGeometryJob job{nullptr, nullptr, 3, 0, kStride, 2};
    DynamicVBOGeometryJobSet set{&job, nullptr};
    constexpr uint32_t kSlot = 2;
    device.ScheduleDynamicVBOGeometryJobs(kSlot, &WriteVertices, nullptr, nullptr, &set, 1, &vertexChunk, nullptr);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.vertexCount = 3;
    VertexDeclaration* declaration = device.GetVertexDeclaration(Layout(false));
    // Two passes (or two nodes) draw the one job.
    for (int pass = 0; pass < 2; ++pass)
        device.DrawBuffersWithJobFence(&vertexChunk, kStride, nullptr, 2, kSlot, &range, 1, declaration);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].streams[0], vertexChunk.buffer);
    EXPECT_EQ(device.draws[1].ranges[0].firstVertex, vertexChunk.offset / kStride);
    // Only one of the two draws may end the write; the other finds it already done.
    EXPECT_EQ(device.CountCalls("EndBufferWrite"), 1u) << "the job's buffer is ended once";

    // Past the frame's end the slot's geometry is gone.
    device.EndGeometryJobs(int(kSlot + 1));
    // The argument above is one past the slot, 2 + 1 = 3, so slot 2 is among those ended. This
    // draw is dropped and the captured count stays at 2.
    device.DrawBuffersWithJobFence(&vertexChunk, kStride, nullptr, 2, kSlot, &range, 1, declaration);
    EXPECT_EQ(device.draws.size(), 2u);
}

// The flags are given in the order indexed, defaultStream. The lambda makes the case names part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, DrawBuffersWithJobFence,
                         testing::Values(JobDrawCase{"IndexedOwnStream", true, false},
                                         JobDrawCase{"IndexedDefaultStream", true, true},
                                         JobDrawCase{"VerticesOwnStream", false, false},
                                         JobDrawCase{"VerticesDefaultStream", false, true}),
                         [](const testing::TestParamInfo<JobDrawCase>& info) { return std::string(info.param.name); });
} // namespace
