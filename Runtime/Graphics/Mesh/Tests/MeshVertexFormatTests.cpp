// Vertex declarations for a shader's channels from a mesh's layout: missing channels bound to the
// default stream or to a lower texture coordinate, the cache classes, sharing of formats, and
// the default stream in mesh node draws.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MeshBatchRendering.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Renderers/MeshRenderingData.h"

namespace
{
constexpr ShaderChannelMask kPosition = ChannelBit(kShaderChannelVertex);
constexpr ShaderChannelMask kNormal = ChannelBit(kShaderChannelNormal);
constexpr ShaderChannelMask kUV0 = ChannelBit(kShaderChannelTexCoord0);
constexpr ShaderChannelMask kUV1 = ChannelBit(kShaderChannelTexCoord0 + 1);
constexpr ShaderChannelMask kUV3 = ChannelBit(kShaderChannelTexCoord0 + 3);

// Packs the channels of the mask into stream 0 with the default formats. Position and uv0, for
// example, give a 20-byte vertex with the uv at offset 12.
VertexChannelsInfo Interleaved(ShaderChannelMask mask)
{
    VertexChannelsInfo layout;
    BuildInterleavedChannels(layout, kDefaultChannelFormats, mask, 0);
    return layout;
}

// Compares the whole record. The expected values below are written in the order stream, offset,
// format, dimension, so ChannelInfo{1, 8, kVertexFormatUNorm8, 4} is four normalized bytes at
// offset 8 of stream 1.
bool SameRecord(const ChannelInfo& a, const ChannelInfo& b)
{
    return a.stream == b.stream && a.offset == b.offset && a.format == b.format && a.dimension == b.dimension;
}

// Formats and shared records are built directly in these tests, without Mesh objects, so the null
// device is set up without starting the object model.
class MeshVertexFormatTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateNullGfxDevice());
        m_Device = static_cast<NullGfxDevice*>(&GetRealGfxDevice());
    }
    void TearDown() override { DestroyGfxDevice(); }
    NullGfxDevice* m_Device = nullptr;
};
} // namespace

TEST_F(MeshVertexFormatTest, MissingChannelsBorrowLowerTexCoordsOrTheDefaultStream)
{
    MeshVertexFormat format(Interleaved(kPosition | kUV0));
    const ShaderChannelMask requested = kPosition | kNormal | kUV0 | kUV3;
    EXPECT_EQ(format.GetCacheIndex(requested), 5);
    const VertexChannelsInfo built = format.BuildLayout(requested, nullptr);
    // A borrowed channel gets an exact copy of the lower one's record, so uv3 reads the same bytes
    // as uv0.
    EXPECT_TRUE(SameRecord(built.channels[kShaderChannelTexCoord0 + 3], format.GetLayout().channels[kShaderChannelTexCoord0]));
    // The mesh uses only stream 0, so the default stream is numbered 1, right after it.
    EXPECT_TRUE(SameRecord(built.channels[kShaderChannelNormal], ChannelInfo{1, 8, kVertexFormatUNorm8, 4}));
    EXPECT_TRUE(SameRecord(built.channels[kShaderChannelVertex], format.GetLayout().channels[kShaderChannelVertex]));
    EXPECT_FALSE(built.channels[kShaderChannelTangent].IsValid()) << "not asked for";

    // The declaration is the device's for the request's class, and cached.
    GfxDevice& device = GetRealGfxDevice();
    VertexDeclaration* declaration = format.GetVertexDeclaration(device, requested, nullptr);
    ASSERT_NE(declaration, nullptr);
    // The declaration is built for the request's class, not for the exact request: the normal
    // widens to the group 0xE and uv3 to 0xF0, on top of the mesh's own 0x11. Comparing pointers
    // works because the device returns the same declaration for an equal layout.
    EXPECT_EQ(declaration, device.GetVertexDeclaration(format.BuildLayout(0x11 | 0xE | 0xF0, nullptr)));
    // The count is read after the direct device call above, so any further increase would come
    // from the format missing its cache.
    const size_t asked = m_Device->CountCalls("GetVertexDeclaration");
    // This request leaves out uv0 but falls into the same class, so it is answered from the cache
    // without asking the device.
    EXPECT_EQ(format.GetVertexDeclaration(device, kPosition | kNormal | kUV3, nullptr), declaration) << "same class";
    EXPECT_EQ(m_Device->CountCalls("GetVertexDeclaration"), asked);
}

TEST_F(MeshVertexFormatTest, SkinChannelsAreBoundOnlyWhenTheShaderReadsThem)
{
    MeshVertexFormat format(Interleaved(kPosition | kUV0));
    const ShaderChannelMask requested = kPosition | kShaderChannelsSkin;
    // Reading skin channels sets bit 8 of the cache index, which keeps these declarations apart
    // from those of shaders that don't read them.
    EXPECT_EQ(format.GetCacheIndex(requested) & 8, 8);
    const VertexChannelsInfo built = format.BuildLayout(requested, nullptr);
    // The weights are the last four bytes of the 20-byte default element. The indices read the
    // zeros at offset 0 as integers, so they select bone 0.
    EXPECT_TRUE(SameRecord(built.channels[kShaderChannelBlendWeights], ChannelInfo{1, 16, kVertexFormatUNorm8, 4}));
    EXPECT_TRUE(SameRecord(built.channels[kShaderChannelBlendIndices], ChannelInfo{1, 0, kVertexFormatUInt8, 4}));
}

TEST_F(MeshVertexFormatTest, DefaultStreamIsNeededOnlyForWhatCannotBeBorrowed)
{
    // A missing texture coordinate may borrow only from a lower one that is present. Thus uv3 can
    // use uv0 or uv1, but uv0 cannot use uv1, and other missing channels need the default stream.
    struct Case
    {
        const char* what;
        ShaderChannelMask requested;
        ShaderChannelMask available;
        bool needed;
    };
    const Case cases[] = {
        {"nothing missing", kPosition | kUV0, kPosition | kUV0 | kNormal, false},
        {"a normal", kPosition | kNormal, kPosition, true},
        {"uv3 borrows uv0", kPosition | kUV3, kPosition | kUV0, false},
        {"uv0 without any texture coordinate", kPosition | kUV0, kPosition, true},
        {"uv0 below the lowest present uv1", kPosition | kUV0, kPosition | kUV1, true},
        {"uv3 above uv1", kPosition | kUV3, kPosition | kUV1, false},
        {"blend indices", kPosition | ChannelBit(kShaderChannelBlendIndices), kPosition | kUV0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NeedsDefaultVertexStream(c.requested, c.available), c.needed) << c.what;
    // A missing uv0 below a present uv1 reads the default stream at offset 0.
    MeshVertexFormat format(Interleaved(kPosition | kUV1));
    const VertexChannelsInfo built = format.BuildLayout(kPosition | kUV0, nullptr);
    EXPECT_TRUE(SameRecord(built.channels[kShaderChannelTexCoord0], ChannelInfo{1, 0, kVertexFormatUNorm8, 4}));
}

TEST_F(MeshVertexFormatTest, IdenticalLayoutsShareOneFormat)
{
    MeshVertexFormatManager& manager = GetMeshVertexFormatManager();
    VertexChannelsInfo layout = Interleaved(kPosition | kNormal | kUV0);
    MeshVertexFormat* a = manager.GetMeshVertexFormat(layout);
    EXPECT_EQ(manager.GetMeshVertexFormat(layout), a);
    // Moving one channel by four bytes is enough to need a separate format, since the offsets are
    // part of what is compared.
    layout.channels[kShaderChannelTexCoord0].offset += 4;
    EXPECT_NE(manager.GetMeshVertexFormat(layout), a);
}

TEST_F(MeshVertexFormatTest, ExtraStreamsPastEightAreDropped)
{
    VertexChannelsInfo own{};
    // Using stream 3 alone makes the mesh count as having four streams, 0 to 3, because the
    // highest stream number decides and not the number of channels.
    own.channels[kShaderChannelVertex] = ChannelInfo{3, 0, kVertexFormatFloat, 3};
    VertexChannelsInfo extra{};
    extra.channels[kShaderChannelColor] = ChannelInfo{3, 0, kVertexFormatUNorm8, 4};
    // Stream 4 of the additional layout would land on 4 + 4 = 8, one past the last allowed stream
    // 7.
    extra.channels[kShaderChannelTexCoord0] = ChannelInfo{4, 0, kVertexFormatFloat, 2};
    MeshVertexFormat format(own);
    MeshVertexFormat additional(extra);
    const VertexChannelsInfo built =
        format.BuildLayout(kPosition | ChannelBit(kShaderChannelColor) | kUV0, &additional);
    EXPECT_EQ(built.channels[kShaderChannelColor].stream, 7) << "stream 3 after four of the mesh's";
    // uv0 would be stream 8: dropped, so it reads the default stream after all nine.
    EXPECT_EQ(built.channels[kShaderChannelTexCoord0].stream, 9);
    EXPECT_EQ(built.channels[kShaderChannelTexCoord0].format, kVertexFormatUNorm8);
}

// Mesh nodes drawn with a shader that reads channels the mesh lacks get the device's default
// stream after their own.
TEST_F(MeshVertexFormatTest, MeshNodesGetTheDefaultChannelStream)
{
    GfxDevice& device = GetRealGfxDevice();
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(Interleaved(kPosition | kUV0));
    SharedMeshData shared;
    // Four vertices at 20 bytes each match the 80-byte vertex buffer created below, and six 16-bit
    // indices match the 12-byte index buffer.
    shared.m_VertexData.SetChannels(format->GetLayout(), 4);
    SubMesh subMesh;
    subMesh.indexCount = 6;
    subMesh.vertexCount = 4;
    shared.m_SubMeshes.push_back(subMesh);
    GfxBufferDesc desc;
    desc.size = 80;
    desc.stride = 20;
    GfxBuffer* vertices = device.CreateBuffer(desc);
    desc.size = 12;
    desc.stride = 2;
    // The description is reused from the vertex buffer, so the target has to be switched as well
    // as the size and stride.
    desc.target = kGfxBufferTargetIndex;
    GfxBuffer* indices = device.CreateBuffer(desc);
    MeshRenderingData data;
    data.mesh = &shared;
    data.indexBuffer = indices;
    data.streamCount = 1;
    data.vertexBuffers[0] = vertices;
    data.vertexFormat = format;

    MeshDrawBuffers draw;
    ASSERT_TRUE(data.PrepareDraw(device, 0, kPosition | kNormal | kUV0, draw));
    // The normal is the only channel the mesh lacks, and it alone causes the second stream.
    ASSERT_EQ(draw.streamCount, 2);
    EXPECT_EQ(draw.vertexBuffers[1], device.GetDefaultVertexBuffer(0, 4));
    EXPECT_EQ(draw.strides[0], 20u);
    // The default stream's stride is 20 as well. It only happens to equal the mesh's own stride.
    EXPECT_EQ(draw.strides[1], 20u);
    EXPECT_EQ(draw.declaration, format->GetVertexDeclaration(device, kPosition | kNormal | kUV0, nullptr));
    // A shader reading only what the mesh has binds the mesh's stream alone.
    ASSERT_TRUE(data.PrepareDraw(device, 0, kPosition | kUV0, draw));
    // The same draw structure is filled a second time, so PrepareDraw has to set the count back
    // from 2 to 1.
    EXPECT_EQ(draw.streamCount, 1);
    // The rendering data only points at these buffers, so the test deletes them itself while the
    // device is still there.
    device.DeleteBuffer(vertices);
    device.DeleteBuffer(indices);
}

// Sprite and splash draws: missing channels borrow nothing, and with the split flag the normal and
// tangent read the float defaults from a stream of their own.
TEST_F(MeshVertexFormatTest, SplitDefaultsGiveNormalsAndTangentsTheirOwnStream)
{
    GfxDevice& device = GetRealGfxDevice();
    const VertexChannelsInfo layout = Interleaved(kPosition | kUV1);
    const ShaderChannelMask mask = kPosition | kNormal | ChannelBit(kShaderChannelTangent) |
                                   ChannelBit(kShaderChannelColor) | kUV0;
    for (bool split : {false, true})
    {
        // The 1 is the first stream number free for defaults, since the mesh's layout uses stream
        // 0 alone.
        const VertexChannelsInfo built = BuildLayoutWithDefaults(layout, mask, 1, split);
        GfxBuffer* buffers[4] = {};
        uint32_t strides[4] = {};
        // Slot 0 stands for the mesh's own stream and stays null, as only the added default
        // streams are examined.
        int count = 1;
        // Mask and split must match those given to BuildLayoutWithDefaults, or the streams bound
        // here would not line up with the stream numbers in the layout.
        AddDefaultVertexStreams(device, buffers, strides, count, 6, mask, kPosition | kUV1, split);
        EXPECT_EQ(count, split ? 3 : 2) << split;
        if (split)
        {
            EXPECT_TRUE(SameRecord(built.channels[kShaderChannelNormal], ChannelInfo{1, 0, kVertexFormatFloat, 3}));
            EXPECT_TRUE(SameRecord(built.channels[kShaderChannelTangent], ChannelInfo{1, 12, kVertexFormatFloat, 4}));
            // With the split, the float stream takes number 1 and pushes the ordinary default
            // stream to 2, where the color sits at offset 4.
            EXPECT_TRUE(SameRecord(built.channels[kShaderChannelColor], ChannelInfo{2, 4, kVertexFormatUNorm8, 4}));
            EXPECT_EQ(buffers[1], device.GetDefaultVertexBuffer(1, 6));
            // Three floats for the normal and four for the tangent make 28 bytes, which is also
            // why the tangent starts at offset 12.
            EXPECT_EQ(strides[1], 28u);
            EXPECT_EQ(buffers[2], device.GetDefaultVertexBuffer(0, 6));
        }
        else
        {
            // Without the split the normal comes from the ordinary default stream as packed bytes,
            // and one added stream is enough.
            EXPECT_TRUE(SameRecord(built.channels[kShaderChannelNormal], ChannelInfo{1, 8, kVertexFormatUNorm8, 4}));
            EXPECT_EQ(buffers[1], device.GetDefaultVertexBuffer(0, 6));
        }
        // uv0 borrows nothing here: the default stream's zeros.
        EXPECT_EQ(built.channels[kShaderChannelTexCoord0].offset, 0) << split;
        EXPECT_EQ(built.channels[kShaderChannelTexCoord0].format, kVertexFormatUNorm8) << split;
        // The mesh does have uv1, but a channel outside the mask is left out of the built layout.
        EXPECT_FALSE(built.channels[kShaderChannelTexCoord0 + 1].IsValid()) << "not asked for";
        EXPECT_NE(GetVertexDeclarationWithDefaults(layout, device, mask, 1, split), nullptr);
    }
}
