#pragma once
// The drawable half of a sprite: the region of its texture and the geometry drawn for it. The
// geometry lives in a shared, reference-counted mesh record so that jobs keep reading it while
// the main thread edits a private copy. Texture coordinates are regenerated from the positions
// when the region changes; graphics buffers are rebuilt only when the geometry changed.
//
//   renderData.UpdateUVs(false, pivot, rect);   // main thread, before drawing
//   renderData.UpdateGpuMesh();                 // buffers "Sprite-Mesh-VB" / "Sprite-Mesh-IB"
//   SharedMeshData* held = renderData.AcquireSharedMeshData();  ... held->Release();
#include <cstdint>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Texture2D;
struct SharedMeshData;
class MeshVertexFormat;
class GfxDevice;
class VertexDeclaration;

struct SecondarySpriteTexture
{
    core::string name;
    PPtr<Texture2D> texture;
};

// settingsRaw: bits 2..5 the packing rotation, bit 7 keep the coordinates, bit 8 prepare without
// a texture; the other bits are carried.
inline constexpr uint32_t kSpriteRotationShift = 2;
inline constexpr uint32_t kSpriteRotationMask = 0xFu << kSpriteRotationShift;
inline constexpr uint32_t kSpriteKeepUVsBit = 1u << 7;
inline constexpr uint32_t kSpriteAllowNoTextureBit = 1u << 8;

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    dynamic_array<SecondarySpriteTexture> secondaryTextures;
    Rectf textureRect;
    Vector2f textureRectOffset;
    Vector2f atlasRectOffset;
    Vector4f uvTransform;
    float downscaleMultiplier;
    uint32_t settingsRaw;
    SharedMeshData* m_MeshData;
    const MeshVertexFormat* m_VertexFormat;
    MeshBuffers m_GpuBuffers;
    bool m_UVsDirty;
    bool m_GpuMeshDirty;

    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    // Gives back the graphics buffers and the reference to the geometry (then null).
    void ReleaseResources();
    // Makes the geometry record exclusive before a write: copied when someone else holds it.
    void UnshareData();
    // The geometry with one more reference, which the caller gives back.
    SharedMeshData* AcquireSharedMeshData();
    // Regenerates the texture coordinates when dirty or forced (see the settings bits); the pivot
    // is normalised to the sprite rectangle, which is in texels.
    void UpdateUVs(bool force, const Vector2f& pivot, const Rectf& spriteRect);
    // Rebuilds the graphics buffers when the geometry changed.
    void UpdateGpuMesh();
    static void BuildGpuMesh(const SharedMeshData& data, MeshBuffers& buffers, const MeshVertexFormat*& outFormat);

    void SetDirty() { m_UVsDirty = m_GpuMeshDirty = true; }
    uint32_t GetRotation() const { return (settingsRaw & kSpriteRotationMask) >> kSpriteRotationShift; }

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Texture coordinates of the vertices from their positions: through the position-to-texel
// mapping, mirrored within the region by the rotation (1 horizontally, 2 vertically, 3 both; any
// value above 3 writes nothing), then scaled by the downscale multiplier.
void GenerateSpriteUVs(StrideIterator<Vector2f> uv, StrideIterator<Vector2f> uvEnd, StrideIterator<Vector3f> position,
                       const Texture2D& texture, const Vector2f& pivot, const Rectf& spriteRect,
                       const Vector4f& uvTransform, const Rectf& textureRect, float downscaleMultiplier,
                       const Vector2f& textureRectOffset, uint32_t rotation);

// What a direct draw of a sprite's first sub-mesh binds: its buffers (the device's default
// streams after them for channels the shader needs and the sprite lacks), their strides, the
// declaration and the range.
struct SpriteDrawBuffers
{
    VertexStreamSet streams;
    uint32_t strides[kMaxStreamSetStreams] = {};
    VertexDeclaration* declaration = nullptr;
    DrawBuffersRange range;
};

// Fills the draw of the first sub-mesh from the geometry's graphics buffers (in streams, their
// index buffer and vertex buffers as MeshBuffers gives them); false when there is nothing to
// draw: no vertex format, no vertices, no index buffer or no vertex buffer. split is handed on to
// the default-stream calls.
bool PrepareSpriteDraw(GfxDevice& device, const SharedMeshData& data, const MeshVertexFormat* format,
                       ShaderChannelMask channels, SpriteDrawBuffers& draw, bool split);
