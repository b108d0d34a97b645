#pragma once
// The loaded data of one GI system (its six data files) with the runtime buffers the GI kit fills
// when albedo and emission are updated, and the loaded data of one probe set. Records own every
// pointer; Free releases them all and nulls the fields.
#include <cstdint>
#include "Runtime/Utilities/Hash128.h"

struct ChartMask;
struct ProbeSetPositions;
namespace Enlighten
{
struct InputWorkspace;
struct RadSystemCore;
struct RadProbeSetCore;
struct ClusterAlbedoWorkspaceMaterialData;
struct DataBlock;
struct DynamicMaterialWorkspace;
struct AlbedoBuffer;
struct EmissiveBuffer;
} // namespace Enlighten
namespace Geo
{
class GeoRGBXTexture;
}

struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;                   // "iws"
    Enlighten::DataBlock* visibilityData = nullptr;                        // "vis"
    Enlighten::RadSystemCore* systemCore = nullptr;                        // "rsc"
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr; // "caw"
    Geo::GeoRGBXTexture* albedoTexture = nullptr;                          // "rgb"
    ChartMask* chartMask = nullptr;                                        // "ecm"
    Hash128 hash;
    uint8_t* albedoTextureData = nullptr;   // width x height x 4 bytes
    uint8_t* emissiveTextureData = nullptr; // width x height x 8 bytes
    Enlighten::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* albedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* emissiveBuffer = nullptr;
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* probeSetCore = nullptr; // "rpc"
    ProbeSetPositions* positions = nullptr;             // "pos"
    Hash128 hash;
};

void FreeRadiosityData(RadiosityData& data);
void FreeProbeSetData(ProbeSetData& data);

// Loads the six files of a system ("iws", "vis", "rsc", "rgb", "ecm", "caw"; all attempted) or the
// two of a probe set ("rpc", "pos"); true only when all loaded. A failure frees what loaded.
bool LoadRadiosityData(RadiosityData& data, const core::string& folder, const Hash128& hash);
bool LoadProbeSetData(ProbeSetData& data, const core::string& folder, const Hash128& hash);

// The runtime buffers, all five created on the first call of any getter (null when the core,
// the material data or the workspace is missing, or an allocation fails).
uint8_t* GetAlbedoTextureData(RadiosityData& data);
uint8_t* GetEmissiveTextureData(RadiosityData& data);
Enlighten::AlbedoBuffer* GetAlbedoBuffer(RadiosityData& data);
Enlighten::EmissiveBuffer* GetEmissiveBuffer(RadiosityData& data);
Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace(RadiosityData& data);
bool GetOutputTextureSize(const RadiosityData& data, int32_t& width, int32_t& height);
