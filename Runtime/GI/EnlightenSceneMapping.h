#pragma once
// The lightmap settings' map between renderers and real-time global-illumination systems: which
// renderers make up a system (consecutive records of m_Renderers) and, through an ID map kept
// sorted, which record belongs to a renderer. The lookups change nothing and take no lock.
//
//   const int32_t system = mapping.FindSystemIndex(hash);            // -1 when none matches
//   const EnlightenRendererInformation* first = mapping.GetSystemRenderers(system);
//   for (uint32_t i = 0; i < mapping.GetSystemRendererCount(system); ++i) ... first[i] ...
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

struct EnlightenRendererInformation
{
    int32_t renderer = 0; // instance ID
    Vector4f dynamicLightmapSTInSystem;
    int32_t systemId = -1; // position of the renderer's system in m_Systems
    Hash128 instanceHash;
};

struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
};

class EnlightenSceneMapping
{
public:
    struct RendererIdEntry
    {
        int32_t instanceID;
        int32_t position;
    };

    EnlightenSceneMapping();

    // Rebuilds the ID map from m_Renderers: after reading the stored form and after every change
    // of the renderers. An ID that several records carry maps to the lowest of their positions.
    void BuildRendererIdMap();

    // The first renderer record of the system; null for a position outside m_Systems (or a
    // system whose range does not fit m_Renderers).
    const EnlightenRendererInformation* GetSystemRenderers(int32_t system) const;
    // The system's renderer count; 0 under the same tests.
    uint32_t GetSystemRendererCount(int32_t system) const;
    // The record of a renderer instance ID; null when the ID map does not hold it.
    const EnlightenRendererInformation* FindRendererInformation(int32_t instanceID) const;
    // The input hash of the renderer's system; all zero when the renderer belongs to no system.
    Hash128 FindInputSystemHash(int32_t instanceID) const;
    // The position of the system with this input hash, -1 when none has it.
    int32_t FindSystemIndex(const Hash128& inputSystemHash) const;

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<RendererIdEntry> m_RendererIdMap;

private:
    bool SystemFits(int32_t system) const;
};
