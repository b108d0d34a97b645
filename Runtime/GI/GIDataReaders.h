#pragma once
// Readers of the GI kit's precomputed data from a kit stream, and the release of what they
// build. Every length and count is checked against the bytes the stream has left
// (streamLength: the stream's total size) before anything is allocated; damaged data gives null
// (kit objects) or false, never a partly filled object.
#include <cstdint>
#include "Platform/GIKit/PrecomputedData.h"

namespace Geo
{
class IGeoInputStream;
}

// Versions of the kit's block files and their magic.
inline constexpr uint32_t kGIDataBlockMagic = 0xAD105174u;
inline constexpr uint32_t kInputWorkspaceVersion = 17;
inline constexpr uint32_t kRadSystemCoreVersion = 37;
inline constexpr uint32_t kRadProbeSetCoreVersion = 40;
inline constexpr uint32_t kClusterAlbedoWorkspaceMaterialDataVersion = 12;
// The platform index standing for the running platform, and what it is.
inline constexpr int32_t kGIDataPlatformCurrent = -1;
inline constexpr int32_t kGIDataPlatformRunning = 5;

// "ref", "sse", "nil" (2 to 4), "neo" (5); -1 is the running platform; anything else "nil".
const char* GetDataPlatformName(int32_t index);
const char* GetDataPlatformName(const Enlighten::InputWorkspace* workspace);
const char* GetDataPlatformName(const Enlighten::RadSystemCore* core);
const char* GetDataPlatformName(const Enlighten::RadProbeSetCore* core);

Enlighten::InputWorkspace* ReadInputWorkspace(Geo::IGeoInputStream& stream, uint32_t sectionMask, uint64_t streamLength);
Enlighten::RadSystemCore* ReadRadSystemCore(Geo::IGeoInputStream& stream, uint32_t sectionMask, uint64_t streamLength);
Enlighten::RadProbeSetCore* ReadRadProbeSetCore(Geo::IGeoInputStream& stream, uint32_t sectionMask,
                                                uint64_t streamLength);
Enlighten::ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(Geo::IGeoInputStream& stream,
                                                                                      uint64_t streamLength);
// Visibility data: a 32-bit length and that many bytes, kept in one block.
Enlighten::DataBlock* ReadVisibilityData(Geo::IGeoInputStream& stream, uint64_t streamLength);

void FreeInputWorkspace(Enlighten::InputWorkspace* workspace);
void FreeRadSystemCore(Enlighten::RadSystemCore* core);
void FreeRadProbeSetCore(Enlighten::RadProbeSetCore* core);
void FreeClusterAlbedoWorkspaceMaterialData(Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData);
void FreeVisibilityData(Enlighten::DataBlock* visibility);
