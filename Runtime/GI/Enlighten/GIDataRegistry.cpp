/*
 * Takes ownership of GI records in two steps: staging appends them to a list per scene under the
 * lock, and committing moves them into maps that hold one record per hash. Beside each map runs a
 * sorted array of the same hashes, so a whole set can be compared with another by a single hash
 * before any entry is looked at. The two must change together, which is why the bulk removals go
 * through RemoveSystem and RemoveProbeSet. A record's data is released explicitly, when it is a
 * duplicate, when it is removed or when the registry goes.
 */
#include "Runtime/GI/Enlighten/GIDataRegistry.h"
#include "Runtime/Allocator/MemoryLabels.h"

GIDataRegistry::GIDataRegistry() : m_LoadedSystemHashes(kMemGI), m_LoadedProbeSetHashes(kMemGI)
{
}

GIDataRegistry::~GIDataRegistry()
{
    // A scene can be staged and never committed, so the staged lists are freed as well as the
    // loaded maps.
    Mutex::AutoLock lock(m_Mutex);
    for (auto& scene : m_StagedSystems)
        for (RadiosityData& record : scene.second)
            FreeRadiosityData(record);
    for (auto& scene : m_StagedProbeSets)
        for (ProbeSetData& record : scene.second)
            FreeProbeSetData(record);
    for (auto& entry : m_LoadedSystems)
        FreeRadiosityData(entry.second);
    for (auto& entry : m_LoadedProbeSets)
        FreeProbeSetData(entry.second);
}

void GIDataRegistry::StageSystem(int32_t scene, const RadiosityData& record)
{
    Mutex::AutoLock lock(m_Mutex);
    m_StagedSystems[scene].push_back(record);
}

void GIDataRegistry::StageProbeSet(int32_t scene, const ProbeSetData& record)
{
    Mutex::AutoLock lock(m_Mutex);
    m_StagedProbeSets[scene].push_back(record);
}

void GIDataRegistry::CommitScene(int32_t scene)
{
    Mutex::AutoLock lock(m_Mutex);
    auto systems = m_StagedSystems.find(scene);
    if (systems != m_StagedSystems.end())
    {
        for (RadiosityData& record : systems->second)
        {
            // emplace leaves an existing entry alone. If scenes 1 and 2 both staged hash H, the
            // first commit inserts and lists it, and the second frees its own copy while pointers
            // to the loaded record stay valid. Listing the hash only on insertion keeps the array
            // free of duplicates.
            if (m_LoadedSystems.emplace(record.hash, record).second)
                m_LoadedSystemHashes.push_back(record.hash);
            else
                FreeRadiosityData(record);
        }
        // Each record was taken over or freed above, so the list is dropped without freeing data
        // again. A second commit of the scene finds nothing.
        m_StagedSystems.erase(systems);
    }
    auto probeSets = m_StagedProbeSets.find(scene);
    if (probeSets != m_StagedProbeSets.end())
    {
        for (ProbeSetData& record : probeSets->second)
        {
            if (m_LoadedProbeSets.emplace(record.hash, record).second)
                m_LoadedProbeSetHashes.push_back(record.hash);
            else
                FreeProbeSetData(record);
        }
        m_StagedProbeSets.erase(probeSets);
    }
}

void GIDataRegistry::WaitForStaging()
{
    // The empty critical section is the whole wait. A loader that has not yet taken the lock is
    // not waited for.
    Mutex::AutoLock lock(m_Mutex);
}

size_t GIDataRegistry::GetStagedSystemCount(int32_t scene)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = m_StagedSystems.find(scene);
    return found != m_StagedSystems.end() ? found->second.size() : 0;
}

void GIDataRegistry::RemoveSystem(const Hash128& hash)
{
    auto found = m_LoadedSystems.find(hash);
    if (found != m_LoadedSystems.end())
    {
        // The data must be released before the erase, which destroys the record that points to it.
        FreeRadiosityData(found->second);
        m_LoadedSystems.erase(found);
    }
    // The hash is read again after the map entry is gone, so a caller must not pass a reference to
    // the map's own key.
    m_LoadedSystemHashes.erase_key(hash);
}

void GIDataRegistry::RemoveProbeSet(const Hash128& hash)
{
    auto found = m_LoadedProbeSets.find(hash);
    if (found != m_LoadedProbeSets.end())
    {
        FreeProbeSetData(found->second);
        m_LoadedProbeSets.erase(found);
    }
    m_LoadedProbeSetHashes.erase_key(hash);
}

int GIDataRegistry::RemoveSystemsNotIn(SortedHashArray<Hash128>& keep)
{
    if (m_LoadedSystemHashes.GetHash() == keep.GetHash())
        return 0;
    std::vector<Hash128> gone;
    // Loaded {A, B, C} against keep {B, D} collects A and C and returns 2; D is ignored. The
    // hashes are gathered first because RemoveSystem changes the array being walked here.
    SortedHashArrayDifference(m_LoadedSystemHashes, keep, [&](const Hash128& hash) { gone.push_back(hash); });
    for (const Hash128& hash : gone)
        RemoveSystem(hash);
    return int(gone.size());
}

int GIDataRegistry::RemoveProbeSetsNotIn(SortedHashArray<Hash128>& keep)
{
    if (m_LoadedProbeSetHashes.GetHash() == keep.GetHash())
        return 0;
    std::vector<Hash128> gone;
    SortedHashArrayDifference(m_LoadedProbeSetHashes, keep, [&](const Hash128& hash) { gone.push_back(hash); });
    for (const Hash128& hash : gone)
        RemoveProbeSet(hash);
    return int(gone.size());
}

void GIDataRegistry::RemoveUnusedSystems(const std::function<bool(const Hash128&)>& isHeld)
{
    // Erasing inside the loop would invalidate its iterator, and the copied hashes outlive the map
    // keys they came from.
    std::vector<Hash128> gone;
    for (const auto& entry : m_LoadedSystems)
        if (!isHeld(entry.first))
            gone.push_back(entry.first);
    for (const Hash128& hash : gone)
        RemoveSystem(hash);
}

void GIDataRegistry::RemoveUnusedProbeSets(const std::function<bool(const Hash128&)>& isHeld)
{
    std::vector<Hash128> gone;
    for (const auto& entry : m_LoadedProbeSets)
        if (!isHeld(entry.first))
            gone.push_back(entry.first);
    for (const Hash128& hash : gone)
        RemoveProbeSet(hash);
}

RadiosityData* GIDataRegistry::GetRadiosityData(const Hash128& hash)
{
    auto found = m_LoadedSystems.find(hash);
    // The pointer leads into a map node, so it survives the adding and removing of other hashes
    // and ends when this one is removed.
    return found != m_LoadedSystems.end() ? &found->second : nullptr;
}

ProbeSetData* GIDataRegistry::GetProbeSetData(const Hash128& hash)
{
    auto found = m_LoadedProbeSets.find(hash);
    return found != m_LoadedProbeSets.end() ? &found->second : nullptr;
}

const Enlighten::InputWorkspace* GIDataRegistry::GetInputWorkspace(const Hash128& hash)
{
    const RadiosityData* data = GetRadiosityData(hash);
    return data != nullptr ? data->inputWorkspace : nullptr;
}
