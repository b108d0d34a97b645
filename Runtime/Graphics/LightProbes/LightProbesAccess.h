#pragma once
// What the real-time GI runtime and the proxy volumes need of the scene's light probes object:
// its probe count, the map from GI probe sets to their first probe, and the array of real-time
// probe coefficients the GI runtime fills. No light probes class is loaded from scenes in this
// build, so GetActiveLightProbes answers null; the operations serve any holder of probes.
//
//   LightProbes probes(12);
//   probes.SetRealtimeProbeOutput(coefficients, 12);   // raises the probes-changed callbacks
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/Hash128.h"

struct LightProbeSetEntry
{
    Hash128 hash;
    int32_t firstProbeIndex = 0;
};

// The key repeated ahead of its value, sorted by the hash's two words.
struct LightProbeSetIndexEntry
{
    Hash128 key;
    Hash128 hash;
    int32_t firstProbeIndex = 0;
};

class LightProbes
{
public:
    explicit LightProbes(int32_t probeCount);

    int32_t GetProbeCount() const { return m_ProbeCount; }
    dynamic_array<LightProbeSetEntry>& GetProbeSets() { return m_ProbeSets; }
    void BuildProbeSetIndexMap(dynamic_array<LightProbeSetIndexEntry>& map) const;
    // Ignored (false) unless the array holds one element per probe (null counts as none).
    bool SetRealtimeProbeOutput(const SphericalHarmonicsL2* probes, uint32_t count);
    const SphericalHarmonicsL2* GetRealtimeProbeOutput() const { return m_RealtimeOutput; }

private:
    int32_t m_ProbeCount;
    dynamic_array<LightProbeSetEntry> m_ProbeSets;
    const SphericalHarmonicsL2* m_RealtimeOutput = nullptr;
};

// -1 when the hash is not in the map.
int32_t FindProbeSetFirstIndex(const dynamic_array<LightProbeSetIndexEntry>& map, const Hash128& hash);

// Null: no light probes class is registered, so the lightmap settings never name one.
LightProbes* GetActiveLightProbes();

// Raised whenever probe data changed (the proxy volumes mark themselves dirty).
CallbackArray& GetLightProbesChangedCallbacks();
