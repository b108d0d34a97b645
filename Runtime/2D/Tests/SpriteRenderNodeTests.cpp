// Sprite render nodes drawn on a recording null device: the geometry copied into a dynamic-buffer
// chunk with the node's flips and tint, the record's and the renderer's properties bound, the
// neutral per-draw values, the mask-interaction stencil state, and the nodes that draw nothing.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/2D/SpriteRendererNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxRenderStateDescriptions.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A null device that keeps, in call order, what a sprite node draw binds and draws.
class SpriteNodeRecordingDevice : public NullGfxDevice
{
public:
    // The dynamic buffer is destroyed here, while the recording device is still whole, and not
    // left to the base class.
    ~SpriteNodeRecordingDevice() override { DestroyDynamicVBO(); }
    // One entry is made per range, not per call: a draw with two ranges leaves two "draw" events,
    // and one without ranges leaves none.
    void DrawBuffers(GfxBuffer*, int indexStride, GfxBuffer* const*, const uint32_t*, int,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration) override
    {
        for (int i = 0; i < rangeCount; ++i)
        {
            events.push_back("draw");
            drawRanges.push_back(ranges[i]);
        }
        // These two keep just the latest call's values, so a test reads them after the draw it
        // cares about.
        drawIndexStride = indexStride;
        drawDeclaration = declaration;
    }
    void SetShaderPropertiesShared(const ShaderPropertySheet& sheet) override
    {
        events.push_back("shared");
        // The address is kept to compare with the sheet a test handed out; the sheet itself is not
        // read.
        sharedSheets.push_back(&sheet);
    }
    // Takes both the renderer's sheet and the per-draw values. The two properties are read during
    // the call, so a test needs no access to the sheet after the draw, and perDrawValues[i] stays
    // in step with copiedSheets[i].
    void SetShaderPropertiesCopied(const ShaderPropertySheet& sheet) override
    {
        events.push_back("copied");
        copiedSheets.push_back(&sheet);
        float color[4] = {}, flip[4] = {};
        // A negative index means the sheet lacks the property, and its four floats stay zero. An
        // empty renderer sheet therefore records eight zeros.
        const int colorAt =
            sheet.FindPropertyIndex(FastPropertyName::FromName("_RendererColor").index, kShaderPropVector);
        const int flipAt = sheet.FindPropertyIndex(FastPropertyName::FromName("_Flip").index, kShaderPropVector);
        if (colorAt >= 0)
            sheet.GetVectorAt(colorAt, color);
        if (flipAt >= 0)
            sheet.GetVectorAt(flipAt, flip);
        // An entry is eight floats: _RendererColor in 0 to 3 and _Flip in 4 to 7.
        perDrawValues.push_back(std::vector<float>(color, color + 4));
        perDrawValues.back().insert(perDrawValues.back().end(), flip, flip + 4);
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        events.push_back("stencil");
        stencilStates.push_back(state);
        stencilRefs.push_back(stencilRef);
    }

    // The order across the different kinds of call. The other vectors hold the details of one
    // kind, so a test that reuses the device for several cases clears those it inspects.
    std::vector<std::string> events;
    std::vector<DrawBuffersRange> drawRanges;
    int drawIndexStride = 0;
    VertexDeclaration* drawDeclaration = nullptr;
    std::vector<const ShaderPropertySheet*> sharedSheets;
    std::vector<const ShaderPropertySheet*> copiedSheets;
    std::vector<std::vector<float>> perDrawValues;
    std::vector<const DeviceStencilState*> stencilStates;
    std::vector<int> stencilRefs;
};

// With these three channels a chunk vertex is 24 bytes: position at 0 (12 bytes), colour at 12 (4
// bytes) and the first coordinate pair at 16 (8 bytes).
constexpr ShaderChannelMask kSpritePassChannels =
    ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0);

// The colour space query is installed as a plain function, which can capture nothing, so its
// answer lives at file level. SetUp puts it back to 0 for each test.
int s_SpriteNodeColorSpace = 0;
int SpriteNodeTestColorSpace()
{
    return s_SpriteNodeColorSpace;
}

// Gives each test a queue with one node at index 0, whose customData is m_Record, and a mesh that
// stays empty until MakeQuad fills it. Tests vary the record or the mesh, call Draw, then read the
// device's records and the dynamic buffer's last chunk.
class SpriteRenderNodeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // There may be no device yet, so its presence is checked before a reference is taken;
        // TearDown puts back the same device or null.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_SavedQuery = GetActiveColorSpaceQuery();
        s_SpriteNodeColorSpace = 0;
        SetActiveColorSpaceQuery(&SpriteNodeTestColorSpace);
        SetGfxDevice(&m_Device);
        m_Mesh = SharedMeshData::Create(kMemTempAlloc);
        m_Record.mesh = m_Mesh;
        RenderNode& node = m_Queue.GetNodeArray().emplace_back();
        // The node is set to its default values, so what a test leaves unset does not depend on
        // what emplace_back leaves there.
        node = RenderNode{};
        node.customData = &m_Record;
        // The callback is filled in as on a real node, though the tests call the function
        // directly.
        node.drawCallback = &DrawSpriteRenderNode;
    }
    void TearDown() override
    {
        // The stencil table outlives the fixture, and the mask test fills it with addresses of its
        // own locals. Clearing both entries keeps a later test from reaching a state that is gone.
        SetSpriteMaskInteractionStencilState(1, nullptr);
        SetSpriteMaskInteractionStencilState(2, nullptr);
        // The node goes before the mesh that its record points at.
        m_Queue.GetNodeArray().clear();
        m_Mesh->Release();
        // The global must stop pointing at m_Device now, since the fixture's members are destroyed
        // after TearDown.
        SetGfxDevice(m_Previous);
        SetActiveColorSpaceQuery(m_SavedQuery);
    }

    // A quad of the given channels (positions (0,0) (2,0) (2,1) (0,1), z 0.5) and two triangles.
    void MakeQuad(ShaderChannelMask channels, uint8_t normalFormat = kVertexFormatFloat)
    {
        ChannelFormat formats[kShaderChannelCount];
        std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
        // This matters just when the channels include the normal; the other channels keep their
        // default formats.
        formats[kShaderChannelNormal].format = normalFormat;
        VertexData& vertices = m_Mesh->m_VertexData;
        // The third mask is the complement of the wanted channels, cut to the kShaderChannelCount
        // bits that stand for real channels.
        vertices.Resize(4, channels, ~channels & ((1u << kShaderChannelCount) - 1), VertexChannelOrder::Default(),
                        formats);
        const Vector3f positions[4] = {{0, 0, 0.5f}, {2, 0, 0.5f}, {2, 1, 0.5f}, {0, 1, 0.5f}};
        // Written bytewise: a layout with half-precision normals leaves positions unaligned.
        const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
        const StreamInfo& stream = vertices.GetStream(position.stream);
        // A vertex's position lies at the stream's offset plus the channel's offset plus i
        // strides.
        for (size_t i = 0; i < 4; ++i)
            std::memcpy(vertices.GetDataPtr() + stream.offset + position.offset + i * stream.stride, &positions[i],
                        sizeof(Vector3f));
        // Both triangles share the diagonal from vertex 0 to vertex 2.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        // The index buffer is sized in bytes: six 16-bit indices take 12.
        m_Mesh->m_IndexBuffer.resize_uninitialized(sizeof(indices));
        std::memcpy(m_Mesh->m_IndexBuffer.data(), indices, sizeof(indices));
    }
    void Draw(uint32_t channels = kSpritePassChannels, int materialIndex = 0)
    {
        DrawSpriteRenderNode(m_Queue, 0, channels, materialIndex);
    }
    // The bytes of the last chunk the dynamic buffer drew.
    std::vector<uint8_t> ChunkVertices()
    {
        // The chunk gives offsets into the device's buffer. The bytes are copied out, 4 vertices
        // of 24 bytes giving 96, so a later draw cannot change what a test already holds.
        const DynamicVBOChunkDescription& chunk = m_Device.GetDynamicVBO().GetLastChunk();
        const uint8_t* bytes = NullGfxDevice::GetBufferBytes(chunk.vertexBuffer) + chunk.vertexOffset;
        return std::vector<uint8_t>(bytes, bytes + size_t(chunk.vertexCount) * chunk.vertexStride);
    }
    static float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
    {
        float value;
        // Copied bytewise, because an arbitrary byte offset need not be aligned for a float.
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }

    // Declared first and so destroyed last: the queue and the record go before the device.
    SpriteNodeRecordingDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    ActiveColorSpaceQuery m_SavedQuery = nullptr;
    SharedMeshData* m_Mesh = nullptr;
    SpriteDrawData m_Record;
    RenderNodeQueue m_Queue{kMemTempAlloc};
};

// Covers the plain path from end to end: the order of binds, the per-draw values, the range drawn,
// and the vertex and index bytes that reach the chunk.
TEST_F(SpriteRenderNodeTest, PositionsOnlyGeometryIsDrawnTintedWithZeroCoordinatesAndNeutralPerDrawValues)
{
    MakeQuad(ChannelBit(kShaderChannelVertex));
    m_Record.color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    // The sheets stay empty; they are told apart by address alone.
    ShaderPropertySheet recordSheet(kMemTempAlloc), rendererSheet(kMemTempAlloc);
    m_Record.properties = &recordSheet;
    RenderNode& node = m_Queue.GetNode(0);
    node.customProperties.sheet = &rendererSheet;

    LogCapture capture;
    Draw();
    EXPECT_EQ("", capture.Text()) << "a normal draw reports nothing";
    // This stops the test on a wrong sequence, which also makes the fixed indices into the
    // recorded vectors below valid.
    ASSERT_EQ((std::vector<std::string>{"shared", "copied", "copied", "draw"}), m_Device.events)
        << "the record's sheet, the renderer's, the per-draw values, then the draw";
    EXPECT_EQ(&recordSheet, m_Device.sharedSheets[0]);
    EXPECT_EQ(&rendererSheet, m_Device.copiedSheets[0]);
    // Entry 1 is the second copied sheet, the per-draw one; entry 0 belongs to the renderer's
    // sheet.
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1, 1, 1, 0, 0}), m_Device.perDrawValues[1])
        << "_RendererColor white and _Flip (1, 1, 0, 0): flips and tint are in the vertices";

    ASSERT_EQ(1u, m_Device.drawRanges.size());
    EXPECT_EQ(6u, m_Device.drawRanges[0].indexCount);
    EXPECT_EQ(int(kPrimitiveTriangles), int(m_Device.drawRanges[0].topology));
    // Two bytes per index, as the mesh's indices are 16-bit.
    EXPECT_EQ(2, m_Device.drawIndexStride);
    EXPECT_NE(nullptr, m_Device.drawDeclaration);

    // Position, the tint as four bytes, then eight zero bytes for the missing coordinates.
    const DynamicVBOChunkDescription& chunk = m_Device.GetDynamicVBO().GetLastChunk();
    // 12 bytes of position, 4 of colour and 8 of coordinates make 24, although the mesh itself
    // stores positions alone.
    ASSERT_EQ(24u, chunk.vertexStride);
    ASSERT_EQ(4u, chunk.vertexCount);
    const std::vector<uint8_t> bytes = ChunkVertices();
    const float expected[4][3] = {{0, 0, 0.5f}, {2, 0, 0.5f}, {2, 1, 0.5f}, {0, 1, 0.5f}};
    for (size_t v = 0; v < 4; ++v)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(expected[v][c], FloatAt(bytes, v * 24 + c * 4)) << v << " " << c;
        // The tint's 0.5 becomes 0.5 * 255 = 127.5, rounded to 128.
        EXPECT_EQ((std::vector<uint8_t>{255, 128, 0, 255}),
                  std::vector<uint8_t>(bytes.begin() + long(v * 24 + 12), bytes.begin() + long(v * 24 + 16)))
            << v;
        EXPECT_EQ(0.0f, FloatAt(bytes, v * 24 + 16));
        EXPECT_EQ(0.0f, FloatAt(bytes, v * 24 + 20));
    }
    const DynamicVBOChunkDescription& last = m_Device.GetDynamicVBO().GetLastChunk();
    std::vector<uint16_t> indices(6);
    // The six indices are expected just as the mesh holds them, read at the chunk's own index
    // offset.
    std::memcpy(indices.data(), NullGfxDevice::GetBufferBytes(last.indexBuffer) + last.indexOffset, 12);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3}), indices);
}

// Runs several flips over one mesh. As x is back at +2 in the third case after being -2 in the
// second, the mirroring must happen in the chunk's copy and leave the mesh as it was.
TEST_F(SpriteRenderNodeTest, FlipsMirrorPositionsAndTheTintFollowsTheColourSpace)
{
    struct Case
    {
        bool flipX, flipY;
        int colorSpace;
        // The factors expected on the mesh's x and y, -1 where the axis is flipped.
        float xSign, ySign;
        uint8_t red; // of a 0.5 tint
    };
    // GammaToLinearSpace(0.5) is 0.214: 55 in bytes.
    const Case cases[] = {
        {false, false, 0, 1, 1, 128},
        {true, false, 0, -1, 1, 128},
        {false, true, 0, 1, -1, 128},
        {true, true, 1, -1, -1, 55},
    };
    MakeQuad(ChannelBit(kShaderChannelVertex));
    m_Record.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    for (const Case& c : cases)
    {
        m_Record.flipX = c.flipX;
        m_Record.flipY = c.flipY;
        // The node code asks for the colour space through the installed query, so a change here
        // takes effect at the next draw.
        s_SpriteNodeColorSpace = c.colorSpace;
        Draw();
        const std::vector<uint8_t> bytes = ChunkVertices();
        // 4 vertices of 24 bytes. Vertex 2 starts at byte 48, its y is at 52, its z at 56 and its
        // colour at 60.
        ASSERT_EQ(96u, bytes.size());
        // Vertex 2 sits at (2, 1, 0.5).
        EXPECT_EQ(2.0f * c.xSign, FloatAt(bytes, 48)) << c.flipX << c.flipY;
        EXPECT_EQ(1.0f * c.ySign, FloatAt(bytes, 52)) << c.flipX << c.flipY;
        EXPECT_EQ(0.5f, FloatAt(bytes, 56)) << "depth is never mirrored";
        // One step of tolerance covers the rounding of the conversion to linear.
        EXPECT_NEAR(c.red, bytes[48 + 12], 1) << c.colorSpace;
        // Byte 63 is the alpha: 0.5 gives 128 in the linear case too, where the red falls to 55.
        EXPECT_EQ(128, bytes[48 + 15]) << "alpha stays as it is";
    }
    EXPECT_EQ(4u, m_Device.drawRanges.size());
}

// The mesh has its own colours and coordinates here, and the record supplies positions, so the
// test tells which source wins for each part of the vertex.
TEST_F(SpriteRenderNodeTest, ReplacementPositionsAndTheMeshsOwnColoursAndCoordinatesAreCopied)
{
    MakeQuad(ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0));
    VertexData& vertices = m_Mesh->m_VertexData;
    StrideIterator<ColorRGBA32> color = vertices.MakeBegin<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> uv = vertices.MakeBegin<Vector2f>(kShaderChannelTexCoord0);
    // Red and u differ from vertex to vertex (0, 10, 20, 30 and 0, 0.25, 0.5, 0.75), so a wrong
    // stride or a repeated vertex would show.
    for (int i = 0; i < 4; ++i, ++color, ++uv)
    {
        *color = ColorRGBA32(uint8_t(10 * i), 20, 30, 40);
        *uv = Vector2f(0.25f * float(i), 1.0f);
    }
    // Replacement positions with the mesh's stream stride.
    const uint32_t stride = vertices.GetStream(0).stride;
    // Everything but the positions is zero in this buffer, so the colours and coordinates expected
    // below can only have come from the mesh.
    std::vector<uint8_t> moved(size_t(stride) * 4, 0);
    for (int i = 0; i < 4; ++i)
    {
        // x runs from 10 to 13 and y is 3, values that the quad's own positions do not have.
        const Vector3f p(float(i) + 10.0f, 3.0f, 0.0f);
        std::memcpy(moved.data() + size_t(i) * stride, &p, sizeof(p));
    }
    m_Record.positions = moved.data();
    // Pure red, which shares no vertex's colour, so a tint written by mistake is noticed.
    m_Record.color = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);

    Draw();
    ASSERT_EQ(1u, m_Device.drawRanges.size());
    const std::vector<uint8_t> bytes = ChunkVertices();
    ASSERT_EQ(96u, bytes.size()) << "position, colour and one coordinate pair";
    for (size_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(float(v) + 10.0f, FloatAt(bytes, v * 24)) << "positions come from the record";
        EXPECT_EQ(3.0f, FloatAt(bytes, v * 24 + 4));
        EXPECT_EQ((std::vector<uint8_t>{uint8_t(10 * v), 20, 30, 40}),
                  std::vector<uint8_t>(bytes.begin() + long(v * 24 + 12), bytes.begin() + long(v * 24 + 16)))
            << "the mesh's colours win over the tint";
        EXPECT_EQ(0.25f * float(v), FloatAt(bytes, v * 24 + 16));
        EXPECT_EQ(1.0f, FloatAt(bytes, v * 24 + 20));
    }
}

// The pass asks for position and normal while the mesh also carries blend weights and indices,
// which must not widen the chunk's vertex.
TEST_F(SpriteRenderNodeTest, NormalsAreCopiedAndSkinChannelsLeftOutOfTheChunk)
{
    MakeQuad(ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) |
             ChannelBit(kShaderChannelBlendWeights) | ChannelBit(kShaderChannelBlendIndices));
    StrideIterator<Vector3f> normal = m_Mesh->m_VertexData.MakeBegin<Vector3f>(kShaderChannelNormal);
    // A unit vector, as 0.36 + 0.64 = 1.
    for (int i = 0; i < 4; ++i, ++normal)
        *normal = Vector3f(0.0f, 0.6f, 0.8f);
    m_Record.flipX = true;
    // This pass wants neither colour nor coordinates, so no tint and no zero filler are added.
    Draw(ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal));
    ASSERT_EQ(1u, m_Device.drawRanges.size());
    const DynamicVBOChunkDescription& chunk = m_Device.GetDynamicVBO().GetLastChunk();
    // 12 bytes of position and 12 of normal; skin channels would have made it larger.
    ASSERT_EQ(24u, chunk.vertexStride) << "position and normal only";
    const std::vector<uint8_t> bytes = ChunkVertices();
    for (size_t v = 0; v < 4; ++v)
    {
        // Vertices 1 and 2 have x = 2 in the mesh and come out at -2. For the others the flip may
        // give -0, which compares equal to 0.
        EXPECT_EQ(-FloatAt(bytes, v * 24), v == 1 || v == 2 ? 2.0f : 0.0f) << "the flip mirrors positions";
        EXPECT_FLOAT_EQ(0.0f, FloatAt(bytes, v * 24 + 12)) << "normals are not mirrored";
        EXPECT_FLOAT_EQ(0.6f, FloatAt(bytes, v * 24 + 16));
        EXPECT_FLOAT_EQ(0.8f, FloatAt(bytes, v * 24 + 20));
    }
}

// Two layouts are refused, and a third shows that the second coordinate alone is no obstacle when
// the pass does not ask for the first.
TEST_F(SpriteRenderNodeTest, LayoutsTheDenseCopyCannotWriteAreReportedOnceAndNotDrawn)
{
    const ShaderChannelMask positionAndSecondUV =
        ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0 + 1);
    const struct
    {
        const char* name;
        ShaderChannelMask channels;
        uint8_t normalFormat;
        // The channels the pass asks for, which decide the result together with the mesh's own:
        // the first and last cases have the same mesh and differ just here.
        ShaderChannelMask pass;
        bool drawn;
    } cases[] = {
        // The zero bytes standing in for a missing first coordinate would land after the second.
        {"second coordinate without the first", positionAndSecondUV, kVertexFormatFloat,
         positionAndSecondUV | ChannelBit(kShaderChannelTexCoord0), false},
        {"half-precision normals", ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal),
         kVertexFormatFloat16, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal), false},
        {"a pass without the first coordinate", positionAndSecondUV, kVertexFormatFloat, positionAndSecondUV, true},
    };
    // One capture spans the whole table, so the message is counted across the different layouts
    // and not per layout.
    LogCapture capture;
    for (const auto& c : cases)
    {
        m_Device.drawRanges.clear();
        // The same mesh is laid out anew for each case.
        MakeQuad(c.channels, c.normalFormat);
        Draw(c.pass);
        // The second draw of the same layout would repeat the report if it were made per draw; for
        // the accepted layout it gives the second range.
        Draw(c.pass);
        EXPECT_EQ(c.drawn ? 2u : 0u, m_Device.drawRanges.size()) << c.name;
    }
    const std::string text = capture.Text();
    const std::string message = "Sprite geometry whose vertex layout cannot be copied for drawing";
    ASSERT_NE(std::string::npos, text.find(message)) << text;
    // The search starts one character past the first match, so it finds nothing unless the message
    // occurs again.
    EXPECT_EQ(std::string::npos, text.find(message, text.find(message) + 1)) << "reported once";
}

// Runs the mask interaction over the two table entries and over values outside them, checking
// which state is bound and when.
TEST_F(SpriteRenderNodeTest, AMaskInteractionSetsItsStencilStateWithReferenceOne)
{
    MakeQuad(ChannelBit(kShaderChannelVertex));
    // The two states hold equal values and are told apart by address.
    const DeviceStencilState inside{}, outside{};
    SetSpriteMaskInteractionStencilState(1, &inside);
    SetSpriteMaskInteractionStencilState(2, &outside);
    SetSpriteMaskInteractionStencilState(3, &inside); // beyond the table: ignored

    // 0 asks for no mask, while 3 and -1 lie outside the table; in those cases the sprite is still
    // drawn, with no stencil call.
    const struct
    {
        int interaction;
        const DeviceStencilState* expected;
    } cases[] = {{0, nullptr}, {1, &inside}, {2, &outside}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases)
    {
        // Cleared per case, so the sizes and positions checked below belong to a single draw.
        m_Device.events.clear();
        m_Device.stencilStates.clear();
        m_Device.stencilRefs.clear();
        m_Record.maskInteraction = c.interaction;
        Draw();
        ASSERT_FALSE(m_Device.events.empty()) << c.interaction;
        // Also holds for the values outside the table, which must not suppress the draw.
        EXPECT_EQ("draw", m_Device.events.back()) << c.interaction;
        if (c.expected == nullptr)
        {
            EXPECT_TRUE(m_Device.stencilStates.empty()) << c.interaction;
            continue;
        }
        ASSERT_EQ(1u, m_Device.stencilStates.size()) << c.interaction;
        EXPECT_EQ(c.expected, m_Device.stencilStates[0]);
        EXPECT_EQ(1, m_Device.stencilRefs[0]);
        // Third from the end means that two events follow, the copied per-draw values and the
        // draw. The record and the node have no sheets here, so no other bind comes between.
        EXPECT_EQ(m_Device.events.end() - 3, std::find(m_Device.events.begin(), m_Device.events.end(), "stencil"))
            << "the stencil state is set before the per-draw values and the draw";
    }
}

// Breaks one condition at a time and restores it before the next, so each silent draw has a single
// cause.
TEST_F(SpriteRenderNodeTest, NodesWithoutSomethingToDrawDrawNothingAndSayNothing)
{
    LogCapture capture;
    // No indices and no vertices.
    Draw();
    // From here on the geometry is complete, and what stops each following draw is the one thing
    // changed before it.
    MakeQuad(ChannelBit(kShaderChannelVertex));
    // A node index past the queue.
    DrawSpriteRenderNode(m_Queue, 1, kSpritePassChannels, 0);
    // No record, then a record without geometry.
    m_Queue.GetNode(0).customData = nullptr;
    // A null customData must be noticed before the record is read.
    Draw();
    m_Queue.GetNode(0).customData = &m_Record;
    m_Record.mesh = nullptr;
    Draw();
    m_Record.mesh = m_Mesh;
    // 32-bit indices do not fit the chunk's 16-bit ones.
    m_Mesh->m_IndexFormat = kIndexFormatUInt32;
    // Just the declared format changes; the 12 index bytes stay as they are.
    Draw();
    // Put back so that the next draw fails for its empty index buffer and not for the format.
    m_Mesh->m_IndexFormat = kIndexFormatUInt16;
    // Empty indices.
    m_Mesh->m_IndexBuffer.clear();
    Draw();
    // No events at all means that nothing was bound either, not merely that no range was drawn.
    EXPECT_TRUE(m_Device.events.empty()) << m_Device.events.size();
    EXPECT_EQ("", capture.Text());

    // Without a device nothing is touched.
    MakeQuad(ChannelBit(kShaderChannelVertex));
    // The recording device still exists but is no longer the global one.
    SetGfxDevice(nullptr);
    Draw();
    // Installed again before the check, so that the draw below can reach it.
    SetGfxDevice(&m_Device);
    EXPECT_TRUE(m_Device.events.empty());
    Draw();
    EXPECT_EQ(1u, m_Device.drawRanges.size()) << "the same node draws once it has geometry and a device";
}
} // namespace
