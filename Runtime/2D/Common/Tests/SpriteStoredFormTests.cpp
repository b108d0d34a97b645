// The sprite's stored form: the plain round trip with its layout, the older forms the checked
// reader converts, and stored bytes that do not hold together.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/MeshRecordTransfer.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/BigEndianStreams.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
using SpriteBytes = std::vector<uint8_t>;

// Plain interleaved vertex handed to ApplyStoredSpriteGeometry in Filled(): a position followed by
// one texture coordinate, with no colour and no skin.
struct StoredSpriteTestVertex
{
    Vector3f pos;
    Vector2f uv;
};

// Fixture for writing a sprite to bytes and reading bytes back into another sprite. It starts the
// object model but creates no graphics device, so the tests here ask for texture coordinates at
// most and leave graphics buffers alone. Sprites made through NewSprite() are destroyed after the
// test.
class SpriteStoredFormTest : public testing::Test
{
protected:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override
    {
        // Sprites are remembered by instance id and looked up again here, so the fixture holds no
        // raw pointers between creation and destruction.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
    }
    // The default name matters to the layout test: "Leaf" is four characters, so with its
    // four-byte length it fills exactly 8 bytes and the fields after it start on a word boundary.
    // Another length would move the byte offsets that test checks.
    Sprite* NewSprite(const char* name = "Leaf")
    {
        Sprite* sprite = CreateObjectFromCode<Sprite>();
        sprite->SetName(name);
        m_Made.push_back(sprite->GetInstanceID());
        return sprite;
    }
    // Every field set to a value of its own.
    Sprite* Filled()
    {
        Sprite* sprite = NewSprite();
        // The values differ from field to field, so two fields exchanged or skipped by the
        // transfer show up as a wrong number instead of passing by chance.
        sprite->SetRect(Rectf(1, 2, 30, 40));
        sprite->SetOffset(Vector2f(5, 6));
        sprite->SetBorder(Vector4f(1, 2, 3, 4));
        sprite->SetPixelsToUnits(50.0f);
        sprite->SetPivot(Vector2f(0.25f, 0.75f));
        sprite->SetExtrude(3);
        sprite->SetIsPolygon(true);
        SpriteRenderDataKey key;
        key.first = GUID(0x11, 0x22, 0x33, 0x44);
        // Negative and wider than 32 bits, so a transfer that dropped the upper half or the sign
        // would not compare equal afterwards.
        key.second = -0x123456789LL;
        sprite->SetRenderDataKey(key);
        sprite->GetAtlasTags().push_back(core::string("ui"));
        sprite->GetAtlasTags().push_back(core::string("icons"));
        dynamic_array<Vector2f> outline(kMemTempAlloc);
        outline.push_back(Vector2f(0, 0));
        outline.push_back(Vector2f(1, 1));
        sprite->GetPhysicsShape().push_back(outline);
        SpriteBone bone;
        bone.name = "root";
        bone.position = Vector3f(1, 2, 3);
        bone.length = 4.0f;
        bone.parentId = -1;
        sprite->GetBones().push_back(bone);
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.textureRect = Rectf(8, 9, 10, 11);
        rd.textureRectOffset = Vector2f(1, 2);
        rd.atlasRectOffset = Vector2f(3, 4);
        // Holds rotation 1, since (0x10004 & 0x3C) >> 2 is 1, together with bit 16, which is one
        // of the carried bits. Both have to come back unchanged.
        rd.settingsRaw = 0x10004;
        rd.uvTransform = Vector4f(100, 15, 100, 20);
        rd.downscaleMultiplier = 0.5f;
        // The secondary texture gets a name but no texture reference, so the round trip needs no
        // texture object.
        SecondarySpriteTexture secondary;
        secondary.name = "_NormalMap";
        rd.secondaryTextures.push_back(secondary);
        const StoredSpriteTestVertex vertices[4] = {{Vector3f(0, 0, 0), Vector2f(0, 0)},
                                                    {Vector3f(1, 0, 0), Vector2f(1, 0)},
                                                    {Vector3f(1, 1, 0), Vector2f(1, 1)},
                                                    {Vector3f(0, 1, 0), Vector2f(0, 1)}};
        // Two triangles over four vertices: 6 indices of 2 bytes each, which is why the tests
        // expect an index buffer of 12 bytes and an index count of 6.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        ApplyStoredSpriteGeometry(*rd.m_MeshData, vertices, 4, indices, 6);
        // One matrix is enough to give the bind pose array a non-zero count to store.
        rd.m_MeshData->m_BindPose.push_back(Matrix4x4f::identity);
        return sprite;
    }
    // Runs the sprite's own transfer with a plain writer and copies the result out, because the
    // writer and its buffer end with this call.
    static SpriteBytes Write(Sprite& sprite)
    {
        BinaryWrite writer;
        sprite.VirtualTransfer(writer);
        // An EXPECT is needed here: the fatal ASSERT macros return without a value and do not
        // compile in a function that returns the bytes.
        EXPECT_FALSE(writer.HasError());
        return SpriteBytes(writer.GetData(), writer.GetData() + writer.GetSize());
    }
    // Reads into a sprite that already exists. The reader's error state is not examined, so
    // damaged bytes can be passed in and the caller judges the outcome from the sprite itself.
    static void Read(Sprite& sprite, const SpriteBytes& bytes, uint32_t options = 0)
    {
        BinaryRead reader(bytes.data(), bytes.size(), options);
        sprite.VirtualTransfer(reader);
    }

    std::vector<int32_t> m_Made;
};

TEST_F(SpriteStoredFormTest, APlainRoundTripReproducesEveryFieldWithThePolygonFlagPadded)
{
    Sprite* source = Filled();
    const SpriteBytes bytes = Write(*source);
    // "Leaf" (4 + 4 bytes), rectangle, offset, border, scale, pivot, extrude: the flag at 64.
    ASSERT_GT(bytes.size(), 72u);
    // The offset adds up as 8 for the name, 16 rectangle, 8 offset, 16 border, 4 scale, 8 pivot
    // and 4 extrude, giving 64. The flag takes one byte and three zero bytes fill the word, so the
    // key starts at 68.
    EXPECT_EQ(1, bytes[64]);
    EXPECT_EQ(0, bytes[65]);
    EXPECT_EQ(0, bytes[66]);
    EXPECT_EQ(0, bytes[67]);
    uint32_t guidWord = 0;
    // Copied with memcpy because a byte vector should not be read through a uint32_t pointer.
    std::memcpy(&guidWord, bytes.data() + 68, 4);
    EXPECT_EQ(0x11u, guidWord) << "the key follows the padding";

    // Starts under a different name, so finding "Leaf" afterwards proves that the name came from
    // the bytes.
    Sprite* read = NewSprite("Other");
    Read(*read, bytes);
    EXPECT_STREQ("Leaf", read->GetName());
    EXPECT_EQ(Rectf(1, 2, 30, 40), read->GetRect());
    EXPECT_EQ(Vector2f(5, 6), read->GetOffset());
    EXPECT_EQ(Vector4f(1, 2, 3, 4), read->GetBorder());
    EXPECT_EQ(50.0f, read->GetPixelsToUnits());
    EXPECT_EQ(Vector2f(0.25f, 0.75f), read->GetPivot());
    EXPECT_EQ(3u, read->GetExtrude());
    EXPECT_TRUE(read->IsPolygon());
    EXPECT_TRUE(read->GetRenderDataKey() == source->GetRenderDataKey());
    ASSERT_EQ(2u, read->GetAtlasTags().size());
    EXPECT_EQ(core::string("icons"), read->GetAtlasTags()[1]);
    ASSERT_EQ(1u, read->GetPhysicsShape().size());
    EXPECT_EQ(Vector2f(1, 1), read->GetPhysicsShape()[0][1]);
    ASSERT_EQ(1u, read->GetBones().size());
    EXPECT_EQ(core::string("root"), read->GetBones()[0].name);
    EXPECT_EQ(Vector3f(1, 2, 3), read->GetBones()[0].position);
    EXPECT_EQ(-1, read->GetBones()[0].parentId);
    const SpriteRenderData& rd = read->GetRenderData();
    EXPECT_EQ(Rectf(8, 9, 10, 11), rd.textureRect);
    EXPECT_EQ(Vector2f(1, 2), rd.textureRectOffset);
    EXPECT_EQ(Vector2f(3, 4), rd.atlasRectOffset);
    EXPECT_EQ(0x10004u, rd.settingsRaw);
    EXPECT_EQ(Vector4f(100, 15, 100, 20), rd.uvTransform);
    EXPECT_EQ(0.5f, rd.downscaleMultiplier);
    ASSERT_EQ(1u, rd.secondaryTextures.size());
    EXPECT_EQ(core::string("_NormalMap"), rd.secondaryTextures[0].name);
    const SharedMeshData& geometry = *rd.m_MeshData;
    EXPECT_EQ(4u, geometry.m_VertexData.GetVertexCount());
    // The index buffer is sized in bytes (6 x 2 = 12), while the sub-mesh counts indices (6).
    EXPECT_EQ(12u, geometry.m_IndexBuffer.size());
    ASSERT_EQ(1u, geometry.m_SubMeshes.size());
    EXPECT_EQ(6u, geometry.m_SubMeshes[0].indexCount);
    EXPECT_EQ(1u, geometry.m_BindPose.size());
    EXPECT_EQ(Vector3f(1, 1, 0), geometry.m_VertexData.MakeBegin<Vector3f>(kShaderChannelVertex)[2]);
    // Writing the copy again also covers stored values that have no comparison of their own above,
    // such as the bone's length or the contents of the bind pose.
    EXPECT_EQ(bytes, Write(*read)) << "written again byte for byte";
}

// Writes in the host's order, swaps the stream with the help of the type tree, then lets the
// checked reader swap it back. The index buffer is an array of single bytes, which has nothing to
// swap, so its contents have to match the source exactly.
TEST_F(SpriteStoredFormTest, TheCheckedReaderReadsTheOtherByteOrderWithTheIndexBytesAsTheyAre)
{
    Sprite* source = Filled();
    TypeTree tree;
    {
        // The tree is produced by the same transfer code that writes the bytes, so it describes
        // exactly this layout. The swap needs it to know the width of each value.
        TypeTreeGenerate generate(tree);
        source->VirtualTransfer(generate);
    }
    SpriteBytes bytes = Write(*source);
    std::string error;
    ASSERT_TRUE(SwapStreamToBigEndian(tree, bytes, nullptr, &error)) << error;
    Sprite* read = NewSprite("Other");
    // The option tells the reader that the stream is in the opposite byte order; the tree is
    // passed unchanged.
    SafeBinaryRead reader(tree, bytes.data(), bytes.size(), uint32_t(kTransferSwapEndian));
    read->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(Rectf(1, 2, 30, 40), read->GetRect());
    EXPECT_EQ(50.0f, read->GetPixelsToUnits());
    EXPECT_TRUE(read->GetRenderDataKey() == source->GetRenderDataKey()) << "the 64-bit id swapped as one value";
    EXPECT_EQ(0x10004u, read->GetRenderData().settingsRaw);
    const SharedMeshData& geometry = *read->GetRenderData().m_MeshData;
    EXPECT_EQ(source->GetRenderData().m_MeshData->m_IndexBuffer.size(), geometry.m_IndexBuffer.size());
    EXPECT_EQ(0, std::memcmp(source->GetRenderData().m_MeshData->m_IndexBuffer.data(), geometry.m_IndexBuffer.data(),
                             geometry.m_IndexBuffer.size()));
    EXPECT_EQ(Vector3f(1, 1, 0), geometry.m_VertexData.MakeBegin<Vector3f>(kShaderChannelVertex)[2]);
    ASSERT_EQ(1u, geometry.m_SubMeshes.size());
    EXPECT_EQ(6u, geometry.m_SubMeshes[0].indexCount);
}

// Reads the same bytes once with no options and once with 0x4000. Both dirty flags have to follow
// the option: clear after the first read, set after the second.
TEST_F(SpriteStoredFormTest, OnlyTheRegenerateOptionMarksTheRenderDataDirty)
{
    Sprite* source = Filled();
    const SpriteBytes bytes = Write(*source);
    for (uint32_t options : {0u, 0x4000u})
    {
        Sprite* read = NewSprite();
        // Cleared beforehand, so a flag found set after the read was set by the read and is not
        // left from construction.
        read->GetRenderData().m_UVsDirty = false;
        read->GetRenderData().m_GpuMeshDirty = false;
        Read(*read, bytes, options);
        EXPECT_EQ(options == 0x4000u, read->GetRenderData().m_UVsDirty) << options;
        EXPECT_EQ(options == 0x4000u, read->GetRenderData().m_GpuMeshDirty) << options;
    }
}

// The oldest stored render data: vertices with coordinates and 16-bit indices, no sub-meshes.
struct SpriteVertexVersion1
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);
    // Returns the name of the stored record it imitates, not its own C++ name, so the tree built
    // from it looks like an old one.
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The call is compiled in only for transfer functions that have SetVersion. The others
        // would otherwise fail to compile, since the one template serves the tree generator and
        // the writer alike.
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

// The older sub-mesh record: three words, with a strip flag where the current one has a topology.
struct SubMeshVersion1
{
    uint32_t firstByte = 0, indexCount = 0, isTriStrip = 0;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

// Imitates old render data in three shapes. Version 1 writes vertices and indices, or with
// withSubMeshes set just the sub-meshes; version 2 adds a separate skin array. The downscale
// multiplier closes the record in each case.
struct OldRenderData
{
    int16_t version = 1;
    bool withSubMeshes = false;
    dynamic_array<SubMeshVersion1> subMeshes{kMemTempAlloc};
    dynamic_array<SpriteVertexVersion1> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    dynamic_array<BoneWeights4> skin{kMemTempAlloc};
    float downscaleMultiplier = 0.25f;
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(version);
        if (withSubMeshes)
            transfer.Transfer(subMeshes, "m_SubMeshes");
        // The loose vertices and indices are left out when sub-meshes are present, so a version 1
        // record carries one form of geometry or the other.
        if (version <= 1 && !withSubMeshes)
        {
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
        }
        if (version == 2)
            transfer.Transfer(skin, "m_SourceSkin");
        // Stored after the arrays, so reading 0.25 back also shows that the reader stepped over
        // them correctly.
        transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    }
};

// A sprite reduced to its name and render data. The checked reader matches fields by the names in
// the tree, so a sprite read from this record gets nothing for its other fields.
struct OldSprite
{
    core::string name{"Old"};
    OldRenderData rd;
    static const char* GetTypeString() { return "Sprite"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        // "Old" takes 4 + 3 = 7 bytes, so one byte of padding brings the render data to offset 8.
        transfer.Align();
        transfer.Transfer(rd, "m_RD");
    }
};

// Builds the tree and the bytes from the same object, then reads them through the checked reader,
// which is the one that converts old versions. A failed ASSERT returns from this helper alone; the
// calling test carries on and reports its own mismatches.
void ReadOldSprite(OldSprite& old, Sprite& into)
{
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree);
        generate.Transfer(old, "Base");
    }
    BinaryWrite writer;
    writer.Transfer(old, "Base");
    ASSERT_TRUE(writer.EndWriting());
    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize());
    into.VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
}

TEST_F(SpriteStoredFormTest, VersionOneVerticesAndIndicesBecomeOneSubMeshOverChannelsZeroAndFour)
{
    OldSprite old;
    for (int v = 0; v < 4; ++v)
    {
        SpriteVertexVersion1 vertex;
        // Values are derived from the vertex number: vertex 3 gets position (3, 6, 0) and
        // coordinate (0.75, 0.5), which the last two checks look for. All are exact in binary, so
        // they can be compared for equality.
        vertex.pos = Vector3f(float(v), float(v * 2), 0);
        vertex.uv = Vector2f(0.25f * v, 0.5f);
        old.rd.vertices.push_back(vertex);
    }
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        old.rd.indices.push_back(i);
    Sprite* read = NewSprite();
    ReadOldSprite(old, *read);
    const SharedMeshData& geometry = *read->GetRenderData().m_MeshData;
    EXPECT_STREQ("Old", read->GetName());
    EXPECT_EQ(0.25f, read->GetRenderData().downscaleMultiplier);
    EXPECT_EQ(4u, geometry.m_VertexData.GetVertexCount());
    // The mask is compared as a whole, so a conversion that added an empty colour or skin channel
    // would fail too.
    EXPECT_EQ(ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0),
              geometry.m_VertexData.GetChannelMask());
    EXPECT_EQ(12u, geometry.m_IndexBuffer.size());
    ASSERT_EQ(1u, geometry.m_SubMeshes.size());
    const SubMesh& sub = geometry.m_SubMeshes[0];
    // Compared as one list so that a failure prints all the values together: the sub-mesh starts
    // at byte 0 with 6 indices and covers vertices 0 to 3.
    EXPECT_EQ((std::vector<uint32_t>{0, 6, 0, 0, 0, 4}),
              (std::vector<uint32_t>{sub.firstByte, sub.indexCount, uint32_t(sub.topology), sub.baseVertex,
                                     sub.firstVertex, sub.vertexCount}));
    EXPECT_EQ(Vector3f(3, 6, 0), geometry.m_VertexData.MakeBegin<Vector3f>(kShaderChannelVertex)[3]);
    EXPECT_EQ(Vector2f(0.75f, 0.5f), geometry.m_VertexData.MakeBegin<Vector2f>(kShaderChannelTexCoord0)[3]);
}

TEST_F(SpriteStoredFormTest, VersionOneSubMeshesTakeTheStripFlagAsTheirTopology)
{
    struct Case
    {
        uint32_t isTriStrip;
        int32_t topology;
    };
    // The flag value 5 shows that a non-zero value other than 1 still means a strip.
    for (const Case& c : {Case{5, kMeshTopologyTriangleStrip}, Case{0, kMeshTopologyTriangles}})
    {
        OldSprite old;
        old.rd.withSubMeshes = true;
        // First byte and index count stay 0, so the sub-mesh fits the empty index buffer and the
        // flag is the one thing under test.
        SubMeshVersion1 sub;
        sub.isTriStrip = c.isTriStrip;
        old.rd.subMeshes.push_back(sub);
        Sprite* read = NewSprite();
        ReadOldSprite(old, *read);
        ASSERT_EQ(1u, read->GetRenderData().m_MeshData->m_SubMeshes.size());
        EXPECT_EQ(c.topology, read->GetRenderData().m_MeshData->m_SubMeshes[0].topology) << c.isTriStrip;
    }
}

TEST_F(SpriteStoredFormTest, VersionTwoSourceSkinIsKeptOnlyWhenItCoversEveryVertex)
{
    // Filled() has four vertices, so four skin entries cover them and three leave the last one
    // without a skin.
    for (const size_t skinCount : {size_t(4), size_t(3)})
    {
        Sprite* source = Filled();
        Sprite* read = NewSprite();
        // The geometry comes from the plain form first; the old record then adds its skin.
        Read(*read, Write(*source));
        OldSprite old;
        old.rd.version = 2;
        // Each entry gives its full weight to one bone, numbered like the vertex.
        for (size_t v = 0; v < skinCount; ++v)
            old.rd.skin.push_back(BoneWeights4{{1, 0, 0, 0}, {int32_t(v), 0, 0, 0}});
        ReadOldSprite(old, *read);
        const VertexData& vertices = read->GetRenderData().m_MeshData->m_VertexData;
        // Weights and indices appear together or not at all; a skin that is too short must not
        // leave one channel behind.
        EXPECT_EQ(skinCount == 4, vertices.HasChannel(kShaderChannelBlendWeights)) << skinCount;
        EXPECT_EQ(skinCount == 4, vertices.HasChannel(kShaderChannelBlendIndices)) << skinCount;
        // Positions have to survive both outcomes, including the one where channels are added to
        // existing vertex data.
        EXPECT_EQ(Vector3f(1, 1, 0), vertices.MakeBegin<Vector3f>(kShaderChannelVertex)[2]);
    }
}

TEST_F(SpriteStoredFormTest, StoredBytesThatDoNotHoldTogetherAreRefusedWithoutACrash)
{
    Sprite* source = Filled();
    const SpriteBytes good = Write(*source);
    // Looks at aligned words from the given offset and returns the first match, or the size of the
    // stream when there is none, which the assertion below catches. A new value of 6 stored
    // earlier in Filled() would be found first and the patches would land on the wrong field.
    auto findWord = [&](uint32_t value, size_t from)
    {
        for (size_t at = from; at + 4 <= good.size(); at += 4)
        {
            uint32_t word;
            std::memcpy(&word, good.data() + at, 4);
            if (word == value)
                return at;
        }
        return good.size();
    };
    // The sub-mesh's index count (6) follows its first byte (0) after a count of 1.
    const size_t indexCountAt = findWord(6, 96);
    ASSERT_LT(indexCountAt, good.size());
    struct Case
    {
        const char* what;
        size_t at; // where to patch, or the length to cut at when value is ~0
        uint32_t value;
        bool expectRefusal;
    };
    // The buffer holds 12 bytes, so 7 indices need 14 and are one too many. The cut at
    // indexCountAt + 8 keeps the count and one more word. Cuts are not required to log a refusal;
    // they must just leave consistent data.
    const Case cases[] = {
        {"a sub-mesh past the index buffer", indexCountAt, 7, true},
        {"a huge index count", indexCountAt, 0x7fffffff, true},
        {"cut inside the geometry", indexCountAt + 8, ~0u, false},
        {"cut after the name", 8, ~0u, false},
        {"empty", 0, ~0u, false},
    };
    for (const Case& c : cases)
    {
        // Each case starts again from the intact bytes, so damage does not add up.
        SpriteBytes bytes = good;
        if (c.value == ~0u)
            bytes.resize(c.at);
        else
            std::memcpy(bytes.data() + c.at, &c.value, 4);
        LogCapture capture;
        Sprite* read = NewSprite();
        Read(*read, bytes);
        const SharedMeshData& data = *read->GetRenderData().m_MeshData;
        if (c.expectRefusal)
        {
            // A refusal has to be reported and has to empty the geometry, so no sub-mesh is left
            // pointing past its indices.
            EXPECT_TRUE(capture.Contains("cannot be read")) << c.what;
            EXPECT_TRUE(data.m_SubMeshes.empty()) << c.what;
            EXPECT_EQ(0u, data.m_VertexData.GetVertexCount()) << c.what;
        }
        // Holds for the cut streams too, whatever part of the geometry was read. The 64-bit factor
        // keeps a huge index count from wrapping round and passing the comparison.
        for (const SubMesh& sub : data.m_SubMeshes)
            EXPECT_LE(uint64_t(sub.firstByte) + 2ull * sub.indexCount, data.m_IndexBuffer.size()) << c.what;
        // Uses what the read left behind; the result does not matter here, just that the call
        // returns.
        read->PrepareRenderData(false);
    }
}
} // namespace
