// Begin/vertex/end drawing through the device base: vertices land in chunks of the dynamic
// buffer, 768 at a time, strips go on across chunks without a gap, and nothing is drawn without
// a vertex program.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/GfxDevice/ImmediateModeData.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A null device that draws immediate mode the base's way and keeps each draw's vertices.
class ImmediateDrawingDevice : public NullGfxDevice
{
public:
    // Holds a copy of the vertices, not a pointer into the dynamic buffer, so that tests can read
    // a draw after the primitive has ended.
    struct Draw
    {
        DrawBuffersRange range;
        std::vector<ImmediateModeData::VertexRecord> vertices;
    };
    // The overrides name the GfxDevice defaults explicitly. A qualified call is not dispatched
    // virtually, so it skips whatever NullGfxDevice does for immediate mode and cannot come back
    // to the override.
    void ImmediateVertex(float x, float y, float z) override { GfxDevice::DefaultImmediateVertex(x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { GfxDevice::DefaultImmediateNormal(x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { GfxDevice::DefaultImmediateColor(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { GfxDevice::DefaultImmediateTexCoordAll(x, y, z); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        GfxDevice::DefaultImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateBegin(GfxPrimitiveType type, uint32_t mask) override { GfxDevice::DefaultImmediateBegin(type, mask); }
    void ImmediateEnd() override { GfxDevice::DefaultImmediateEnd(); }
    // Reports the vertex stage alone as active. Clearing programBound is how a test takes the
    // program away, which makes ImmediateEnd drop its vertices.
    bool IsShaderActive(ShaderType stage) const override { return programBound && stage == kShaderVertex; }
    void DrawBuffers(GfxBuffer* indexBuffer, int indexStride, GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* declaration) override
    {
        NullGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexBuffers, strides, streamCount, ranges, rangeCount,
                                   declaration);
        // One vertex is 88 bytes: position 12, normal 12, color 16 and four texture coordinate
        // sets of 12 each. The copy below relies on the same size.
        EXPECT_EQ(88u, strides[0]);
        EXPECT_NE(nullptr, declaration);
        Draw draw;
        draw.range = ranges[0];
        // The range's vertices need not start at the front of the buffer, so the source is moved
        // on by firstVertex records. The cast to size_t widens the product before it is multiplied
        // by 88.
        draw.vertices.resize(ranges[0].vertexCount);
        std::memcpy(draw.vertices.data(), GetBufferBytes(vertexBuffers[0]) + size_t(ranges[0].firstVertex) * 88,
                    draw.vertices.size() * 88);
        draws.push_back(draw);
    }
    bool programBound = true;
    std::vector<Draw> draws;
};

// Draws one primitive whose vertices carry their own index as x, so a test can tell from a
// recorded position which vertex it is looking at.
void Emit(GfxDevice& device, GfxPrimitiveType type, int count)
{
    device.ImmediateBegin(type, 0);
    for (int i = 0; i < count; ++i)
        device.ImmediateVertex(float(i), 0, 0);
    device.ImmediateEnd();
}

TEST(ImmediateModeDataTest, VertexCountsBecomeDrawsOfWholeChunks)
{
    struct Case
    {
        GfxPrimitiveType type;
        int vertices;
        std::vector<uint32_t> drawn; // vertices of each draw
        uint32_t lastChunkVertices;  // of the last chunk released
    };
    // 768 divides by 2, 3 and 4, so a full chunk of separate lines, triangles or quads ends on a
    // whole primitive. Only strips have to repeat vertices: 1000 strip vertices become 768 + 234 =
    // 1002 drawn ones, while 770 points stay 768 + 2.
    const Case cases[] = {
        {kPrimitiveTriangles, 2, {}, 2},           // no whole triangle: nothing drawn, still released
        {kPrimitiveTriangles, 3, {3}, 3},
        {kPrimitiveTriangleStrip, 1000, {768, 234}, 234}, // 2 repeated + 232 remaining
        {kPrimitivePoints, 770, {768, 2}, 2},
        {kPrimitivePoints, 768, {768}, 0},         // the full chunk is drawn, the next stays empty
        {kPrimitiveLineStrip, 1, {}, 1},
        {kPrimitiveQuads, 8, {8}, 8},
    };
    for (const Case& c : cases)
    {
        // A new device for each case keeps the draws and the last released chunk of one case out
        // of the next.
        ImmediateDrawingDevice device;
        Emit(device, c.type, c.vertices);
        std::vector<uint32_t> drawn;
        for (const ImmediateDrawingDevice::Draw& draw : device.draws)
        {
            drawn.push_back(draw.range.vertexCount);
            // The null device has no quads: they are drawn as two indexed triangles each.
            const bool quads = c.type == kPrimitiveQuads;
            EXPECT_EQ(quads ? int(kPrimitiveTriangles) : int(c.type), draw.range.topology);
            if (quads)
            {
                // Four vertices become six indices, so the 8 vertices of the quad case give 8 / 4
                // * 6 = 12.
                EXPECT_EQ(draw.range.vertexCount / 4 * 6, draw.range.indexCount);
            }
        }
        EXPECT_EQ(c.drawn, drawn) << c.type << " x " << c.vertices;
        // Checked apart from the draws because a chunk is released even when it yields none: two
        // triangle vertices leave no draw but a last chunk of 2.
        EXPECT_EQ(c.lastChunkVertices, device.GetDynamicVBO().GetLastChunk().vertexCount) << c.type << " x " << c.vertices;
    }
}

// The second chunk must open with vertices 766 and 767 again. Without them the triangles
// 766-767-768 and 767-768-769 would be missing. As 766 is even, the repeated strip also starts on
// the same winding as before.
TEST(ImmediateModeDataTest, AStripGoesOnInTheNextChunkWithoutAGap)
{
    ImmediateDrawingDevice device;
    Emit(device, kPrimitiveTriangleStrip, 1000);
    // An assertion, not an expectation, because the lines below index both draws.
    ASSERT_EQ(2u, device.draws.size());
    const auto& first = device.draws[0].vertices;
    const auto& second = device.draws[1].vertices;
    EXPECT_EQ(766.0f, second[0].position[0]);
    EXPECT_EQ(767.0f, second[1].position[0]);
    EXPECT_EQ(first[767].position[0], second[1].position[0]);
    EXPECT_EQ(768.0f, second[2].position[0]);
    // The second draw has 234 vertices starting at 766, so its last one is 766 + 233 = 999.
    EXPECT_EQ(999.0f, second.back().position[0]);
}

// Attributes are current state that each vertex copies when it is emitted. The first vertex is
// sent before any attribute is set and so shows the values the begin resets to; the later two show
// the values set in between.
TEST(ImmediateModeDataTest, AttributesTravelWithTheVerticesThatFollowThem)
{
    ImmediateDrawingDevice device;
    device.ImmediateColor(0, 0, 0, 0); // overwritten by the begin's reset
    device.ImmediateBegin(kPrimitiveTriangles, 0);
    device.ImmediateVertex(1, 2, 3);
    device.ImmediateNormal(0, 1, 0);
    device.ImmediateColor(0.5f, 0.25f, 0.125f, 1);
    // The order matters: this call fills all four sets, then the next one replaces set 2 alone.
    // The other way round, set 2 would end as 7, 8, 9 too.
    device.ImmediateTexCoordAll(7, 8, 9);
    device.ImmediateTexCoord(2, 4, 5, 6);
    device.ImmediateTexCoord(5, 100, 100, 100); // no such set: nothing changes
    device.ImmediateVertex(4, 5, 6);
    device.ImmediateVertex(7, 8, 9);
    device.ImmediateEnd();
    ASSERT_EQ(1u, device.draws.size());
    const auto& v = device.draws[0].vertices;
    ASSERT_EQ(3u, v.size());
    const float white[4] = {1, 1, 1, 1};
    EXPECT_EQ(0, std::memcmp(white, v[0].color, sizeof(white)));
    EXPECT_EQ(0.0f, v[0].normal[1]);
    EXPECT_EQ(0.0f, v[0].texCoords[0][0]);
    const float color[4] = {0.5f, 0.25f, 0.125f, 1};
    EXPECT_EQ(0, std::memcmp(color, v[1].color, sizeof(color)));
    EXPECT_EQ(1.0f, v[1].normal[1]);
    EXPECT_EQ(5.0f, v[1].position[1]);
    const float sets[4][3] = {{7, 8, 9}, {7, 8, 9}, {4, 5, 6}, {7, 8, 9}};
    EXPECT_EQ(0, std::memcmp(sets, v[1].texCoords, sizeof(sets)));
    // The 64 bytes from color on are the color (16) and the four texture coordinate sets (48),
    // which lie behind it without padding. Position differs between the vertices and is left out.
    EXPECT_EQ(0, std::memcmp(&v[1].color, &v[2].color, 64)) << "attributes stay for later vertices";
}

// The missing program is noticed at the end, not at the begin, so the six vertices are written and
// counted before they are dropped.
TEST(ImmediateModeDataTest, WithoutAVertexProgramTheVerticesAreDroppedWithAnError)
{
    ImmediateDrawingDevice device;
    device.programBound = false;
    LogCapture log;
    Emit(device, kPrimitiveTriangles, 6);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_NE(std::string::npos, log.Text().find("GL.End requires material.SetPass before!"));
    EXPECT_EQ(6u, device.GetDynamicVBO().GetLastChunk().vertexCount) << "the chunk is still released";
    // The next primitive opens normally once a program is bound.
    device.programBound = true;
    // Reuses the device on purpose: one draw here shows that the failed end still closed the
    // primitive. Were it left open, this begin would be ignored.
    Emit(device, kPrimitiveTriangles, 3);
    EXPECT_EQ(1u, device.draws.size());
}

// The stray vertex and end come first and must leave neither a draw nor a vertex behind, which the
// single draw and its first vertex check together.
TEST(ImmediateModeDataTest, CallsOutsideAPrimitiveAreIgnored)
{
    ImmediateDrawingDevice device;
    device.ImmediateVertex(1, 1, 1);
    device.ImmediateEnd();
    device.ImmediateBegin(kPrimitiveTriangles, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateBegin(kPrimitivePoints, 0); // ignored: a primitive is open
    device.ImmediateVertex(2, 0, 0);
    device.ImmediateVertex(3, 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(kPrimitiveTriangles, device.draws[0].range.topology);
    // An x of 1 shows that the second begin did not discard the vertex already emitted. Had it
    // restarted the primitive, the first vertex would have x = 2.
    EXPECT_EQ(1.0f, device.draws[0].vertices[0].position[0]);
}

// A mask of 0 stands for all channels of the vertex record; a nonzero mask makes just the channels
// with a set bit valid.
TEST(ImmediateModeDataTest, TheLayoutNamesTheChannelsOfTheMask)
{
    const VertexChannelsInfo all = ImmediateModeData::GetLayout(0);
    EXPECT_EQ(3, all.channels[kShaderChannelVertex].GetDimension());
    EXPECT_EQ(12, all.channels[kShaderChannelNormal].offset);
    EXPECT_EQ(24, all.channels[kShaderChannelColor].offset);
    EXPECT_EQ(4, all.channels[kShaderChannelColor].GetDimension());
    // The sets start behind the color at 24 + 16 = 40 and take 12 bytes each, so set 3 is at 40 +
    // 3 * 12 = 76.
    EXPECT_EQ(76, all.channels[kShaderChannelTexCoord0 + 3].offset);
    // The record has no tangent, so this channel stays invalid even when everything is asked for.
    EXPECT_FALSE(all.channels[kShaderChannelTangent].IsValid());
    const VertexChannelsInfo some = ImmediateModeData::GetLayout((1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
    EXPECT_TRUE(some.channels[kShaderChannelColor].IsValid());
    EXPECT_FALSE(some.channels[kShaderChannelNormal].IsValid());
    EXPECT_FALSE(some.channels[kShaderChannelTexCoord0].IsValid());
}
} // namespace
