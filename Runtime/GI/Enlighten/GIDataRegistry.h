#pragma once
// The loaded GI data of the runtime: read per scene (on the loading thread) and staged under the
// scene's handle, then committed into maps keyed by hash, where data several scenes loaded
// collapses into one record. The mutex guards only the staging; everything else is used on the
// main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include "Runtime/GI/Enlighten/RadiosityData.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/SortedHashArray.h"

namespace Enlighten
{
struct InputWorkspace;
}

class GIDataRegistry
{
public:
    GIDataRegistry();
    ~GIDataRegistry();
    GIDataRegistry(const GIDataRegistry&) = delete;
    GIDataRegistry& operator=(const GIDataRegistry&) = delete;

    void StageSystem(int32_t scene, const RadiosityData& record);
    void StageProbeSet(int32_t scene, const ProbeSetData& record);
    // Moves the scene's staged records into the loaded maps; a hash already loaded keeps its
    // record and the staged copy is freed.
    void CommitScene(int32_t scene);
    // Takes and releases the staging lock: a loader staging now has finished afterwards.
    void WaitForStaging();

    void RemoveSystem(const Hash128& hash);
    void RemoveProbeSet(const Hash128& hash);
    // Removes every loaded entry whose hash the set lacks; the number removed.
    int RemoveSystemsNotIn(SortedHashArray<Hash128>& keep);
    int RemoveProbeSetsNotIn(SortedHashArray<Hash128>& keep);
    // Removes every loaded entry the kit no longer holds.
    void RemoveUnusedSystems(const std::function<bool(const Hash128&)>& isHeld);
    void RemoveUnusedProbeSets(const std::function<bool(const Hash128&)>& isHeld);

    RadiosityData* GetRadiosityData(const Hash128& hash);
    ProbeSetData* GetProbeSetData(const Hash128& hash);
    const Enlighten::InputWorkspace* GetInputWorkspace(const Hash128& hash);

    SortedHashArray<Hash128>& GetLoadedSystemHashes() { return m_LoadedSystemHashes; }
    SortedHashArray<Hash128>& GetLoadedProbeSetHashes() { return m_LoadedProbeSetHashes; }
    // Staged records of a scene not yet committed (for tests and teardown).
    size_t GetStagedSystemCount(int32_t scene);

private:
    Mutex m_Mutex;
    std::map<int32_t, std::vector<RadiosityData>> m_StagedSystems;
    std::map<int32_t, std::vector<ProbeSetData>> m_StagedProbeSets;
    SortedHashArray<Hash128> m_LoadedSystemHashes;
    std::map<Hash128, RadiosityData> m_LoadedSystems;
    SortedHashArray<Hash128> m_LoadedProbeSetHashes;
    std::map<Hash128, ProbeSetData> m_LoadedProbeSets;
};
