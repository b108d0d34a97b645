#pragma once
// The albedo renderer's parts that decide what is drawn and how the read-back pixels become the
// kit's texels: the draw items of a renderer (material slot and sub-mesh), the meta pass's control
// vectors, which materials the emission pass draws, the device check of the albedo entry points and
// the post-processing of a read-back image (byte order, then dilation and downsampling or a copy).
// It also draws a list of renderers with their materials' meta pass into a temporary render
// texture, each renderer placed by its lightmap UVs: the GPU path copies the result into output
// textures the caller reads back, the CPU path reads the pixels back at once.
// Main thread, inside or around a frame of the graphics device.
#include <cstddef>
#include <cstdint>
#include <vector>
#include "Runtime/Math/Vector4.h"

struct ChartMask;
class RenderTexture;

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

// Texels read back in A, R, G, B byte order into R, G, B, A order, in place.
void ReorderAlbedoTexels(uint8_t* texels, size_t count);

// An albedo image of width x height RGBA texels into the destination: dilated and downsampled by
// the GI texture operations when asked, otherwise copied. The destination holds
// (width >> downsample) x (height >> downsample) texels when dilating, width x height otherwise.
void CopyAlbedoImage(const uint8_t* rgba, int32_t width, int32_t height, uint8_t* destination, int32_t downsampleCount,
                     int32_t dilationCount, bool dilate, const ChartMask* chartMask);
// The same for an emission image of four half floats per texel (no reordering).
void CopyEmissiveImage(const uint16_t* texels, int32_t width, int32_t height, uint16_t* destination,
                       int32_t downsampleCount, int32_t dilationCount, bool dilate, const ChartMask* chartMask);

// One renderer to draw: its instance ID, its lightmap scale-offset and, for terrains, the
// terrain texture's scale-offset.
struct AlbedoRendererRecord
{
    int32_t instanceID = 0;
    Vector4f lightmapST{1.0f, 1.0f, 0.0f, 0.0f};
    Vector4f terrainST{1.0f, 1.0f, 0.0f, 0.0f};
};

// What the GPU path leaves to its caller: the temporary render texture of the last draw (the
// caller gives it back to the pool) and the textures the result is copied into.
struct AlbedoRenderOutput
{
    RenderTexture* renderTexture = nullptr;
    RenderTexture* albedoTexture = nullptr;
    RenderTexture* emissiveTexture = nullptr;
};

// The graphics formats of the passes' targets: the device's default colour format for albedo,
// four half floats for emission.
int32_t GetAlbedoTargetFormat(bool emissionPass);

// Draws the list into a new temporary render texture of width x height (null when none could be
// had) and leaves it the active target.
RenderTexture* RenderMetaPass(bool emissionPass, int32_t width, int32_t height,
                              const std::vector<AlbedoRendererRecord>& renderers, uint32_t flags);

// GPU path: draws the list and copies the result into the output's albedo or emissive texture.
bool RenderAlbedoToTexture(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                           uint32_t flags, AlbedoRenderOutput& output);
bool RenderEmissiveToTexture(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                             uint32_t flags, AlbedoRenderOutput& output);

// CPU path: draws the list, reads the pixels back and post-processes them (CopyAlbedoImage /
// CopyEmissiveImage) into the destination: 4 bytes per texel for albedo, 8 for emission.
bool ExtractAlbedo(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                   uint8_t* destination, int32_t downsampleCount, int32_t dilationCount, uint32_t flags, bool dilate,
                   const ChartMask* chartMask);
bool ExtractEmissive(int32_t width, int32_t height, const std::vector<AlbedoRendererRecord>& renderers,
                     uint16_t* destination, int32_t downsampleCount, int32_t dilationCount, uint32_t flags,
                     bool dilate, const ChartMask* chartMask);
