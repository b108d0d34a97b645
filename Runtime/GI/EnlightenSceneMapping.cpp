/*
 * Builds the sorted renderer lookup and answers queries about renderers and their systems. A
 * renderer ID leads through the map to its record, and from the record's system ID to the system's
 * hash. Queries by system position share one range test instead. Indices that do not fit give
 * null, zero or an empty hash rather than an access outside the arrays.
 */
#include "Runtime/GI/EnlightenSceneMapping.h"
#include <algorithm>

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemGI), m_Systems(kMemGI), m_Probesets(kMemGI), m_SceneRanges(kMemGI), m_SystemAtlases(kMemGI),
      m_TerrainChunks(kMemGI), m_RendererIdMap(kMemGI)
{
}

void EnlightenSceneMapping::BuildRendererIdMap()
{
    m_RendererIdMap.clear();
    m_RendererIdMap.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererIdMap.push_back(RendererIdEntry{m_Renderers[i].renderer, static_cast<int32_t>(i)});
    // The stable sort keeps equal IDs in position order and unique keeps the first of each run, so
    // the lowest position wins. IDs 9, 4, 9 sort to (4,1), (9,0), (9,2) and end as (4,1), (9,0).
    std::stable_sort(m_RendererIdMap.begin(), m_RendererIdMap.end(),
                     [](const RendererIdEntry& a, const RendererIdEntry& b) { return a.instanceID < b.instanceID; });
    auto end = std::unique(m_RendererIdMap.begin(), m_RendererIdMap.end(),
                           [](const RendererIdEntry& a, const RendererIdEntry& b) { return a.instanceID == b.instanceID; });
    m_RendererIdMap.resize_uninitialized(static_cast<size_t>(end - m_RendererIdMap.begin()));
}

bool EnlightenSceneMapping::SystemFits(int32_t system) const
{
    if (system < 0 || static_cast<size_t>(system) >= m_Systems.size())
        return false;
    // A broken mapping (a range past the renderers) answers as if the system were unknown.
    const EnlightenSystemInformation& info = m_Systems[system];
    // Added in 64 bits, because index 0xFFFFFFFF plus size 2 would wrap to 1 in 32 bits and pass.
    return static_cast<uint64_t>(info.rendererIndex) + info.rendererSize <= m_Renderers.size();
}

const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemRenderers(int32_t system) const
{
    if (!SystemFits(system))
        return nullptr;
    const uint32_t index = m_Systems[system].rendererIndex;
    // An empty system at the end of the renderers has no record to point at.
    return index < m_Renderers.size() ? &m_Renderers[index] : nullptr;
}

uint32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t system) const
{
    // Matches the test in GetSystemRenderers, so a non-zero count comes with a non-null first
    // record.
    return SystemFits(system) && m_Systems[system].rendererIndex < m_Renderers.size() ? m_Systems[system].rendererSize
                                                                                      : 0;
}

const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t instanceID) const
{
    auto it = std::lower_bound(m_RendererIdMap.begin(), m_RendererIdMap.end(), instanceID,
                               [](const RendererIdEntry& entry, int32_t id) { return entry.instanceID < id; });
    // lower_bound stops at the first ID not below the wanted one, which may be a larger ID.
    if (it == m_RendererIdMap.end() || it->instanceID != instanceID)
        return nullptr;
    // A map built before m_Renderers shrank can hold positions past its end.
    if (it->position < 0 || static_cast<size_t>(it->position) >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[it->position];
}

Hash128 EnlightenSceneMapping::FindInputSystemHash(int32_t instanceID) const
{
    const EnlightenRendererInformation* info = FindRendererInformation(instanceID);
    if (info == nullptr || info->systemId < 0 || static_cast<size_t>(info->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[info->systemId].inputSystemHash;
}

int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    // Searched in order, so the lowest position wins when systems share a hash.
    for (size_t i = 0; i < m_Systems.size(); ++i)
    {
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return static_cast<int32_t>(i);
    }
    return -1;
}
