// Draw ranges on Mesa's driver: attributes bound again per base vertex where the device cannot
// draw with one, the counters a draw adds, and per-instance arrays split to fit a uniform block.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"
#include "Runtime/GfxDevice/opengles/DrawRangesGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLCallRecorder.h"
#include "Runtime/GfxDevice/opengles/Tests/RealContextGLES.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
// Swaps the process command line for one holding -no-extensions while a test runs. SetUp comes
// before the test body, so the argument is already there when the body builds its context and
// capabilities.
class NoExtensionsDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Only the pointer is kept, not the strings, so the original argument array must outlive
        // the test for TearDown to restore it.
        m_SavedArgc = GetArgc();
        m_SavedArgv = GetArgv();
        SetupArgv(2, m_Arguments);
    }
    void TearDown() override { SetupArgv(m_SavedArgc, m_SavedArgv); }

    int m_SavedArgc = 0;
    const char* const* m_SavedArgv = nullptr;
    const char* m_Arguments[2] = {"OpenGLESTests", "-no-extensions"};
};

// Each range gets four vertices whatever its index count, so the expected vertex counter follows
// from the instance count alone. Zero instances asks for a plain draw, which the counters treat as
// one instance.
DrawBuffersRange Range(int32_t baseVertex, uint32_t indexCount, uint32_t instances)
{
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = indexCount;
    range.baseVertex = baseVertex;
    range.vertexCount = 4;
    range.instanceCount = instances;
    return range;
}

TEST_F(NoExtensionsDrawTest, WithoutBaseVertexDrawsEachNewBaseVertexBindsTheAttributesAgain)
{
    GLCallRecorder recorder(GLCallRecorder::kRealDriver);
    RealContextGLES gles(kEAGLRenderingAPIOpenGLES3, kGLES30);
    ASSERT_TRUE(gles.ok);
    // The counts below hold only on the path without base vertex draws; a device that has them
    // would not need to bind the attributes again.
    ASSERT_FALSE(gles.caps.glesCaps.hasBaseVertexDraw);
    ApiGLES& api = gles.api;
    GLuint vertices = api.CreateBuffer(kBufferArray, 4096, nullptr, GL_STATIC_DRAW);
    GLuint indices = api.CreateBuffer(kBufferElementArray, 64, nullptr, GL_STATIC_DRAW);
    VertexChannelsInfo layout = {};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    const VertexStreamGLES streams[1] = {{vertices, 12}};
    DrawAttributeSourceGLES attributes;
    attributes.attributeMask = 1u << kShaderChannelVertex;
    attributes.layout = &layout;
    attributes.streams = streams;
    attributes.streamCount = 1;

    // The first two ranges share base vertex 0 and the third moves to 100 with two instances, so
    // one call covers both a reused binding and a changed one.
    const DrawBuffersRange ranges[3] = {Range(0, 6, 0), Range(0, 6, 0), Range(100, 3, 2)};
    GfxDeviceStats::DrawCounters counters;
    // Drops the calls made while the context and buffers were set up, so the counts cover the draw
    // alone.
    recorder.Reset();
    DrawBuffersRangesGLES(api, attributes, ranges, 3, indices, 0, -1, false, counters);
    // Two, not three: base vertex 0 is bound once for two ranges, then 100 needs its own binding.
    EXPECT_EQ(2, recorder.Count("glVertexAttribPointer"));
    EXPECT_EQ(0, recorder.Count("glDrawElementsBaseVertex") + recorder.Count("glDrawElementsInstancedBaseVertex"));
    EXPECT_EQ(2, recorder.Count("glDrawElements"));
    EXPECT_EQ(1, recorder.Count("glDrawElementsInstanced"));
    EXPECT_EQ(3u, counters.drawCalls);
    EXPECT_EQ(1u, counters.batches);
    // Six indices make 2 triangles in each plain range, and three indices make 1 triangle drawn
    // twice: 2 + 2 + 2 = 6. Vertices come from vertexCount rather than the indices: 4 + 4 + 8 =
    // 16.
    EXPECT_EQ(2u + 2u + 2u * 1u, counters.triangles);
    EXPECT_EQ(4u + 4u + 2u * 4u, counters.vertices);

    // A geometry stage expecting lines is told about triangles, and the draw still happens.
    LogCapture capture;
    // Without this reset the instanced draw of the third range above would be counted again,
    // giving two.
    recorder.Reset();
    DrawBuffersRangesGLES(api, attributes, ranges, 1, indices, 0, kPrimitiveLines, true, counters);
    EXPECT_TRUE(capture.Contains("The given primitive topology does not match with the topology expected by the geometry shader"));
    EXPECT_EQ(1, recorder.Count("glDrawElementsInstanced")) << "stereo instancing draws two instances";
    api.DeleteBuffer(vertices);
    api.DeleteBuffer(indices);
}

TEST(DrawRangesGLES, PrimitivesPerTopology)
{
    struct Row
    {
        int topology;
        uint64_t count;
        uint64_t primitives;
    };
    // Incomplete primitives are dropped: 7 triangle indices give 2. Quads count as two triangles
    // each, so 6 indices hold one whole quad and give 2. Strips too short for a primitive give 0
    // instead of wrapping below zero, and the topology value 17 counts nothing.
    const Row rows[] = {{kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleStrip, 2, 0}, {kPrimitiveTriangleStrip, 5, 3},
                        {kPrimitiveQuads, 6, 2},     {kPrimitiveQuads, 8, 4},         {kPrimitiveLines, 5, 2},
                        {kPrimitiveLineStrip, 0, 0}, {kPrimitiveLineStrip, 4, 3},     {kPrimitivePoints, 9, 9},
                        {17, 9, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(row.primitives, PrimitiveCountGLES(row.topology, row.count)) << row.topology << " x " << row.count;
}

TEST(DrawRangesGLES, InstanceArraysAreSplitToTheBlockAndTheBatchLimit)
{
    struct Row
    {
        int blockLimit;
        int batchLimit;
        uint32_t elements;
        uint32_t elementSize;
        std::vector<uint32_t> chunks;
    };
    // A 16384-byte block holds 256 elements of 64 bytes. A batch limit of 128 is the smaller
    // bound, so 300 splits into 128, 128 and 44; with -1 only the block counts, giving 256 and 44.
    // An exact fit leaves no empty chunk at the end, and zero elements give no chunks.
    const Row rows[] = {
        {16384, 128, 300, 64, {128, 128, 44}},
        {16384, -1, 300, 64, {256, 44}},
        {16384, -1, 256, 64, {256}},
        {16384, 128, 0, 64, {}},
        {65536, -1, 3, 16, {3}},
    };
    for (const Row& row : rows)
    {
        GraphicsCapsGLES caps;
        caps.maxUniformBlockSize = row.blockLimit;
        caps.batchArrayLimit = row.batchLimit;
        EXPECT_EQ(row.chunks, SplitInstanceArrayGLES(row.elements, row.elementSize, caps))
            << row.elements << " of " << row.elementSize;
    }
    GraphicsCapsGLES tiny;
    // One 64-byte element exceeds the whole 32-byte block, so no chunk size could work. The empty
    // result looks like that for zero elements; the logged message tells the two apart.
    tiny.maxUniformBlockSize = 32;
    LogCapture capture;
    EXPECT_TRUE(SplitInstanceArrayGLES(4, 64, tiny).empty());
    EXPECT_NE("", capture.Text());
}
} // namespace
