#pragma once
// The precomputed objects the kit consumes, as the host's readers fill them: fixed headers with
// the fields the host reads, and opaque data blocks only the kit interprets.
#include <cstdint>
#include "Platform/GIKit/GeoGuid.h"

namespace Enlighten
{
// One data block: 16-byte aligned kit memory (null when the length is below 1).
struct DataBlock
{
    void* m_Data = nullptr;
    int32_t m_Length = 0;
    uint16_t m_BlockType = 0;  // the first stored 16-bit field, kept as read
    uint16_t m_DataFormat = 0; // the platform index of the data
};

struct InputWorkspace
{
    Geo::GeoGuid m_Guid = Geo::GeoGuid::Invalid();
    DataBlock m_Main;
    DataBlock m_Sections[3]; // section bits 2, 8, 16
};

// The stored header of a system core: identifier, output size and the kit's own fields.
struct RadSystemCoreHeader
{
    Geo::GeoGuid m_Guid = Geo::GeoGuid::Invalid();
    int32_t m_OutputWidth = 0;
    int32_t m_OutputHeight = 0;
    uint8_t m_KitFields[24] = {};
};
static_assert(sizeof(RadSystemCoreHeader) == 48);

struct RadSystemCore
{
    RadSystemCoreHeader m_Header;
    DataBlock m_Main;
    DataBlock m_Sections[3]; // section bits 8, 4, 1
};

struct RadProbeSetCoreHeader
{
    Geo::GeoGuid m_Guid = Geo::GeoGuid::Invalid();
    int32_t m_NumProbes = 0;
    uint8_t m_KitFields[172] = {};
};
static_assert(sizeof(RadProbeSetCoreHeader) == 192);

struct RadProbeSetCore
{
    RadProbeSetCoreHeader m_Header;
    DataBlock m_Sections[5]; // section bits 1, 8, 2, 4, 16
};

struct ClusterAlbedoWorkspaceMaterialData
{
    Geo::GeoGuid m_Guid = Geo::GeoGuid::Invalid();
    DataBlock m_Blocks[2];
};

// The number of input sample points a workspace describes: the first 32-bit value of its main
// block (0 when the block is shorter).
int32_t GetInputWorkspaceNumPoints(const InputWorkspace& workspace);
} // namespace Enlighten
