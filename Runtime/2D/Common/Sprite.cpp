/*
 * Loads a sprite from its stored form, ties it to an atlas region, and answers for its bounds and
 * drawing. Transfer fills the fields and the geometry record; AwakeFromLoad then checks the scale,
 * links the atlas and takes an ID. Linking copies the region into m_RD and marks it dirty, and
 * PrepareRenderData turns that mark into new coordinates and, on request, new graphics buffers.
 * DrawSpriteDirect runs that step itself, while DrawSpriteMesh draws a quad from the bounds alone.
 * Users sit in an intrusive ring and are told of atlas changes and of destruction.
 */
#include "Runtime/2D/Common/Sprite.h"
#include <cmath>
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/MeshRecordTransfer.h"
#include "Runtime/Graphics/Mesh/VertexDataTransfer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/IDGenerator.h"
#include "Runtime/Utilities/RuntimeStatic.h"

using settings_transfer::StoredGUID;
using settings_transfer::StoredRect;

namespace
{
// Hands out the IDs that AwakeFromLoad takes and CleanupBeforeDestroy gives back.
RuntimeStatic<IDGenerator, true> s_SpriteIDGenerator(kMemResource, 16, "Rendering", "SpriteIDGenerator");

// The option word after which a read sprite's render data must be regenerated.
constexpr uint32_t kTransferRegenerateRenderData = 0x4000;

// The vertex of the oldest stored geometry: "pos", and in version 1 also "uv".
struct StoredSpriteVertex
{
    Vector3f pos = Vector3f(0.0f, 0.0f, 0.0f);
    Vector2f uv = Vector2f(0.0f, 0.0f);
    // The three floats of pos, 4 bytes each; uv is not counted because it is absent from version 2
    // on.
    [[maybe_unused]] static constexpr size_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Only some transfer types know versions; for the others the requires test removes the
        // call at compile time.
        if constexpr (requires { transfer.SetVersion(int16_t{2}); })
            transfer.SetVersion(2);
        transfer.Transfer(pos, "pos", kMetaVectorNode);
        if constexpr (requires { transfer.IsOldVersion(int16_t{1}); })
        {
            // From any later version uv keeps its (0, 0) default.
            if (transfer.IsOldVersion(1))
                transfer.Transfer(uv, "uv", kMetaVectorNode);
        }
    }
};

// Holds a reference, so a read lands directly in the sprite's own key.
struct StoredKey
{
    SpriteRenderDataKey& value;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        StoredGUID guid{value.first};
        transfer.Transfer(guid, "first");
        transfer.Transfer(value.second, "second");
    }
};

// Whether the read geometry holds together: vertex bytes that fill their layout, sub-meshes
// inside the 16-bit index buffer.
const char* FindGeometryFault(const SharedMeshData& data)
{
    if (data.m_VertexData.WasStoredFormRefused() || data.m_VertexData.WasStoredWithoutBytes())
        return "its vertex bytes do not match their layout";
    if (data.m_IndexBuffer.size() % 2 != 0)
        return "its index buffer is not made of 16-bit indices";
    for (const SubMesh& subMesh : data.m_SubMeshes)
    {
        // Computed in 64 bits so that a large offset or count cannot wrap around and pass. With
        // firstByte 12 and 6 indices the end is 24: a 24-byte buffer is accepted, a 22-byte one is
        // not.
        const uint64_t end = uint64_t(subMesh.firstByte) + 2ull * subMesh.indexCount;
        // An odd firstByte would start the sub-mesh in the middle of a 16-bit index.
        if (end > data.m_IndexBuffer.size() || subMesh.firstByte % 2 != 0 ||
            subMesh.topology < kMeshTopologyTriangles || subMesh.topology > kMeshTopologyPoints)
            return "a sub-mesh reaches past the index buffer";
    }
    return nullptr;
}
} // namespace

template <>
struct SerializeTraits<SecondarySpriteTexture>
{
    static const char* GetTypeString() { return "SecondarySpriteTexture"; }
    template <class TransferFunction>
    static void Transfer(SecondarySpriteTexture& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.texture, "texture");
        transfer.Transfer(data.name, "name");
        // The name can have any length, so the stream is aligned before whatever follows it.
        transfer.Align();
    }
};

template <>
struct SerializeTraits<SpriteBone>
{
    static const char* GetTypeString() { return "SpriteBone"; }
    template <class TransferFunction>
    static void Transfer(SpriteBone& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.name, "name");
        transfer.Align();
        transfer.Transfer(data.position, "position", kMetaVectorNode);
        transfer.Transfer(data.rotation, "rotation", kMetaVectorNode);
        transfer.Transfer(data.length, "length");
        transfer.Transfer(data.parentId, "parentId");
    }
};

// The order of the calls is the stored order, so a field cannot be moved without changing the
// format. SafeBinaryRead is the one transfer type that accepts the older layouts: version 1 with
// plain vertices and indices, and version 2 with the skin in an array of its own.
template <class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    if constexpr (requires { transfer.SetVersion(int16_t{3}); })
        transfer.SetVersion(3);
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(secondaryTextures, "secondaryTextures");
    transfer.Align();
    // A remapping transfer passes over the geometry, and so never causes the copy that UnshareData
    // may make.
    if constexpr (!TransferFunction::IsRemapping())
    {
        // The record can be shared with other holders; reading into it without this would change
        // their geometry too.
        UnshareData();
        // ReleaseResources leaves the pointer null, so a record may have to be created here.
        if (m_MeshData == nullptr)
            m_MeshData = SharedMeshData::Create(MemLabelId{kMemSpritesId});
        SharedMeshData& shared = *m_MeshData;
        bool oldGeometry = false;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            const bool hadSubMeshes = transfer.TransferIfStored(shared.m_SubMeshes, "m_SubMeshes", false);
            // Both conditions are needed: data marked version 1 that does carry sub-meshes is read
            // through the newer branch.
            oldGeometry = transfer.IsVersionSmallerOrEqual(1) && !hadSubMeshes;
        }
        else
        {
            transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes");
        }
        transfer.Align();
        if (oldGeometry)
        {
            if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            {
                dynamic_array<StoredSpriteVertex> vertices(kMemTempAlloc);
                dynamic_array<uint16_t> indices(kMemTempAlloc);
                transfer.Transfer(vertices, "vertices");
                transfer.Transfer(indices, "indices");
                ApplyStoredSpriteGeometry(shared, vertices.data(), vertices.size(), indices.data(), indices.size());
            }
        }
        else
        {
            transfer.Transfer(shared.m_IndexBuffer, "m_IndexBuffer");
            transfer.Align();
            transfer.Transfer(shared.m_VertexData, "m_VertexData");
            transfer.Transfer(shared.m_BindPose, "m_Bindpose");
            transfer.Align();
            if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            {
                if (transfer.IsVersionSmallerOrEqual(2))
                {
                    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
                    transfer.Transfer(skin, "m_SourceSkin");
                    transfer.Align();
                    // WriteSpriteChannel takes one record per vertex from the array without
                    // knowing its length, so the counts must match. A skin of another size is
                    // dropped and the rest of the geometry is kept.
                    if (!skin.empty() && skin.size() == shared.m_VertexData.GetVertexCount())
                        WriteSpriteChannel(shared, kShaderChannelBlendWeights, skin.data());
                }
            }
        }
    }
    StoredRect rect{textureRect};
    transfer.Transfer(rect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kMetaVectorNode);
    transfer.Transfer(atlasRectOffset, "atlasRectOffset", kMetaVectorNode);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", kMetaVectorNode);
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
}

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode),
      m_Rect(0.0f, 0.0f, 0.0f, 0.0f),
      m_Offset(0.0f, 0.0f),
      m_Border(0.0f, 0.0f, 0.0f, 0.0f),
      m_Pivot(0.0f, 0.0f),
      m_PixelsToUnits(100.0f),
      m_Extrude(0),
      m_IsPolygon(false),
      m_AtlasTags(label),
      m_PhysicsShape(MemLabelId{kMemDynamicArrayId}),
      m_Bones(MemLabelId{kMemDynamicArrayId}),
      m_SpriteID(0)
{
    // An empty ring is the head linked to itself, which spares AddUser and RemoveUser a special
    // case for the first or last user.
    m_Users.previous = m_Users.next = &m_Users;
}

Sprite::~Sprite() = default;

// Tells the users while the sprite is still intact, and only then unlinks them and gives up the
// geometry and the ID.
void Sprite::CleanupBeforeDestroy()
{
    for (SpriteUserLink* link = m_Users.next; link != &m_Users;)
    {
        // Read before the callback, because a user that removes itself there has its links set to
        // null.
        SpriteUserLink* next = link->next;
        static_cast<SpriteUser*>(link)->OnSpriteDestroyed(*this);
        link = next;
    }
    // Unlinks the users that did not remove themselves. Left linked, they would point into a
    // destroyed sprite, and a later RemoveUser would write through those pointers.
    for (SpriteUserLink* link = m_Users.next; link != &m_Users;)
    {
        SpriteUserLink* next = link->next;
        link->previous = link->next = nullptr;
        link = next;
    }
    m_Users.previous = m_Users.next = &m_Users;
    m_RD.ReleaseResources();
    if (m_SpriteID != 0)
    {
        // Asks for the generator without creating one, so a sprite destroyed when none exists just
        // forgets its ID.
        if (IDGenerator* generator = s_SpriteIDGenerator.GetIfCreated())
            generator->Free(m_SpriteID);
        // Zero means "no ID", which keeps a second cleanup from freeing the same one again.
        m_SpriteID = 0;
    }
    Super::CleanupBeforeDestroy();
}

void Sprite::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckStoredScale();
    // Bit 4 of the mode turns off the search through the atlas manager; an atlas that is already
    // linked still supplies its region.
    LinkToAtlas((int32_t(mode) & 4) == 0);
    // A sprite that is awakened again keeps the ID it has. The mask limits a new one to 24 bits.
    if (m_SpriteID == 0)
        m_SpriteID = s_SpriteIDGenerator->Allocate() & 0xFFFFFFu;
}

bool Sprite::HasUsableScale() const
{
    // Zero, negative values, infinities and NaN all fail; GetBounds divides by this number.
    return std::isfinite(m_PixelsToUnits) && m_PixelsToUnits > 0.0f;
}

void Sprite::CheckStoredScale()
{
    if (!HasUsableScale())
        TEVRA_LOG_ERROR_OBJECT(GetInstanceID(),
                               "Sprite '%s' has %g pixels per unit, which is not a positive number; its bounds are "
                               "left empty",
                               GetName(), double(m_PixelsToUnits));
}

// The value is stored even when it is unusable; the log reports it and GetBounds answers with an
// empty box until a usable one is set.
void Sprite::SetPixelsToUnits(float pixelsToUnits)
{
    m_PixelsToUnits = pixelsToUnits;
    CheckStoredScale();
}

Texture2D* Sprite::GetTexture() const
{
    return m_RD.texture;
}

bool Sprite::PrepareRenderData(bool uploadToGpu)
{
    Texture2D* texture = m_RD.texture;
    // With the bit set, a sprite lacking a texture still passes; UpdateUVs then returns early and
    // the coordinates stay as they were stored.
    if (texture == nullptr && (m_RD.settingsRaw & kSpriteAllowNoTextureBit) == 0)
        return false;
    const Vector2f pivot = m_Pivot;
    // Must come before the upload: new coordinates mark the buffers as outdated, and UpdateGpuMesh
    // acts on that mark. In the other order the buffers would keep the previous coordinates.
    m_RD.UpdateUVs(false, pivot, m_Rect);
    if (uploadToGpu)
        m_RD.UpdateGpuMesh();
    return true;
}

// Works in units around the pivot. A 200 by 100 rectangle at 100 pixels per unit is 2 by 1; with
// an offset of 50 pixels in x it spans -1.5 to 0.5, and flipX mirrors that to -0.5 to 1.5.
AABB Sprite::GetBounds(bool flipX, bool flipY, bool symmetric) const
{
    if (!HasUsableScale())
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const float w = m_Rect.width / m_PixelsToUnits, h = m_Rect.height / m_PixelsToUnits;
    float kx = 0.5f, ky = 0.5f, ox = 0.0f, oy = 0.0f;
    if (symmetric)
    {
        // Takes the farther side of the pivot for both sides, so the box is centred on it and
        // flipping does not change it. For pivot.x 0.25 and width 2, kx is 0.75 and the box spans
        // -1.5 to 1.5.
        kx = std::fabs(m_Pivot.x - 0.5f) + 0.5f;
        ky = std::fabs(m_Pivot.y - 0.5f) + 0.5f;
    }
    else
    {
        ox = m_Offset.x / m_PixelsToUnits;
        oy = m_Offset.y / m_PixelsToUnits;
    }
    float left = -w * kx - ox, right = w * kx - ox, bottom = -h * ky - oy, top = h * ky - oy;
    if (flipX)
    {
        const float l = left;
        left = -right;
        right = -l;
    }
    if (flipY)
    {
        const float b = bottom;
        bottom = -top;
        top = -b;
    }
    // A rectangle with negative width or height gives reversed edges; sorting them keeps the
    // extents from going negative.
    const float minX = std::fmin(left, right), maxX = std::fmax(left, right);
    const float minY = std::fmin(bottom, top), maxY = std::fmax(bottom, top);
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f),
                Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

void Sprite::LinkToAtlas(bool lookUp)
{
    // The manager is asked only for a sprite that has atlas tags and whose link does not resolve
    // to an atlas.
    if (lookUp && static_cast<SpriteAtlas*>(m_SpriteAtlas) == nullptr && !m_AtlasTags.empty())
    {
        if (SpriteAtlas* found = GetSpriteAtlasManager().FindAtlasForSprite(GetInstanceID()))
            m_SpriteAtlas = found;
    }
    SpriteAtlas* atlas = m_SpriteAtlas;
    if (atlas == nullptr)
        return;
    const SpriteAtlasRenderData* region = atlas->GetRenderData(*this);
    // An atlas without a region for this sprite stays linked, but the render data is left as it
    // was.
    if (region == nullptr)
        return;
    // Replaces the texture and its placement only; the secondary textures and the geometry remain
    // the sprite's own.
    m_RD.texture = region->texture;
    m_RD.alphaTexture = region->alphaTexture;
    m_RD.textureRect = region->textureRect;
    m_RD.textureRectOffset = region->textureRectOffset;
    m_RD.atlasRectOffset = region->atlasRectOffset;
    m_RD.settingsRaw = region->settingsRaw;
    m_RD.uvTransform = region->uvTransform;
    m_RD.downscaleMultiplier = region->downscaleMultiplier;
    // The coordinates are computed from the values just copied, so they are out of date until the
    // next PrepareRenderData.
    m_RD.SetDirty();
}

// Users are told after the copy, so they see the new region, and they are told even if none was
// found. Passing a null atlas can still end in a link, since LinkToAtlas then searches by way of
// the manager.
void Sprite::SetSpriteAtlas(PPtr<SpriteAtlas> atlas)
{
    m_SpriteAtlas = atlas;
    LinkToAtlas(true);
    for (SpriteUserLink* link = m_Users.next; link != &m_Users;)
    {
        SpriteUserLink* next = link->next;
        static_cast<SpriteUser*>(link)->OnSpriteRenderDataChanged(*this);
        link = next;
    }
}

void Sprite::AddUser(SpriteUser& user)
{
    // A non-null next means the user is already in a ring, this sprite's or another's, and the
    // call does nothing. To move between sprites it must be removed first.
    if (user.next != nullptr)
        return;
    // Inserted just before the head, which is the end of the ring, so users are notified in the
    // order they were added.
    user.previous = m_Users.previous;
    user.next = &m_Users;
    m_Users.previous->next = &user;
    m_Users.previous = &user;
}

void Sprite::RemoveUser(SpriteUser& user)
{
    if (user.next == nullptr)
        return;
    // Works through the user's own neighbours, one of which may be the head. Removing the only
    // user writes the head's address into both of its links, leaving the ring empty.
    user.previous->next = user.next;
    user.next->previous = user.previous;
    user.previous = user.next = nullptr;
}

// As in the render data, the call order is the stored layout. Each Align follows data whose size
// need not fill whole words, such as the bool or an array.
template <class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    StoredRect rect{m_Rect};
    transfer.Transfer(rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", kMetaVectorNode);
    transfer.Transfer(m_Border, "m_Border", kMetaVectorNode);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Pivot, "m_Pivot", kMetaVectorNode);
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    StoredKey key{m_RenderDataKey};
    transfer.Transfer(key, "m_RenderDataKey");
    transfer.Transfer(m_AtlasTags, "m_AtlasTags");
    transfer.Align();
    transfer.Transfer(m_SpriteAtlas, "m_SpriteAtlas");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    transfer.Transfer(m_PhysicsShape, "m_PhysicsShape");
    transfer.Align();
    transfer.Transfer(m_Bones, "m_Bones");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        if (m_RD.m_MeshData != nullptr)
        {
            // Checked once everything is read, so a bad record costs the sprite its geometry but
            // not its other fields. PrepareSpriteDraw later refuses the emptied record.
            if (const char* fault = FindGeometryFault(*m_RD.m_MeshData))
            {
                TEVRA_LOG_ERROR_OBJECT(GetInstanceID(), "Sprite '%s' cannot be read: %s; its geometry is left empty",
                                       GetName(), fault);
                ClearSpriteGeometry(*m_RD.m_MeshData);
            }
        }
        // The whole option word is compared, so the render data is marked only when this option is
        // set alone.
        if (transfer.GetFlags() == kTransferRegenerateRenderData)
            m_RD.SetDirty();
    }
}

IMPLEMENT_OBJECT_CLASS(Sprite, 213, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(Sprite)

void InvalidateAllSprites()
{
    // Only sets the marks; each sprite regenerates its coordinates the next time it is prepared.
    dynamic_array<Object*> sprites(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<Sprite>(), sprites, false);
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->SetRenderDataDirty();
}

bool DrawSpriteDirect(Sprite& sprite, const Vector3f& position, const Vector2f& scale, ShaderChannelMask channels)
{
    if (!IsGfxDevice() || !sprite.PrepareRenderData(true))
        return false;
    SpriteRenderData& rd = sprite.GetRenderData();
    if (rd.m_MeshData == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    SpriteDrawBuffers draw;
    // PrepareSpriteDraw reads the stream count and the index buffer from draw, so they must be
    // filled in first.
    rd.m_GpuBuffers.GetVertexStreams(draw.streams);
    if (!PrepareSpriteDraw(device, *rd.m_MeshData, rd.m_VertexFormat, channels, draw, false))
        return false;
    Matrix4x4f world = Matrix4x4f::identity;
    // Column-major: 0 and 5 scale x and y, 12 to 14 hold the translation, and z is not scaled. At
    // position (3, 4, 0) with scale (2, 2), the vertex (1, 0) lands on (5, 4).
    world[0] = scale.x;
    world[5] = scale.y;
    world[12] = position.x;
    world[13] = position.y;
    world[14] = position.z;
    // Restored after the draw, so the caller's later draws do not inherit this sprite's placement.
    const Matrix4x4f previous = device.GetWorldMatrix();
    device.SetWorldMatrix(world);
    device.DrawBuffers(draw.streams.indexBuffer, 2, draw.streams.vertexBuffers, draw.strides, draw.streams.streamCount,
                       &draw.range, 1, draw.declaration);
    device.SetWorldMatrix(previous);
    return true;
}

void DrawSpriteMesh(const Sprite& sprite, const Vector3f& position, const Vector2f& scale)
{
    if (!IsGfxDevice())
        return;
    const AABB bounds = sprite.GetBounds(false, false, false);
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // The bounds are relative to the pivot, so scaling happens before the move. With centre -0.5,
    // extent 1, scale 2 and position 10, the edges are 7 and 11; a negative scale swaps them and
    // mirrors the image.
    const float left = position.x + (c.x - e.x) * scale.x, right = position.x + (c.x + e.x) * scale.x;
    const float bottom = position.y + (c.y - e.y) * scale.y, top = position.y + (c.y + e.y) * scale.y;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    const SpriteRenderData& rd = sprite.GetRenderData();
    if (Texture2D* texture = sprite.GetTexture();
        texture != nullptr && texture->GetDataWidth() > 0 && texture->GetDataHeight() > 0)
    {
        // A texture rectangle without area falls back to the sprite's own rectangle. In a texture
        // 256 wide, x 64 and width 32 give u from 0.25 to 0.375.
        const Rectf& rect =
            rd.textureRect.width > 0.0f && rd.textureRect.height > 0.0f ? rd.textureRect : sprite.GetRect();
        u0 = rect.x / float(texture->GetDataWidth());
        u1 = rect.GetXMax() / float(texture->GetDataWidth());
        v0 = rect.y / float(texture->GetDataHeight());
        v1 = rect.GetYMax() / float(texture->GetDataHeight());
    }
    GfxDevice& device = GetGfxDevice();
    device.ImmediateBegin(kPrimitiveQuads, 0);
    // Each coordinate is set before the vertex it belongs to; the corners run bottom left, top
    // left, top right, bottom right.
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(left, bottom, position.z);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(left, top, position.z);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(right, top, position.z);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(right, bottom, position.z);
    device.ImmediateEnd();
}
