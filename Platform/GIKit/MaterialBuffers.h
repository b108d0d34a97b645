#pragma once
// The kit's per-system material buffers: the dynamic material workspace built from the cluster
// material data, and the albedo and emissive buffers (one RGBA float value per input sample
// point of the workspace). Each is built by the kit in memory the host allocates at the size
// the kit asks for (16-byte aligned).
#include <cstddef>
#include <cstdint>
#include "Platform/GIKit/PrecomputedData.h"

namespace Enlighten
{
struct DynamicMaterialWorkspace;
struct AlbedoBuffer;
struct EmissiveBuffer;

// Texture kinds of GetTextureSize.
enum TextureKind : int32_t
{
    kTextureKindInput = 0,
    kTextureKindOutput = 1,
};

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         void* memory);
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);

// The system's texture size of the given kind; false for a null core.
bool GetTextureSize(const RadSystemCore* core, int32_t kind, int32_t& width, int32_t& height);

// Albedo from a width x height RGBA8 texture, emission from an RGBA half-float texture; the
// stand-in kit gives every sample point the texture's average.
bool InitialiseAlbedoBufferFromTexture(const InputWorkspace* workspace, const uint8_t* texels, int32_t width,
                                       int32_t height, AlbedoBuffer* buffer);
bool InitialiseEmissiveBufferFromTexture(const InputWorkspace* workspace, const uint16_t* texels, int32_t width,
                                         int32_t height, EmissiveBuffer* buffer);
// The average albedo (RGB) of a buffer; zero for an empty one.
void GetAverageAlbedo(const AlbedoBuffer* buffer, float rgb[3]);
int32_t GetAlbedoBufferNumPoints(const AlbedoBuffer* buffer);

// Dynamic emission: a material instance of the material data made dynamic in the workspace, then
// given a linear colour; both need lookup memory of CalcMaterialGuidsLookupWorkspaceSize bytes.
// The stand-in keeps one dynamic material per workspace; the two further GUID arguments are the
// kit's selectors and are not read.
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const uint64_t instance[2], const uint64_t* selectorA,
                                         const uint64_t* selectorB, void* lookup);
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* materialData,
                               const uint64_t instance[2], const uint64_t* selectorA, const uint64_t* selectorB,
                               const float colour[4], void* lookup);
// The colour last set (false without a dynamic material).
bool GetMaterialEmissiveColour(const DynamicMaterialWorkspace* workspace, float colour[4]);
} // namespace Enlighten
