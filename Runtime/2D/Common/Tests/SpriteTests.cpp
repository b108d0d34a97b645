// Sprites on the null device: bounds, texture-coordinate regeneration, copy on write of the
// shared geometry, graphics buffers, channel writes and users.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Fixture for sprites with textures on the null graphics device. Objects created with Make() are
// destroyed by the fixture; a test that destroys a sprite itself creates it with
// CreateObjectFromCode instead, so that it is not destroyed a second time in TearDown.
class SpriteTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    void TearDown() override
    {
        // Objects go before the device, so that they can still give back graphics buffers that
        // came from it.
        for (int32_t id : m_Made)
            DestroySingleObject(Object::IDToPointer(id));
        DestroyGfxDevice();
    }
    template <class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        m_Made.push_back(object->GetInstanceID());
        return object;
    }
    Texture2D* MakeTexture(int width, int height)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1);
        return texture;
    }
    // A sprite over the quad (0, 0) .. (w, h) in texels, with coordinates and two triangles.
    Sprite* MakeQuadSprite(Texture2D* texture, float w, float h)
    {
        Sprite* sprite = Make<Sprite>();
        sprite->SetRect(Rectf(0, 0, w, h));
        SpriteRenderData& rd = sprite->GetRenderData();
        rd.texture = texture;
        rd.textureRect = Rectf(0, 0, w, h);
        // The coordinates start at 9, outside the 0 to 1 range that a region within the texture
        // maps to. A test can therefore tell a coordinate that was regenerated from one that was
        // left alone.
        const StoredQuadVertex vertices[4] = {{Vector3f(0, 0, 0), Vector2f(9, 9)},
                                              {Vector3f(w, 0, 0), Vector2f(9, 9)},
                                              {Vector3f(w, h, 0), Vector2f(9, 9)},
                                              {Vector3f(0, h, 0), Vector2f(9, 9)}};
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        ApplyStoredSpriteGeometry(*rd.m_MeshData, vertices, 4, indices, 6);
        return sprite;
    }
    // Copies the coordinates out through a stride iterator, because they lie between the positions
    // in the vertex stream. The returned vector stays valid when the sprite later replaces its
    // geometry.
    static std::vector<Vector2f> UVs(const SharedMeshData& data)
    {
        std::vector<Vector2f> out;
        StrideIterator<Vector2f> it = data.m_VertexData.MakeBegin<Vector2f>(kShaderChannelTexCoord0);
        for (uint32_t v = 0; v < data.m_VertexData.GetVertexCount(); ++v, ++it)
            out.push_back(*it);
        return out;
    }

    // Can be used in MakeQuadSprite above its declaration because member function bodies are
    // compiled once the class is complete.
    struct StoredQuadVertex
    {
        Vector3f pos;
        Vector2f uv;
    };
    std::vector<int32_t> m_Made;
};

TEST_F(SpriteTest, BoundsFollowRectangleOffsetFlipsAndSymmetry)
{
    struct Case
    {
        Vector2f offset, pivot;
        bool flipX, flipY, symmetric;
        Vector3f center, extent;
    };
    // At 100 texels per unit the 200 x 100 rectangle is 2 x 1 units, giving extents 1 and 0.5. An
    // offset of 50 moves the centre to -0.5, and a horizontal flip turns that into 0.5. In the
    // symmetric cases the pivot sits in a corner, so the far edges are 2 and 1 units away; the box
    // reaches that far on both sides and neither offset nor flips move it.
    const Case cases[] = {
        {{0, 0}, {0.5f, 0.5f}, false, false, false, {0, 0, 0}, {1, 0.5f, 0.1f}},
        {{50, 0}, {0.5f, 0.5f}, false, false, false, {-0.5f, 0, 0}, {1, 0.5f, 0.1f}},
        {{50, 0}, {0.5f, 0.5f}, true, false, false, {0.5f, 0, 0}, {1, 0.5f, 0.1f}},
        {{0, 20}, {0.5f, 0.5f}, false, true, false, {0, 0.2f, 0}, {1, 0.5f, 0.1f}},
        {{50, 20}, {0, 0}, false, false, true, {0, 0, 0}, {2, 1, 0.1f}},
        {{50, 20}, {0, 0}, true, true, true, {0, 0, 0}, {2, 1, 0.1f}},
    };
    // One sprite serves all the cases, so the bounds have to follow the current offset and pivot
    // and not an earlier result.
    Sprite* sprite = Make<Sprite>();
    sprite->SetRect(Rectf(0, 0, 200, 100));
    sprite->SetPixelsToUnits(100.0f);
    for (const Case& c : cases)
    {
        sprite->SetOffset(c.offset);
        sprite->SetPivot(c.pivot);
        const AABB box = sprite->GetBounds(c.flipX, c.flipY, c.symmetric);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Compared with a tolerance, since values such as 0.2 and 0.1 have no exact binary
            // form.
            EXPECT_NEAR(c.center[axis], box.m_Center[axis], 1e-6f) << "offset " << c.offset.x << " axis " << axis;
            EXPECT_NEAR(c.extent[axis], box.m_Extent[axis], 1e-6f) << "offset " << c.offset.x << " axis " << axis;
        }
    }
}

TEST_F(SpriteTest, AScaleThatIsNotAPositiveNumberIsReportedAtLoadAndKeepsEmptyBounds)
{
    // NaN fails every ordered comparison and infinity is greater than zero, so a simple test for
    // "zero or less" would let both through.
    const float scales[] = {0.0f, -100.0f, NAN, INFINITY};
    for (float scale : scales)
    {
        Sprite* sprite = Make<Sprite>();
        sprite->SetRect(Rectf(0, 0, 200, 100));
        LogCapture capture;
        sprite->SetPixelsToUnits(scale);
        sprite->AwakeFromLoad(kAwakeFromLoadFromFile);
        EXPECT_TRUE(capture.Contains("pixels per unit")) << scale;
        const AABB box = sprite->GetBounds(false, false, false);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Exact zeros on all three axes: even the depth extent of 0.1 that valid bounds have
            // is gone, and no NaN or infinity reaches the box.
            EXPECT_EQ(0.0f, box.m_Center[axis]) << scale;
            EXPECT_EQ(0.0f, box.m_Extent[axis]) << scale;
        }
    }
}

TEST_F(SpriteTest, CoordinatesComeFromPositionsThroughTheTexelMappingAndTheRotation)
{
    struct Case
    {
        uint32_t rotation;
        Vector2f firstUV; // of the vertex at (0, 0)
        Vector2f thirdUV; // of the vertex at (128, 64)
    };
    // Region 128 x 64 at the origin of a 256 x 128 texture: u spans [0, 0.5], v [0, 0.5].
    const Case cases[] = {
        {0, {0, 0}, {0.5f, 0.5f}}, {1, {0.5f, 0}, {0, 0.5f}}, {2, {0, 0.5f}, {0.5f, 0}},
        {3, {0.5f, 0.5f}, {0, 0}}, {4, {9, 9}, {9, 9}}, // nothing written
    };
    Texture2D* texture = MakeTexture(256, 128);
    for (const Case& c : cases)
    {
        Sprite* sprite = MakeQuadSprite(texture, 128, 64);
        SpriteRenderData& rd = sprite->GetRenderData();
        // Rotation 3, for example, becomes 3 << 2 = 12, and with the carried bit the settings are
        // 0x1000C. The shift binds tighter than the bitwise or.
        rd.settingsRaw = c.rotation << kSpriteRotationShift | 0x10000u; // a carried bit stays
        // A new sprite already counts as dirty, so no SetDirty() is needed first. Passing false
        // regenerates coordinates without building graphics buffers.
        ASSERT_TRUE(sprite->PrepareRenderData(false));
        const std::vector<Vector2f> uv = UVs(*rd.m_MeshData);
        EXPECT_FLOAT_EQ(c.firstUV.x, uv[0].x) << "rotation " << c.rotation;
        EXPECT_FLOAT_EQ(c.firstUV.y, uv[0].y) << "rotation " << c.rotation;
        EXPECT_FLOAT_EQ(c.thirdUV.x, uv[2].x) << "rotation " << c.rotation;
        EXPECT_FLOAT_EQ(c.thirdUV.y, uv[2].y) << "rotation " << c.rotation;
        // Holds for rotation 4 as well: the coordinates count as up to date although none were
        // written. The graphics flag stays set because no buffers have been built yet.
        EXPECT_FALSE(rd.m_UVsDirty);
        EXPECT_TRUE(rd.m_GpuMeshDirty);
        EXPECT_EQ(0x10000u, rd.settingsRaw & 0x10000u);
    }
}

TEST_F(SpriteTest, KeptCoordinatesAreRegeneratedOnlyWhenForcedAndAMissingTextureChangesNothing)
{
    Texture2D* texture = MakeTexture(256, 128);
    Sprite* sprite = MakeQuadSprite(texture, 128, 64);
    SpriteRenderData& rd = sprite->GetRenderData();
    rd.settingsRaw = kSpriteKeepUVsBit;
    // Succeeds although the coordinates are kept, and leaves them marked dirty.
    ASSERT_TRUE(sprite->PrepareRenderData(false));
    EXPECT_EQ(9.0f, UVs(*rd.m_MeshData)[2].x) << "kept";
    EXPECT_TRUE(rd.m_UVsDirty);
    // Forcing overrides the keep bit. The vertex at x = 128 then maps to 128 / 256 = 0.5.
    rd.UpdateUVs(true, sprite->GetPivot(), sprite->GetRect());
    EXPECT_EQ(0.5f, UVs(*rd.m_MeshData)[2].x);
    EXPECT_EQ(0u, rd.settingsRaw & kSpriteKeepUVsBit) << "a regeneration clears the bit";

    Sprite* lost = MakeQuadSprite(nullptr, 128, 64);
    // Without a texture the preparation fails before changing anything. Both flags stay set, so a
    // later call can do the work.
    EXPECT_FALSE(lost->PrepareRenderData(true));
    EXPECT_TRUE(lost->GetRenderData().m_UVsDirty);
    EXPECT_TRUE(lost->GetRenderData().m_GpuMeshDirty);
    lost->GetRenderData().settingsRaw = kSpriteAllowNoTextureBit;
    EXPECT_TRUE(lost->PrepareRenderData(false)) << "allowed without a texture";
    EXPECT_TRUE(lost->GetRenderData().m_UVsDirty) << "but nothing to map through";
    // Assigning the texture is enough: the flag left set by the earlier calls makes the next
    // preparation regenerate the coordinates, with no SetDirty() in between.
    lost->GetRenderData().texture = texture;
    EXPECT_TRUE(lost->PrepareRenderData(false));
    EXPECT_FALSE(lost->GetRenderData().m_UVsDirty);
}

// Copy on write: while someone else holds the geometry record, the sprite has to write to a copy
// of its own and leave the held bytes as they were.
TEST_F(SpriteTest, AJobHoldingTheGeometryKeepsItsBytesWhileTheSpriteRegenerates)
{
    Texture2D* texture = MakeTexture(256, 128);
    Sprite* sprite = MakeQuadSprite(texture, 128, 64);
    SpriteRenderData& rd = sprite->GetRenderData();
    // Stands in for a job. The extra reference is what makes the record count as shared, and it
    // has to be given back below.
    SharedMeshData* held = rd.AcquireSharedMeshData();
    ASSERT_TRUE(sprite->PrepareRenderData(false));
    EXPECT_NE(held, rd.m_MeshData) << "copied before the write";
    EXPECT_EQ(9.0f, UVs(*held)[2].x) << "the job still sees the old bytes";
    EXPECT_EQ(0.5f, UVs(*rd.m_MeshData)[2].x);
    // The sprite has moved on to its copy and dropped its own reference, so the test's is the last
    // one and the Release() that follows frees the record.
    EXPECT_EQ(1, held->GetRefCount());
    held->Release();
}

TEST_F(SpriteTest, GraphicsBuffersAreBuiltWhenDirtyAndZeroIndicesDropOnlyTheIndexBuffer)
{
    Texture2D* texture = MakeTexture(256, 128);
    Sprite* sprite = MakeQuadSprite(texture, 128, 64);
    SpriteRenderData& rd = sprite->GetRenderData();
    // Passing true builds the buffers after the coordinates, so they hold the regenerated values
    // and the graphics flag is cleared.
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    ASSERT_NE(nullptr, rd.m_GpuBuffers.indexBuffer);
    ASSERT_NE(nullptr, rd.m_GpuBuffers.vertexBuffers[0]);
    EXPECT_NE(nullptr, rd.m_VertexFormat);
    EXPECT_FALSE(rd.m_GpuMeshDirty);
    // 6 indices of 2 bytes. The vertex buffer likewise holds 4 vertices of one stride each.
    EXPECT_EQ(12u, rd.m_GpuBuffers.indexBuffer->GetSize());
    EXPECT_EQ(4u * rd.m_MeshData->m_VertexData.GetStream(0).stride, rd.m_GpuBuffers.vertexBuffers[0]->GetSize());
    // The null device keeps the uploaded bytes, so the contents can be checked as well as the
    // sizes: the indices are 0, 1, 2, 0, 2, 3.
    const uint16_t* indices =
        reinterpret_cast<const uint16_t*>(NullGfxDevice::GetBufferBytes(rd.m_GpuBuffers.indexBuffer));
    EXPECT_EQ(2, indices[2]);
    EXPECT_EQ(3, indices[5]);

    rd.m_MeshData->m_IndexBuffer.clear();
    // The index array was cleared directly, which marks nothing, so the flag is set by hand;
    // UpdateGpuMesh() rebuilds when the geometry is marked as changed.
    rd.m_GpuMeshDirty = true;
    rd.UpdateGpuMesh();
    // No empty or outdated index buffer may remain, while the vertex buffer is kept. A direct draw
    // treats a missing index buffer as nothing to draw.
    EXPECT_EQ(nullptr, rd.m_GpuBuffers.indexBuffer);
    EXPECT_NE(nullptr, rd.m_GpuBuffers.vertexBuffers[0]);
}

TEST_F(SpriteTest, WritingTheSkinChannelAddsBothSkinChannelsAndOtherChannelsAreRefused)
{
    // Works on a bare geometry record without a sprite. The test owns the reference it gets here
    // and releases it at the end.
    SharedMeshData* data = SharedMeshData::Create(MemLabelId{kMemSpritesId});
    const StoredQuadVertex vertices[2] = {{Vector3f(0, 0, 0), Vector2f(0, 0)}, {Vector3f(1, 0, 0), Vector2f(1, 0)}};
    // With two vertices the triangle has to repeat one.
    const uint16_t indices[3] = {0, 1, 1};
    ApplyStoredSpriteGeometry(*data, vertices, 2, indices, 3);
    const BoneWeights4 skin[2] = {{{0.75f, 0.25f, 0, 0}, {3, 1, 0, 0}}, {{1, 0, 0, 0}, {2, 0, 0, 0}}};
    // One write takes weights and bone indices together, so naming the weight channel also has to
    // create the index channel.
    WriteSpriteChannel(*data, kShaderChannelBlendWeights, skin);
    ASSERT_TRUE(data->m_VertexData.HasChannel(kShaderChannelBlendWeights));
    ASSERT_TRUE(data->m_VertexData.HasChannel(kShaderChannelBlendIndices));
    // Reads both channels back as one BoneWeights4 per vertex. Weight 0.75 with bone 3 on the
    // first vertex and bone 2 on the second show that neither the pairs nor the vertices were
    // mixed up.
    const BoneWeights4* read = static_cast<const BoneWeights4*>(data->GetBoneWeights(4));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0.75f, read[0].weight[0]);
    EXPECT_EQ(3, read[0].boneIndex[0]);
    EXPECT_EQ(2, read[1].boneIndex[0]);
    EXPECT_EQ(Vector3f(1, 0, 0), data->m_VertexData.MakeBegin<Vector3f>(kShaderChannelVertex)[1]) << "positions kept";

    // A refused write logs an error and leaves the channel mask as it was, so it cannot add a
    // channel halfway.
    for (int channel : {13, -1})
    {
        LogCapture capture;
        const ShaderChannelMask before = data->m_VertexData.GetChannelMask();
        WriteSpriteChannel(*data, channel, skin);
        EXPECT_TRUE(capture.Contains("Trying to write to an invalid channel from Sprite")) << channel;
        EXPECT_EQ(before, data->m_VertexData.GetChannelMask());
    }
    data->Release();
}

// Writes each notification to a list shared by several users, so their order relative to one
// another can be checked. The list is borrowed and has to outlive the user.
struct RecordingSpriteUser : SpriteUser
{
    std::vector<std::string>* events;
    const char* name;
    RecordingSpriteUser(std::vector<std::string>* e, const char* n) : events(e), name(n) {}
    void OnSpriteDestroyed(Sprite&) override { events->push_back(std::string(name) + " destroyed"); }
    void OnSpriteRenderDataChanged(Sprite&) override { events->push_back(std::string(name) + " changed"); }
};

TEST_F(SpriteTest, UsersHearOfChangesInListOrderAndAreUnlinkedOnDestruction)
{
    std::vector<std::string> events;
    RecordingSpriteUser first(&events, "first"), second(&events, "second");
    // Created outside Make() because the test destroys the sprite itself.
    Sprite* sprite = CreateObjectFromCode<Sprite>();
    sprite->AddUser(first);
    sprite->AddUser(second);
    // Setting an empty atlas reference still counts as a change and reaches both users.
    sprite->SetSpriteAtlas(PPtr<SpriteAtlas>());
    DestroySingleObject(sprite);
    const std::vector<std::string> expected = {"first changed", "second changed", "first destroyed",
                                               "second destroyed"};
    EXPECT_EQ(expected, events);
    // The list runs through the users' own next and previous fields. They have to be null once the
    // sprite is gone, or the users would keep links into a list that no longer exists.
    EXPECT_EQ(nullptr, first.next);
    EXPECT_EQ(nullptr, second.previous);
}

TEST_F(SpriteTest, IdsAreTakenOnceAndFreedForTheNextSprite)
{
    Sprite* a = CreateObjectFromCode<Sprite>();
    // The id is taken when the sprite awakes. Awaking again has to keep it; otherwise every reload
    // would use up another one.
    a->AwakeFromLoad(kAwakeFromLoadFromFile);
    const uint32_t id = a->GetSpriteID();
    EXPECT_NE(0u, id);
    a->AwakeFromLoad(kAwakeFromLoadFromFile);
    EXPECT_EQ(id, a->GetSpriteID());
    DestroySingleObject(a);
    Sprite* b = Make<Sprite>();
    b->AwakeFromLoad(kAwakeFromLoadFromFile);
    // Destroying the first sprite gives its id back, and the next sprite to awake gets that same
    // id. An id therefore identifies a sprite just while it lives.
    EXPECT_EQ(id, b->GetSpriteID()) << "a returned id is reused first";
}
} // namespace

namespace
{
TEST_F(SpriteTest, ReloadingTexturesMarksEverySpriteForRegeneration)
{
    Texture2D* texture = MakeTexture(64, 64);
    Sprite* sprite = MakeQuadSprite(texture, 32, 32);
    // Brings the sprite fully up to date first. The two assertions after it confirm that both
    // flags are clear, so finding them set later is due to the reload.
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    ASSERT_FALSE(sprite->GetRenderData().m_UVsDirty);
    ASSERT_FALSE(sprite->GetRenderData().m_GpuMeshDirty);
    // The sprite is not passed in and is not touched by the test, so the reload has to find and
    // mark it by itself.
    Texture::ReloadAllTextures(true, false, true);
    EXPECT_TRUE(sprite->GetRenderData().m_UVsDirty);
    EXPECT_TRUE(sprite->GetRenderData().m_GpuMeshDirty);
}
} // namespace

namespace
{
TEST_F(SpriteTest, ADirectDrawBindsTheSpritesBuffersThenDefaultsForMissingChannels)
{
    Texture2D* texture = MakeTexture(256, 128);
    Sprite* sprite = MakeQuadSprite(texture, 128, 64);
    // Needed before a direct draw: building the buffers also sets the vertex format, and
    // PrepareSpriteDraw() returns false without either.
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    const SpriteRenderData& rd = sprite->GetRenderData();
    GfxDevice& device = GetGfxDevice();

    SpriteDrawBuffers draw;
    // The caller fills the streams first; PrepareSpriteDraw() then works from them and appends
    // default streams.
    rd.m_GpuBuffers.GetVertexStreams(draw.streams);
    // The sprite has positions and coordinates in one stream but no colour. Asking for colour
    // therefore adds one default stream, making two.
    const ShaderChannelMask wanted =
        ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0) | ChannelBit(kShaderChannelColor);
    ASSERT_TRUE(PrepareSpriteDraw(device, *rd.m_MeshData, rd.m_VertexFormat, wanted, draw, false));
    EXPECT_EQ(rd.m_GpuBuffers.indexBuffer, draw.streams.indexBuffer);
    EXPECT_EQ(rd.m_GpuBuffers.vertexBuffers[0], draw.streams.vertexBuffers[0]);
    EXPECT_EQ(2, draw.streams.streamCount) << "the colour comes from a default stream";
    EXPECT_EQ(rd.m_MeshData->m_VertexData.GetStream(0).stride, draw.strides[0]);
    EXPECT_NE(nullptr, draw.declaration);
    // The range covers the whole quad: it starts at byte 0, with 6 indices over 4 vertices.
    EXPECT_EQ(0u, draw.range.firstIndexByte);
    EXPECT_EQ(6u, draw.range.indexCount);
    EXPECT_EQ(4u, draw.range.vertexCount);

    // Asks for exactly what the sprite has, so no default stream is added and the count stays at
    // one.
    SpriteDrawBuffers exact;
    rd.m_GpuBuffers.GetVertexStreams(exact.streams);
    ASSERT_TRUE(PrepareSpriteDraw(device, *rd.m_MeshData, rd.m_VertexFormat,
                                  ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0), exact,
                                  false));
    EXPECT_EQ(1, exact.streams.streamCount);

    SpriteDrawBuffers nothing; // no buffers
    EXPECT_FALSE(PrepareSpriteDraw(device, *rd.m_MeshData, rd.m_VertexFormat, wanted, nothing, false));
    // Here the buffers are present from the first draw and just the vertex format is missing,
    // which is enough to refuse.
    EXPECT_FALSE(PrepareSpriteDraw(device, *rd.m_MeshData, nullptr, wanted, draw, false));
}
} // namespace
