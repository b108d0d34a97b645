/*
 * Keeps a sprite's shared geometry record, its texture coordinates and its graphics buffers in
 * step. Two dirty flags drive it: UpdateUVs rewrites the coordinates in the record and marks the
 * buffers, and UpdateGpuMesh rebuilds the buffers from the record. The record is reference
 * counted, so it is copied before a write whenever someone else holds it. PrepareSpriteDraw then
 * combines the record's layout with the built buffers into the arguments of one draw.
 */
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"

// Starts with a record of its own and both flags set, so the first preparation generates and
// uploads everything.
SpriteRenderData::SpriteRenderData()
    : secondaryTextures(MemLabelId{kMemSpritesId}),
      textureRect(0.0f, 0.0f, 0.0f, 0.0f),
      textureRectOffset(0.0f, 0.0f),
      atlasRectOffset(-1.0f, -1.0f),
      uvTransform(1.0f, 0.0f, 1.0f, 0.0f),
      downscaleMultiplier(1.0f),
      settingsRaw(0),
      m_MeshData(SharedMeshData::Create(MemLabelId{kMemSpritesId})),
      m_VertexFormat(nullptr),
      m_UVsDirty(true),
      m_GpuMeshDirty(true)
{
}

SpriteRenderData::~SpriteRenderData()
{
    ReleaseResources();
}

// Can be called repeatedly: the sprite's cleanup runs it and the destructor runs it again, when
// the record is already null. Only this holder's reference is dropped, so others keep their
// geometry.
void SpriteRenderData::ReleaseResources()
{
    bool anyBuffer = m_GpuBuffers.indexBuffer != nullptr;
    for (GfxBuffer* buffer : m_GpuBuffers.vertexBuffers)
        anyBuffer = anyBuffer || buffer != nullptr;
    // The device is fetched only if there is a buffer to release and a device still exists.
    if (anyBuffer && IsGfxDevice())
        m_GpuBuffers.ReleaseAll(GetGfxDevice());
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
}

void SpriteRenderData::UnshareData()
{
    // A count of 1 means this object is the sole holder and can write in place.
    if (m_MeshData == nullptr || m_MeshData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = SharedMeshData::CreateCopy(*m_MeshData, MemLabelId{kMemSpritesId});
    m_MeshData->Release();
    m_MeshData = copy;
}

// The caller owns the added reference and must Release it. While it is held, UnshareData makes a
// copy instead of changing the record under the holder.
SharedMeshData* SpriteRenderData::AcquireSharedMeshData()
{
    if (m_MeshData != nullptr)
        m_MeshData->AddRef();
    return m_MeshData;
}

void SpriteRenderData::UpdateUVs(bool force, const Vector2f& pivot, const Rectf& spriteRect)
{
    if (!m_UVsDirty && !force)
        return;
    Texture2D* resolved = texture;
    // The dirty flag stays set, so the coordinates are generated once a texture is available.
    if (resolved == nullptr)
        return;
    if ((settingsRaw & kSpriteKeepUVsBit) != 0 && !force)
        return;
    // Only a forced call gets here with the bit set; clearing it lets later updates regenerate as
    // usual.
    settingsRaw &= ~kSpriteKeepUVsBit;
    // Must precede the acquire below, whose extra reference would otherwise make a sole holder
    // look shared and force a needless copy.
    UnshareData();
    if (m_MeshData != nullptr)
    {
        SharedMeshData* held = AcquireSharedMeshData();
        const VertexData& vertices = held->m_VertexData;
        GenerateSpriteUVs(vertices.MakeBegin<Vector2f>(kShaderChannelTexCoord0),
                          vertices.MakeEnd<Vector2f>(kShaderChannelTexCoord0),
                          vertices.MakeBegin<Vector3f>(kShaderChannelVertex), *resolved, pivot, spriteRect, uvTransform,
                          textureRect, downscaleMultiplier, textureRectOffset, GetRotation());
        held->Release();
    }
    m_UVsDirty = false;
    // The buffers still contain the former coordinates.
    m_GpuMeshDirty = true;
}

void SpriteRenderData::UpdateGpuMesh()
{
    // Without a device the flag is kept, so the upload happens on a later call when there is one.
    if (!m_GpuMeshDirty || !IsGfxDevice())
        return;
    m_GpuBuffers.ReleaseAll(GetGfxDevice());
    if (m_MeshData != nullptr)
        BuildGpuMesh(*m_MeshData, m_GpuBuffers, m_VertexFormat);
    m_GpuMeshDirty = false;
}

void SpriteRenderData::BuildGpuMesh(const SharedMeshData& data, MeshBuffers& buffers,
                                    const MeshVertexFormat*& outFormat)
{
    GfxDevice& device = GetGfxDevice();
    const VertexData& vertices = data.m_VertexData;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = vertices.GetStream(s);
        // One buffer per stream in use. A slot that has no data but still has a buffer is
        // released, and the first slot with neither ends the loop.
        if (vertices.GetVertexCount() != 0 && stream.channelMask != 0)
        {
            GfxBufferDesc desc;
            desc.size = uint64_t(stream.stride) * vertices.GetVertexCount();
            desc.stride = stream.stride;
            desc.target = kGfxBufferTargetVertex;
            desc.usage = kGfxBufferUsageStatic;
            buffers.UpdateVertexBuffer(device, s, desc, vertices.GetDataPtr() + stream.offset, "Sprite-Mesh-VB");
        }
        else if (buffers.vertexBuffers[s] != nullptr)
        {
            buffers.ReleaseVertexBuffer(device, s);
        }
        else
        {
            break;
        }
    }
    outFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(vertices.GetChannels());
    const size_t indexCount = data.m_IndexBuffer.size() / data.GetIndexSize();
    // Without indices an earlier index buffer is dropped as well, and PrepareSpriteDraw refuses to
    // draw while it is null.
    if (indexCount == 0)
    {
        buffers.ReleaseIndexBuffer(device);
        return;
    }
    GfxBufferDesc desc;
    desc.size = uint64_t(indexCount) * 2;
    desc.stride = 2;
    desc.target = kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsageStatic;
    buffers.UpdateIndexBuffer(device, desc, data.m_IndexBuffer.data(), "Sprite-Mesh-IB");
}

// Maps each vertex position to texels with uvTransform (scale in x and z, offset in y and w) and
// divides by the texture size. At x 0.5, with scale 100, offset 30 and a texture 160 wide, s is 80
// / 160, or 0.5.
void GenerateSpriteUVs(StrideIterator<Vector2f> uv, StrideIterator<Vector2f> uvEnd, StrideIterator<Vector3f> position,
                       const Texture2D& texture, const Vector2f& pivot, const Rectf& spriteRect,
                       const Vector4f& uvTransform, const Rectf& textureRect, float downscaleMultiplier,
                       const Vector2f& textureRectOffset, uint32_t rotation)
{
    if (rotation > 3 || uv.IsNull() || position.IsNull())
        return;
    const float w = float(texture.GetDataWidth());
    const float h = float(texture.GetDataHeight());
    // The far edges of the region in texels, from which the mirrored cases are computed.
    const float t = textureRectOffset.x + textureRect.width + (uvTransform.y - spriteRect.width * pivot.x);
    const float u = textureRectOffset.y + textureRect.height + (uvTransform.w - spriteRect.height * pivot.y);
    const bool mirrorU = rotation == 1 || rotation == 3;
    const bool mirrorV = rotation == 2 || rotation == 3;
    for (; uv != uvEnd; ++uv, ++position)
    {
        float s = (position->x * uvTransform.x + uvTransform.y) / w;
        float v = (position->y * uvTransform.z + uvTransform.w) / h;
        // Reflects s within the region. With no offset, region width 40, uvTransform.y 30, sprite
        // width 40 and pivot.x 0.5, t is 50 and the region runs from 10 to 50; texel 15 becomes
        // (50 - 40) + (50 - 15) = 45.
        if (mirrorU)
            s = (t - textureRect.width) / w + (t / w - s);
        if (mirrorV)
            v = (u - textureRect.height) / h + (u / h - v);
        *uv = Vector2f(s * downscaleMultiplier, v * downscaleMultiplier);
    }
}

// Fills draw from streams the caller has already put there, and returns false if the vertices,
// format, index buffer or sub-meshes are missing.
bool PrepareSpriteDraw(GfxDevice& device, const SharedMeshData& data, const MeshVertexFormat* format,
                       ShaderChannelMask channels, SpriteDrawBuffers& draw, bool split)
{
    const VertexData& vertices = data.m_VertexData;
    if (format == nullptr || vertices.GetVertexCount() == 0 || draw.streams.indexBuffer == nullptr ||
        data.m_SubMeshes.empty())
        return false;
    // Taken before default streams are appended, because the declaration needs the number of
    // streams that are the sprite's own.
    const int ownStreams = draw.streams.streamCount;
    for (int s = 0; s < ownStreams && s < kMaxVertexStreams; ++s)
        draw.strides[s] = vertices.GetStream(s).stride;
    // Defaults stand in for channels the shader reads and the sprite lacks; they are added only
    // while two more slots are free.
    if (ownStreams + 2 <= kMaxStreamSetStreams)
        AddDefaultVertexStreams(device, draw.streams.vertexBuffers, draw.strides, draw.streams.streamCount,
                                vertices.GetVertexCount(), channels, format->GetAvailableChannels(), split);
    if (draw.streams.streamCount == 0)
        return false;
    draw.declaration = GetVertexDeclarationWithDefaults(format->GetLayout(), device, channels, ownStreams, split);
    // Only the first sub-mesh is drawn.
    const SubMesh& subMesh = data.m_SubMeshes[0];
    draw.range = DrawBuffersRange();
    draw.range.topology = subMesh.topology;
    draw.range.firstIndexByte = subMesh.firstByte;
    draw.range.indexCount = subMesh.indexCount;
    // Quads are drawn from the sub-mesh's triangulated index range, so the topology, start and
    // count must change together.
    if (subMesh.topology == kMeshTopologyQuads)
    {
        draw.range.topology = kMeshTopologyTriangles;
        draw.range.firstIndexByte = subMesh.triangulatedFirstByte;
        draw.range.indexCount = subMesh.triangulatedIndexCount;
    }
    draw.range.baseVertex = int32_t(subMesh.baseVertex);
    draw.range.firstVertex = subMesh.firstVertex;
    draw.range.vertexCount = subMesh.vertexCount;
    return true;
}
