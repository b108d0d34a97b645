/*
 * Turns the list of hashes and first probe indices into a sorted array for a binary search, and
 * swaps the pointer to the real-time coefficients once rendering has finished with the old ones.
 * The sorted array is a snapshot: a probe set added later is not found until BuildProbeSetIndexMap
 * runs again.
 */
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"
#include <algorithm>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

namespace
{
CallbackArray g_LightProbesChangedCallbacks;
} // namespace

LightProbes::LightProbes(int32_t probeCount) : m_ProbeCount(probeCount > 0 ? probeCount : 0), m_ProbeSets(kMemRenderer)
{
}

void LightProbes::BuildProbeSetIndexMap(dynamic_array<LightProbeSetIndexEntry>& map) const
{
    map.clear();
    for (const LightProbeSetEntry& entry : m_ProbeSets)
        map.push_back(LightProbeSetIndexEntry{entry.hash, entry.hash, entry.firstProbeIndex});
    std::sort(map.begin(), map.end(),
              [](const LightProbeSetIndexEntry& a, const LightProbeSetIndexEntry& b) { return a.key < b.key; });
}

bool LightProbes::SetRealtimeProbeOutput(const SphericalHarmonicsL2* probes, uint32_t count)
{
    const uint32_t elements = probes != nullptr ? count : 0;
    if (elements != uint32_t(m_ProbeCount))
        return false;
    // Frames in flight may still read the old coefficients.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // Only the pointer is kept, so the caller's array must outlive its use here. It is stored
    // before the callbacks run, so a listener that asks for the output gets the new array.
    m_RealtimeOutput = probes;
    g_LightProbesChangedCallbacks.Invoke();
    return true;
}

int32_t FindProbeSetFirstIndex(const dynamic_array<LightProbeSetIndexEntry>& map, const Hash128& hash)
{
    auto it = std::lower_bound(map.begin(), map.end(), hash,
                               [](const LightProbeSetIndexEntry& entry, const Hash128& key) { return entry.key < key; });
    return it != map.end() && it->key == hash ? it->firstProbeIndex : -1;
}

LightProbes* GetActiveLightProbes()
{
    return nullptr;
}

CallbackArray& GetLightProbesChangedCallbacks()
{
    return g_LightProbesChangedCallbacks;
}
