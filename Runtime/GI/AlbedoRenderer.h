#pragma once
// The albedo renderer's parts that decide what is drawn and how the read-back pixels become the
// kit's texels: the draw items of a renderer (material slot and sub-mesh), the meta pass's control
// vectors, which materials the emission pass draws, the device check of the albedo entry points and
// the post-processing of a read-back image (byte order, then dilation and downsampling or a copy).
// Main thread.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Math/Vector4.h"

struct ChartMask;

// Render flags.
enum AlbedoRenderFlags : uint32_t
{
    kAlbedoRenderAlbedoInEmission = 1u << 0,
    kAlbedoRenderRealtimeEmission = 1u << 1,
    kAlbedoRenderBakedEmission = 1u << 2,
    kAlbedoRenderStaticUVs = 1u << 3,
};

struct AlbedoDrawItem
{
    int32_t materialIndex;
    int32_t subMesh;
};

// One item per material slot: slot i draws sub-mesh min(i, count - 1) + first (i + first without
// sub-meshes).
std::vector<AlbedoDrawItem> GetAlbedoDrawItems(int32_t materialCount, int32_t firstSubMesh, int32_t subMeshCount);

// "tevra_MetaVertexControl" and "tevra_MetaFragmentControl" of a pass.
Vector4f GetMetaVertexControl(uint32_t flags);
Vector4f GetMetaFragmentControl(uint32_t flags, bool albedoPass);

// Whether the emission pass draws a material of those lightmap flags ("m_LightmapFlags").
bool DrawsMaterialInEmissionPass(uint32_t renderFlags, uint32_t lightmapFlags);

// False (logged "Error: Global Illumination requires a graphics device to render albedo.")
// without a device or on the null device.
bool CheckAlbedoDevice();

// A read-back albedo image of width x height texels in A, R, G, B byte order into the destination
// in R, G, B, A order: dilated and downsampled by the GI texture operations when asked,
// otherwise copied. The destination holds (width >> downsample) x (height >> downsample) texels
// when dilating, width x height otherwise.
void CopyAlbedoImage(const uint8_t* argb, int32_t width, int32_t height, uint8_t* destination, int32_t downsampleCount,
                     int32_t dilationCount, bool dilate, const ChartMask* chartMask);
// The same for an emission image of four half floats per texel (no reordering).
void CopyEmissiveImage(const uint16_t* texels, int32_t width, int32_t height, uint16_t* destination,
                       int32_t downsampleCount, int32_t dilationCount, bool dilate, const ChartMask* chartMask);
