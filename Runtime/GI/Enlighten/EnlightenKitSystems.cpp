// The runtime manager's kit systems and atlases: the kit's set of systems kept equal to the
// wanted set, each system's two outputs written by the kit into its block of a shared atlas
// texture, the atlas records with their counts, and the real-time lightmap table.
#include <algorithm>
#include <cstring>
#include "Platform/GIKit/PrecomputedData.h"
#include "Platform/GIKit/UpdateManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/TevraGPUTexture.h"
#include "Runtime/GI/Enlighten/TevraGPUTextureUpdater.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/GI/ProbeSetPositions.h"
#include "Runtime/Graphics/Format/TextureFormat.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Platform/GIKit/GeoRGBXTexture.h"

namespace
{
// Halves 0 and 1 go over in that order and KitSystemsHashOf reads them back as A and B. The maps
// keyed by kit GUID depend on the two conversions matching.
Geo::GeoGuid KitSystemsGuidOf(const Hash128& hash)
{
    return Geo::GeoGuid::Create(hash.hashData.u64[0], hash.hashData.u64[1]);
}

Hash128 KitSystemsHashOf(const Geo::GeoGuid& guid)
{
    return Hash128(guid.A, guid.B);
}

// Atlas records hold instance IDs, with 0 for no texture. Resolving the ID at each use means a
// texture that no longer exists comes back as null, and PrepareAtlasTexture then builds a new one.
Texture2D* KitSystemsTexture(int32_t instanceID)
{
    return instanceID != 0 ? DynamicObjectCast<Texture2D>(Object::IDToPointer(instanceID)) : nullptr;
}

// Asks the texture actually in slot 0. A null atlas or a missing texture counts as not RGB9E5, so
// the answer means something only after PrepareAtlasTexture has run for kind 0.
bool KitSystemsIrradianceIsRGB9E5(const EnlightenAtlasRecord* atlas)
{
    const Texture2D* texture = atlas != nullptr ? KitSystemsTexture(atlas->textures[0]) : nullptr;
    return texture != nullptr && texture->GetTextureFormat() == kTexFormatRGB9e5Float;
}

// Searches by the kit's GUID, not by the key that m_Systems uses. The result points into the
// mapping's own array and lasts only as long as that array is left alone.
const EnlightenSystemInformation* KitSystemsFindByInputHash(const EnlightenSceneMapping& mapping, const Hash128& guid)
{
    const int32_t index = mapping.FindSystemIndex(guid);
    return index >= 0 ? &mapping.m_Systems[size_t(index)] : nullptr;
}

const EnlightenSystemAtlasInformation* KitSystemsAtlasOf(const EnlightenSceneMapping& mapping,
                                                        const EnlightenSystemInformation& system)
{
    if (system.atlasIndex < 0 || size_t(system.atlasIndex) >= mapping.m_SystemAtlases.size())
        return nullptr;
    return &mapping.m_SystemAtlases[size_t(system.atlasIndex)];
}
} // namespace

EnlightenAtlasRecord* EnlightenRuntimeManager::FindAtlas(const Hash128& atlasHash)
{
    auto found = m_Atlases.find(atlasHash);
    return found != m_Atlases.end() ? found->second : nullptr;
}

AtlasedSystem* EnlightenRuntimeManager::FindKitSystem(const Hash128& kitGuid)
{
    auto found = m_KitSystems.find(kitGuid);
    return found != m_KitSystems.end() ? found->second : nullptr;
}

// The probe sets are placed by m_ProbeIndexMap, so that map has to describe the present layout of
// m_ProbeOutput before this is called.
void EnlightenRuntimeManager::SyncKitObjects(SortedHashArray<Hash128>& systems, SortedHashArray<Hash128>& probeSets,
                                             const EnlightenSceneMapping& mapping, bool removeData)
{
    SyncSystems(systems, mapping, removeData);
    SyncProbeSets(probeSets, m_ProbeIndexMap, removeData);
}

// Brings the kit's probe sets in line with the wanted ones by set difference: sets no longer
// wanted go first, then new ones are added at the places the index map gives them. With removeData
// the registry's copy of each removed set is dropped too.
void EnlightenRuntimeManager::SyncProbeSets(SortedHashArray<Hash128>& wanted,
                                            const dynamic_array<LightProbeSetIndexEntry>& indexMap, bool removeData)
{
    // m_ProbeSets pairs each key with a kit GUID, so the bare keys are copied out to get a hash
    // that can be compared with that of the wanted set.
    SortedHashArray<Hash128> held(kMemTempAlloc);
    for (const EnlightenSystemKey& entry : m_ProbeSets.sorted())
        held.push_back(entry.key);
    if (held.GetHash() == wanted.GetHash())
        return;
    Enlighten::MultithreadCpuUpdateManager* kit = GetOrCreateUpdateManager();
    if (kit == nullptr)
        return;
    // The differences are gathered before anything is erased, because the loops below change
    // m_ProbeSets, the very array being compared.
    dynamic_array<EnlightenSystemKey> removed(kMemTempAlloc);
    SortedHashArrayDifference(m_ProbeSets, wanted, [&](const EnlightenSystemKey& entry) { removed.push_back(entry); });
    dynamic_array<Hash128> added(kMemTempAlloc);
    SortedHashArrayDifference(wanted, held, [&](const Hash128& hash) { added.push_back(hash); });
    for (const EnlightenSystemKey& entry : removed)
    {
        kit->RemoveProbeSet(KitSystemsGuidOf(entry.kitGuid));
        m_KitProbeSets.erase(entry.kitGuid);
        m_KitGuidToKey.erase(entry.kitGuid);
        m_ProbeSets.erase_key(entry.key);
    }
    bool changed = !removed.empty();
    for (const Hash128& hash : added)
    {
        // A set without data is skipped and not recorded as held. The two hashes therefore still
        // differ at the next call, which tries it again.
        const ProbeSetData* data = m_Registry.GetProbeSetData(hash);
        if (data == nullptr || data->probeSetCore == nullptr)
        {
            TEVRA_LOG_ERROR("Error adding Enlighten probeset %s: Data not available.", Hash128ToString(hash).c_str());
            continue;
        }
        if (AddKitProbeSet(hash, *data, indexMap))
        {
            // This GUID comes from the core's header, while AddKitProbeSet files its entries under
            // the probe set's own GUID. Removal looks them up by the one stored here, so both have
            // to be equal.
            m_ProbeSets.push_back({hash, KitSystemsHashOf(data->probeSetCore->m_Header.m_Guid)});
            changed = true;
        }
    }
    if (changed)
        kit->EnqueueIntegerRequest(-1);
    if (removeData)
    {
        for (const EnlightenSystemKey& entry : removed)
        {
            // The registry's data goes only after the flush, since commands queued earlier may
            // still refer to it.
            kit->FlushCommands();
            m_Registry.RemoveProbeSet(entry.key);
        }
    }
}

// Allocates a kit probe set that writes straight into m_ProbeOutput, starting at the set's first
// index, and queues it. Returns false with nothing recorded if the set has no index, there is no
// kit, or a kit call fails.
bool EnlightenRuntimeManager::AddKitProbeSet(const Hash128& hash, const ProbeSetData& data,
                                             const dynamic_array<LightProbeSetIndexEntry>& indexMap)
{
    const int32_t first = FindProbeSetFirstIndex(indexMap, hash);
    Enlighten::MultithreadCpuUpdateManager* kit = GetOrCreateUpdateManager();
    if (first < 0 || kit == nullptr)
        return false;
    const core::string name = Hash128ToString(hash);
    const int32_t count = data.probeSetCore->m_Header.m_NumProbes;
    // The set's probes must lie inside the output: the kit writes them without further checks.
    Enlighten::ProbeSet* probeSet = nullptr;
    // The kit reads a position for every probe: a shorter position list gives it none.
    const float* positions = data.positions != nullptr && count > 0 && data.positions->positions.size() >= size_t(count)
                                 ? &data.positions->positions.data()->x
                                 : nullptr;
    // With first 20 and count 5 the output needs 25 entries; at 24 the set is refused and reported
    // below as an allocation failure. The sum is taken in 64 bits so that a large index cannot
    // wrap past the test.
    if (count >= 0 && int64_t(first) + count <= int64_t(m_ProbeOutput.size()))
        probeSet = kit->AllocateProbeSet(data.probeSetCore, positions, 9, m_ProbeOutput[size_t(first)].sh,
                                         size_t(count) * SphericalHarmonicsL2::kFloatCount);
    if (probeSet == nullptr)
    {
        TEVRA_LOG_ERROR("Error adding Enlighten probe set: Failed to allocate probe set %s.", name.c_str());
        return false;
    }
    if (!kit->EnqueueAddProbeSet(probeSet))
    {
        // A set the kit did not accept still belongs to this method. Once accepted it is the
        // kit's, and m_KitProbeSets merely keeps a pointer for reading its counter.
        delete probeSet;
        TEVRA_LOG_ERROR("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", name.c_str());
        return false;
    }
    kit->SetProbeSetEnvironment(probeSet->m_Guid, KitSystemsGuidOf(GetEnvironmentGuid()));
    const Hash128 kitGuid = KitSystemsHashOf(probeSet->m_Guid);
    // The last seen counter starts at 0, so ReadProbeOutputCounters reports a change as soon as
    // the kit's counter has another value.
    m_KitProbeSets[kitGuid] = {probeSet, 0};
    m_KitGuidToKey[kitGuid] = hash;
    return true;
}

// Rebuilds the index map and, where the layout may have changed, resizes and clears the buffer the
// kit's probe sets write into. It has to run before SyncProbeSets, which adds sets by that map and
// checks them against the buffer's size. Null probes give an empty map and an empty list.
void EnlightenRuntimeManager::PrepareProbeOutput(LightProbes* probes, dynamic_array<LightProbeSetIndexEntry>& indexMap)
{
    indexMap.clear();
    int32_t count = 0;
    SortedHashArray<Hash128> listed(kMemTempAlloc);
    if (probes != nullptr)
    {
        probes->BuildProbeSetIndexMap(indexMap);
        count = std::max(probes->GetProbeCount(), 0);
        for (const LightProbeSetEntry& entry : probes->GetProbeSets())
            listed.push_back(entry.hash);
    }
    dynamic_array<EnlightenSystemKey> removed(kMemTempAlloc);
    SortedHashArrayDifference(m_ProbeSets, listed, [&](const EnlightenSystemKey& entry) { removed.push_back(entry); });
    SortedHashArray<Hash128> held(kMemTempAlloc);
    for (const EnlightenSystemKey& entry : m_ProbeSets.sorted())
        held.push_back(entry.key);
    bool added = false;
    SortedHashArrayDifference(listed, held, [&](const Hash128&) { added = true; });
    bool resize = false;
    // One vanished set shifts the places of others. If A and B are held and A and C are listed,
    // losing B withdraws A as well; a later SyncProbeSets adds A and C again at their new indices,
    // with A's data still in the registry.
    if (!removed.empty())
    {
        // Kit probe sets write into the output: all of them go before it moves (data kept).
        SortedHashArray<Hash128> none(kMemTempAlloc);
        SyncProbeSets(none, indexMap, false);
        resize = true;
    }
    else if (added)
        resize = m_ProbeOutput.empty() || m_ProbeSets.empty();
    else
        resize = listed.empty();
    if (!resize)
        return;
    // Queued removals have to be carried out before the memory moves, or the kit could write
    // through an old pointer. The member is tested directly so that no manager is created just to
    // be flushed.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    // All entries are zeroed, not just those the resize adds, since an index may now belong to a
    // probe of another set.
    m_ProbeOutput.resize_initialized(size_t(count));
    if (!m_ProbeOutput.empty())
        memset(m_ProbeOutput.data(), 0, m_ProbeOutput.size() * sizeof(SphericalHarmonicsL2));
}

void EnlightenRuntimeManager::SyncSystems(SortedHashArray<Hash128>& wanted, const EnlightenSceneMapping& mapping,
                                          bool removeData)
{
    // Keys of the systems held, to compare with the wanted set.
    SortedHashArray<Hash128> held(kMemTempAlloc);
    for (const EnlightenSystemKey& entry : m_Systems.sorted())
        held.push_back(entry.key);
    // Equal sets end the call here, with no kit request and no data removed.
    if (held.GetHash() == wanted.GetHash())
        return;
    dynamic_array<EnlightenSystemKey> removed(kMemTempAlloc);
    SortedHashArrayDifference(m_Systems, wanted, [&](const EnlightenSystemKey& entry) { removed.push_back(entry); });
    dynamic_array<Hash128> added(kMemTempAlloc);
    SortedHashArrayDifference(wanted, held, [&](const Hash128& hash) { added.push_back(hash); });
    // Removal comes before addition because both work on maps keyed by kit GUID. If an old and a
    // new key shared a GUID, removing last would wipe out the entries just added.
    for (const EnlightenSystemKey& entry : removed)
        RemoveKitSystem(entry);
    for (const Hash128& hash : added)
        AddKitSystem(hash, mapping);
    Enlighten::MultithreadCpuUpdateManager* kit = GetOrCreateUpdateManager();
    if (kit == nullptr)
        return;
    kit->EnqueueIntegerRequest(-1);
    if (removeData)
    {
        for (const EnlightenSystemKey& entry : removed)
        {
            // The flush lets the kit finish with the system before the registry gives up the
            // radiosity data it was allocated from.
            kit->FlushCommands();
            m_Registry.RemoveSystem(entry.key);
        }
    }
}

// Withdraws one system from the kit and then from each table that names it. The tables are cleaned
// even without a kit, so no entry is left behind for a later lookup.
void EnlightenRuntimeManager::RemoveKitSystem(const EnlightenSystemKey& entry)
{
    Enlighten::MultithreadCpuUpdateManager* kit = GetOrCreateUpdateManager();
    AtlasedSystem* system = FindKitSystem(entry.kitGuid);
    if (kit != nullptr)
    {
        // The solution space is reached through the system object, so it has to be released before
        // RemoveSystem hands that object over for destruction.
        if (system != nullptr && system->GetSolutionSpace() != nullptr)
        {
            Enlighten::SystemSolutionSpace* space = system->GetSolutionSpace();
            kit->ReleaseSystemSolutionSpaces(&space, 1);
        }
        kit->RemoveSystem(KitSystemsGuidOf(entry.kitGuid));
    }
    m_KitSystems.erase(entry.kitGuid);
    m_KitGuidToKey.erase(entry.kitGuid);
    m_Systems.erase_key(entry.key);
    DropPendingSystem(entry.kitGuid);
    // The index moves on only when nothing was erased. An erase shifts the next element into place
    // i, so neighbouring duplicates are caught as well.
    for (size_t i = 0; i < m_AlbedoQueue.size();)
    {
        if (m_AlbedoQueue[i] == entry.kitGuid)
            m_AlbedoQueue.erase(m_AlbedoQueue.begin() + i);
        else
            ++i;
    }
}

// Creates the kit system, gives it its two atlas outputs and a solution space, and writes the
// manager's tables only at the very end. A failure on the way leaves no entry in m_Systems, so the
// next SyncSystems still finds the system missing and tries again.
bool EnlightenRuntimeManager::AddKitSystem(const Hash128& hash, const EnlightenSceneMapping& mapping)
{
    const core::string name = Hash128ToString(hash);
    RadiosityData* data = m_Registry.GetRadiosityData(hash);
    if (data == nullptr || data->systemCore == nullptr)
    {
        TEVRA_LOG_ERROR("Error adding Enlighten system data: %s. RadiosityData is missing.", name.c_str());
        return false;
    }
    Enlighten::MultithreadCpuUpdateManager* kit = GetOrCreateUpdateManager();
    if (kit == nullptr)
        return false;
    // The cast holds only if the kit creates its systems as AtlasedSystem objects; the atlas and
    // output calls below depend on that.
    AtlasedSystem* system =
        static_cast<AtlasedSystem*>(kit->AllocateSystem(data->inputWorkspace, data->visibilityData, data->systemCore, 1));
    if (system == nullptr)
    {
        TEVRA_LOG_ERROR("Error adding Enlighten system %s: Failed to allocate system.", name.c_str());
        return false;
    }
    const Hash128 kitGuid = KitSystemsHashOf(system->GetGuid());
    if (!kit->EnqueueAddSystem(system))
    {
        // The kit never took this object: it is ours to free. A system of the same GUID the kit
        // may already hold is someone else's and stays.
        delete static_cast<Enlighten::CpuSystem*>(system);
        TEVRA_LOG_ERROR("Error adding Enlighten system %s: Failed to add system to manager.", name.c_str());
        return false;
    }
    // From here on the kit owns the system: every failure withdraws it (its destructor gives the
    // atlas counts back and releases its outputs on the kit's worker).
    Enlighten::IGpuTexture* outputs[2] = {nullptr, nullptr};
    // A failed kind does not end the loop. Whatever the other kind produced still reaches
    // SetOutputs, and the system is withdrawn only after that.
    bool missing = false;
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        int32_t rowBytes = 0;
        // The updater gets a raw pointer into the texture's memory. The atlas count taken in this
        // call is what keeps ReleaseUnusedAtlases from destroying that texture while the system
        // exists.
        void* texels = PrepareAtlasTexture(kitGuid, *system, kind, mapping, rowBytes);
        if (texels == nullptr)
        {
            missing = true;
            continue;
        }
        // The texture the kit writes into decides the texel format, so the two never disagree.
        const int32_t format = kind == 0 && KitSystemsIrradianceIsRGB9E5(system->GetAtlas())
                                   ? Enlighten::kGpuTextureFormatRGB9E5
                                   : Enlighten::kGpuTextureFormatRGBA8;
        TevraGPUTextureUpdater* updater =
            TevraGPUTextureUpdater::Create(format, rowBytes, data->systemCore, texels, GetActiveColorSpace(), kind);
        outputs[kind] = CreateTevraGPUTexture(updater);
        if (outputs[kind] == nullptr)
            missing = true;
    }
    // The outputs belong to the system at once, so that its destructor settles the counts.
    system->SetOutputs(outputs[0], outputs[1]);
    if (missing)
    {
        TEVRA_LOG_ERROR("Error adding Enlighten system %s: Failed to get the system texture pointer.", name.c_str());
        kit->RemoveSystem(KitSystemsGuidOf(kitGuid));
        return false;
    }
    // The solution space's format follows the same test as output 0, so both sides agree on how
    // irradiance is encoded.
    Enlighten::SystemSolutionSpace* space = kit->AllocateSystemSolutionSpace(
        data->systemCore, outputs[0], outputs[1],
        KitSystemsIrradianceIsRGB9E5(system->GetAtlas()) ? Enlighten::kSolutionSpaceRGB9E5
                                                         : Enlighten::kSolutionSpaceRGBM);
    if (space == nullptr)
    {
        TEVRA_LOG_ERROR("Error adding Enlighten system %s: Failed to allocate system solution space.", name.c_str());
        kit->RemoveSystem(KitSystemsGuidOf(kitGuid));
        return false;
    }
    const Geo::GeoGuid guid = KitSystemsGuidOf(kitGuid);
    // The command carries the GUID rather than the system pointer. If the system has been removed
    // by the time the command runs, the lookup finds nothing and no freed object is touched.
    kit->EnqueueCommand([guid, space](Enlighten::MultithreadCpuUpdateManager& manager) {
        if (Enlighten::CpuSystem* found = manager.FindSystem(guid))
            found->SetSolutionSpace(space);
    });
    kit->SetSystemEnvironment(guid, KitSystemsGuidOf(GetEnvironmentGuid()));
    m_Systems.push_back({hash, kitGuid});
    m_KitSystems[kitGuid] = system;
    m_KitGuidToKey[kitGuid] = hash;
    // RemoveKitSystem takes this entry out again through DropPendingSystem, using the same GUID.
    m_PendingSystems.push_back(kitGuid);
    return true;
}

// Finds or creates the shared atlas of one system and returns the address of the first texel of
// its block, with rowBytes set to the stride of the whole atlas. Kind 0 is irradiance and kind 1
// directionality; kind 1 also fills the albedo atlas. On failure it returns null and leaves
// rowBytes untouched.
void* EnlightenRuntimeManager::PrepareAtlasTexture(const Hash128& kitGuid, AtlasedSystem& system, int32_t kind,
                                                   const EnlightenSceneMapping& mapping, int32_t& rowBytes)
{
    const EnlightenSystemInformation* record = KitSystemsFindByInputHash(mapping, kitGuid);
    const EnlightenSystemAtlasInformation* atlas = record != nullptr ? KitSystemsAtlasOf(mapping, *record) : nullptr;
    if (atlas == nullptr)
    {
        // The atlas link is cleared only while no count is held. If kind 0 already took one, the
        // system still needs the pointer to give it back.
        if (system.GetAtlasCount() == 0)
            system.SetAtlas(nullptr);
        return nullptr;
    }
    // A block of width 32 at offset 1000 in an atlas of 1024 would end at 1032 and is refused.
    const int32_t size = atlas->atlasSize;
    const int32_t width = system.GetCore()->m_Header.m_OutputWidth;
    const int32_t height = system.GetCore()->m_Header.m_OutputHeight;
    // The system's block must lie inside the atlas: the kit writes it without further checks.
    if (size <= 0 || record->atlasOffsetX < 0 || record->atlasOffsetY < 0 || width <= 0 || height <= 0 ||
        int64_t(record->atlasOffsetX) + width > size || int64_t(record->atlasOffsetY) + height > size)
    {
        if (system.GetAtlasCount() == 0)
            system.SetAtlas(nullptr);
        return nullptr;
    }
    // Systems with the same atlas hash share one record, and so the same textures.
    EnlightenAtlasRecord* atlasRecord = FindAtlas(atlas->atlasHash);
    if (atlasRecord == nullptr)
    {
        // A new record gets no increment here, unlike one that was found, so it has to start out
        // already counted for its first user.
        atlasRecord = TEVRA_NEW(EnlightenAtlasRecord, kMemGI)();
        m_Atlases[atlas->atlasHash] = atlasRecord;
    }
    else
        atlasRecord->userCount.fetch_add(1, std::memory_order_acq_rel);
    // From here the count is the system's: its destructor gives back every count it took.
    system.SetAtlas(atlasRecord);
    // This runs once per kind, so a system with both outputs holds two counts on the same record.
    system.AddAtlasCount();

    Texture2D* texture = KitSystemsTexture(atlasRecord->textures[kind]);
    if (texture == nullptr)
    {
        texture = BuildSystemTexture(size, size, kind == 0 ? kGISystemTextureIrradiance : kGISystemTextureDirectionality);
        atlasRecord->textures[kind] = texture != nullptr ? texture->GetInstanceID() : 0;
        // The dirty mark makes UploadOutputTextures send the new texture even if the kit has not
        // written to it yet.
        atlasRecord->dirty[kind].store(true);
        atlasRecord->ready[kind] = false;
    }
    if (texture == nullptr)
        return nullptr;
    // Albedo comes from stored data and not from a kit output, so it has no kind of its own.
    // Copying it along with kind 1 does the work once per system.
    if (kind == 1)
    {
        Texture2D* albedo = KitSystemsTexture(atlasRecord->textures[2]);
        if (albedo == nullptr)
            albedo = BuildSystemTexture(size, size, kGISystemTextureDirectionality);
        if (albedo == nullptr)
            return nullptr;
        atlasRecord->textures[2] = albedo->GetInstanceID();
        const RadiosityData* data = m_Registry.GetRadiosityData(record->radiositySystemHash);
        const Geo::GeoRGBXTexture* source = data != nullptr ? data->albedoTexture : nullptr;
        SharedTextureData* pixels = albedo->GetWritableTextureData();
        uint8_t* base = pixels != nullptr ? pixels->GetImageData(0, 0) : nullptr;
        if (base == nullptr)
            return nullptr;
        if (source != nullptr && source->GetTexels() != nullptr)
        {
            // The albedo block is clipped to the atlas like the outputs.
            const int32_t albedoRow = int32_t(GetRowBytesFromWidthAndFormat(size, albedo->GetTextureFormat()));
            // These sizes are the albedo's and hide the output's width and height. A source 32
            // wide at offset 1000 in an atlas of 1024 copies 24 texels per row, while the source
            // address still advances by its full 32.
            const int32_t width = std::min(source->GetWidth(), size - record->atlasOffsetX);
            const int32_t height = std::min(source->GetHeight(), size - record->atlasOffsetY);
            for (int32_t y = 0; y < height; ++y)
                memcpy(base + size_t(record->atlasOffsetY + y) * size_t(albedoRow) + size_t(record->atlasOffsetX) * 4,
                       source->GetTexels() + size_t(y) * size_t(source->GetWidth()) * 4, size_t(width) * 4);
        }
        // The atlas is marked even when the system has no albedo source; its block then keeps what
        // the texture already held.
        atlasRecord->dirty[2].store(true);
        atlasRecord->ready[2] = true;
    }
    SharedTextureData* pixels = texture->GetWritableTextureData();
    uint8_t* base = pixels != nullptr ? pixels->GetImageData(0, 0) : nullptr;
    if (base == nullptr)
        return nullptr;
    const TextureFormat format = texture->GetTextureFormat();
    rowBytes = int32_t(GetRowBytesFromWidthAndFormat(size, format));
    // For a 1024 atlas at 4 bytes per texel the stride is 4096, so a block at (64, 32) starts at
    // 32 * 4096 + 64 * 4 = 131328 bytes.
    return base + size_t(record->atlasOffsetY) * size_t(rowBytes) +
           size_t(record->atlasOffsetX) * GetBytesPerPixelForTextureFormat(format);
}

// Deletes the record itself, so the caller has to drop its own pointer; ReleaseUnusedAtlases
// erases the map entry straight afterwards. Null is accepted.
void EnlightenRuntimeManager::ReleaseAtlasRecord(EnlightenAtlasRecord* record)
{
    if (record == nullptr)
        return;
    if (record->userCount.load(std::memory_order_acquire) > 0)
        TEVRA_LOG_ERROR("Attempting to release atlas texture that is in use. Cannot release texture.");
    else
    {
        for (int32_t& id : record->textures)
        {
            if (Texture2D* texture = KitSystemsTexture(id))
                DestroySingleObject(texture);
            id = 0;
        }
    }
    TEVRA_DELETE(record, kMemGI);
}

bool EnlightenRuntimeManager::UploadOutputTextures()
{
    bool uploaded = false;
    for (auto& [hash, record] : m_Atlases)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            // The exchange reads and clears the mark in one step, and does so before the upload. A
            // mark set while the upload is running stays for the next call instead of being lost.
            if (!record->dirty[i].exchange(false))
                continue;
            if (Texture2D* texture = KitSystemsTexture(record->textures[i]))
            {
                texture->Apply(false, false);
                uploaded = true;
            }
        }
    }
    return uploaded;
}

// Tells whether any probe set's counter moved since the last call. If one goes from 0 to 3, this
// call returns true and the next returns false unless it moves again.
bool EnlightenRuntimeManager::ReadProbeOutputCounters()
{
    bool changed = false;
    for (auto& [guid, entry] : m_KitProbeSets)
    {
        const int32_t counter = entry.probeSet->m_UpdateCounter.load(std::memory_order_acquire);
        // The loop does not stop at the first change: each counter has to be stored, or the others
        // would be reported again next time.
        changed = changed || counter != entry.counter;
        entry.counter = counter;
    }
    return changed;
}

void EnlightenRuntimeManager::ReleaseUnusedAtlases()
{
    for (auto it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        // Counts come back when the kit destroys a system on its worker, so an atlas may outlive
        // RemoveKitSystem and go in a later call.
        if (it->second->userCount.load(std::memory_order_acquire) == 0)
        {
            ReleaseAtlasRecord(it->second);
            it = m_Atlases.erase(it);
        }
        else
            ++it;
    }
}

// Index 0 is irradiance, 1 directionality and 2 albedo. The key is the one m_Systems uses, which
// is first turned into the kit GUID; an unknown key, a system without atlas or a missing texture
// gives null.
Texture2D* EnlightenRuntimeManager::GetSystemOutputTexture(const Hash128& mappingKey, int32_t index)
{
    if (index < 0 || index > 2)
        return nullptr;
    const EnlightenSystemKey* entry = m_Systems.find(mappingKey);
    AtlasedSystem* system = entry != nullptr ? FindKitSystem(entry->kitGuid) : nullptr;
    EnlightenAtlasRecord* atlas = system != nullptr ? system->GetAtlas() : nullptr;
    return atlas != nullptr ? KitSystemsTexture(atlas->textures[index]) : nullptr;
}

// Builds one entry per atlas, in the mapping's order, so that a system's atlasIndex also finds its
// entry in the table.
void EnlightenRuntimeManager::UpdateRealtimeLightmapTable()
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<LightmapTextureEntry> table(kMemTempAlloc);
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        LightmapTextureEntry entry;
        // Black stands in for whatever is missing. An atlas without a usable system still gets its
        // entry, as skipping it would shift the indices of those after it.
        entry.color = entry.direction = entry.shadowMask = GetBlackTextureID();
        if (atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.m_Systems.size())
        {
            // One system is enough to find the textures, because they belong to the atlas record
            // that its systems share. If this system is not held, the entry stays black.
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(atlas.firstSystemId)];
            Texture2D* textures[3];
            for (int32_t i = 0; i < 3; ++i)
                textures[i] = GetSystemOutputTexture(system.radiositySystemHash, i);
            if (textures[0] == nullptr)
                TEVRA_LOG_WARNING("GI output for inputsystem: %s (%s) is missing.",
                                  Hash128ToString(system.inputSystemHash).c_str(),
                                  Hash128ToString(system.radiositySystemHash).c_str());
            if (textures[0] != nullptr)
                entry.color = textures[0]->GetTextureID();
            if (textures[1] != nullptr)
                entry.direction = textures[1]->GetTextureID();
            // The shadow mask slot carries the albedo atlas here.
            if (textures[2] != nullptr)
                entry.shadowMask = textures[2]->GetTextureID();
        }
        table.push_back(entry);
    }
    settings->SetRealtimeLightmaps(table.data(), table.size());
}
