/*
 * Keeps the baked lightmap references, their index ranges per scene and the GI scene mapping, and
 * offers texture IDs and settings in a reference-counted block. Changes to the lightmap list end
 * in UpdateLightmapTextures, which resolves the references into that block. The setters call
 * MakeSharedDataUnique before they write, so whoever took the block through AcquireSharedData
 * keeps the values it had. Loading takes two steps: Transfer reads the fields and adapts older
 * data, then AwakeFromLoad resolves the textures.
 */
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include <type_traits>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Textures/GeneratedTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"

// Supplies the class name for stored references to LightProbes. C++ wants the specialization
// declared before the first use that would instantiate the trait, so it has to stay above the
// transfer code.
template <>
struct settings_transfer::ReferencedClassName<LightProbes>
{
    static constexpr const char* kName = "LightProbes";
};

namespace
{
// A probe-set hash as a stored array element.
struct LightmapStoredHash
{
    Hash128 value;
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        value.Transfer(transfer);
    }
};

// An unset reference, one that leads to no object and one to an object of another class all give
// the black texture, so each entry still gets an ID. The flag tells the caller about this
// fallback, which the ID alone does not show.
TextureID LightmapTextureOf(const PPtr<Texture2D>& reference, bool& resolved)
{
    const Texture2D* texture =
        reference.GetInstanceID() != 0 ? DynamicObjectCast<Texture2D>(PPtrToObject(reference.GetInstanceID())) : nullptr;
    resolved = texture != nullptr;
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}
} // namespace

template <>
struct SerializeTraits<LightmapData>
{
    // Three references of 12 bytes each.
    static constexpr size_t kMinStoredSize = 36;
    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    static void Transfer(LightmapData& data, TransferFunction& transfer)
    {
        settings_transfer::SetStoredVersion(transfer, 2);
        transfer.Transfer(data.m_Lightmap, "m_Lightmap");
        transfer.Transfer(data.m_DirLightmap, "m_DirLightmap");
        transfer.Transfer(data.m_ShadowMask, "m_ShadowMask");
        // The version is asked only of the checked reader; if constexpr keeps the other transfer
        // types from having to offer the question. In version 1 data the second texture goes by
        // another name and is read into the same member.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            if (transfer.IsVersionSmallerOrEqual(1))
                transfer.Transfer(data.m_DirLightmap, "m_IndirectLightmap");
        }
    }
};

template <>
struct SerializeTraits<EnlightenRendererInformation>
{
    static constexpr size_t kMinStoredSize = 48;
    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction>
    static void Transfer(EnlightenRendererInformation& data, TransferFunction& transfer)
    {
        // Memory holds a bare instance ID while the stored form is a reference, so the ID is
        // wrapped for the transfer and taken back afterwards; without the last step a read would
        // be lost.
        PPtr<Object> renderer = PPtr<Object>::FromInstanceID(data.renderer);
        transfer.Transfer(renderer, "renderer");
        data.renderer = renderer.GetInstanceID();
        transfer.Transfer(data.dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
        transfer.Transfer(data.systemId, "systemId");
        settings_transfer::TransferWrapped<settings_transfer::StoredHash128>(transfer, data.instanceHash,
                                                                              "instanceHash");
    }
};

template <>
struct SerializeTraits<EnlightenSystemInformation>
{
    // Five fields of 4 bytes and two hashes of 16: 20 + 32 = 52.
    static constexpr size_t kMinStoredSize = 52;
    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction>
    static void Transfer(EnlightenSystemInformation& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.rendererIndex, "rendererIndex");
        transfer.Transfer(data.rendererSize, "rendererSize");
        transfer.Transfer(data.atlasIndex, "atlasIndex");
        transfer.Transfer(data.atlasOffsetX, "atlasOffsetX");
        transfer.Transfer(data.atlasOffsetY, "atlasOffsetY");
        settings_transfer::TransferWrapped<settings_transfer::StoredHash128>(transfer, data.inputSystemHash,
                                                                              "inputSystemHash");
        settings_transfer::TransferWrapped<settings_transfer::StoredHash128>(transfer, data.radiositySystemHash,
                                                                              "radiositySystemHash");
    }
};

template <>
struct SerializeTraits<EnlightenSystemAtlasInformation>
{
    static constexpr size_t kMinStoredSize = 24;
    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction>
    static void Transfer(EnlightenSystemAtlasInformation& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.atlasSize, "atlasSize");
        settings_transfer::TransferWrapped<settings_transfer::StoredHash128>(transfer, data.atlasHash, "atlasHash");
        transfer.Transfer(data.firstSystemId, "firstSystemId");
    }
};

template <>
struct SerializeTraits<EnlightenTerrainChunksInformation>
{
    static constexpr size_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction>
    static void Transfer(EnlightenTerrainChunksInformation& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstSystemId, "firstSystemId");
        transfer.Transfer(data.numChunksInX, "numChunksInX");
        transfer.Transfer(data.numChunksInY, "numChunksInY");
    }
};

namespace
{
// The stored scene mapping (its lookup and scene ranges are not stored).
struct LightmapStoredSceneMapping
{
    // A reference, so reading fills the settings' own mapping and not a copy.
    EnlightenSceneMapping& mapping;
    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(mapping.m_Renderers, "m_Renderers");
        transfer.Transfer(mapping.m_Systems, "m_Systems");
        // The hashes travel through a temporary array of wrappers that carry the stored type name.
        // After a read they are copied back into an emptied list, so they replace the old hashes
        // instead of following them.
        dynamic_array<LightmapStoredHash> probeSets(kMemTempAlloc);
        probeSets.reserve(mapping.m_Probesets.size());
        for (const Hash128& hash : mapping.m_Probesets)
            probeSets.push_back(LightmapStoredHash{hash});
        transfer.Transfer(probeSets, "m_Probesets");
        if constexpr (TransferFunction::IsReading())
        {
            mapping.m_Probesets.clear();
            for (const LightmapStoredHash& hash : probeSets)
                mapping.m_Probesets.push_back(hash.value);
        }
        transfer.Transfer(mapping.m_SystemAtlases, "m_SystemAtlases");
        transfer.Transfer(mapping.m_TerrainChunks, "m_TerrainChunks");
    }
};

// The light probes reference, stored as "PPtr<LightProbes>" although this program has no such
// class.
template <class TransferFunction>
void TransferLightmapProbesReference(TransferFunction& transfer, int32_t& instanceID)
{
    settings_transfer::StoredReference<LightProbes> stored{instanceID};
    transfer.Transfer(stored, "m_LightProbes");
    instanceID = stored.instanceID;
}
} // namespace

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SharedData(NewSharedLightmapSettingsData(kMemDefault)), m_Lightmaps(kMemDynamicArray),
      m_LightmapSceneRanges(kMemGI)
{
}

LightmapSettings::~LightmapSettings()
{
    // Gives up this object's reference only; the block lives on while somebody who acquired it
    // still holds one.
    m_SharedData->Release();
}

void LightmapSettings::Reset()
{
    Super::Reset();
    m_UseShadowmask = true;
    MakeSharedDataUnique();
    m_SharedData->m_GISettings.Reset();
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateLightmapTextures();
}

// Copy on write: with a count of 1 nobody else sees the block and it can be changed in place. With
// a count of 2, the other holder keeps the old block and this object goes on with the copy. The
// copy is taken before Release, since afterwards the old block may be gone.
void LightmapSettings::MakeSharedDataUnique()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedLightmapSettingsData* copy = CopySharedLightmapSettingsData(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// Rebuilds the baked entries from scratch, one per lightmap set and in the same order, so a
// lightmap index is valid for both lists. It must run after each change to m_Lightmaps.
void LightmapSettings::UpdateLightmapTextures()
{
    MakeSharedDataUnique();
    SharedLightmapSettingsData& data = *m_SharedData;
    data.m_Baked.clear();
    data.m_Baked.reserve(m_Lightmaps.size());
    data.m_HasShadowMasks = false;
    for (const LightmapData& set : m_Lightmaps)
    {
        bool resolved = false;
        LightmapTextureEntry entry;
        entry.color = LightmapTextureOf(set.m_Lightmap, resolved);
        entry.direction = LightmapTextureOf(set.m_DirLightmap, resolved);
        entry.shadowMask = LightmapTextureOf(set.m_ShadowMask, resolved);
        // Each call overwrites the flag, so here it speaks of the shadow mask alone. One set with
        // a mask that resolves is enough to turn the block's flag on; a mask that fell back to
        // black does not count.
        data.m_HasShadowMasks |= resolved;
        data.m_Baked.push_back(entry);
    }
}

// A null array or a count of 0 leaves the list empty. The old list is cleared before the copy, so
// the entries must not point into this object's own list.
void LightmapSettings::SetRealtimeLightmaps(const LightmapTextureEntry* entries, size_t count)
{
    MakeSharedDataUnique();
    m_SharedData->m_Realtime.clear();
    if (count > 0 && entries != nullptr)
        m_SharedData->m_Realtime.assign(entries, entries + count);
}

// The caller owns the added reference and has to release it. While it is held the count is above
// 1, so the setters here write to a copy.
SharedLightmapSettingsData* LightmapSettings::AcquireSharedData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

// Replaces the sets but not the scene ranges; ResetSceneRanges can afterwards give the whole new
// list to one scene.
void LightmapSettings::SetLightmaps(const LightmapData* sets, size_t count)
{
    m_Lightmaps.clear();
    if (count > 0 && sets != nullptr)
        m_Lightmaps.assign(sets, sets + count);
    UpdateLightmapTextures();
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    MakeSharedDataUnique();
    // Folds other values as reading does: -1, 2 and 7 all become 1.
    m_SharedData->m_LightmapsMode = mode == 0 ? 0 : 1;
}

void LightmapSettings::SetGISettings(const GISettings& settings)
{
    MakeSharedDataUnique();
    m_SharedData->m_GISettings = settings;
}

bool LightmapSettings::CanAppendLightmaps(int32_t count) const
{
    // Added in 64 bits, so a count near the 32-bit maximum cannot wrap to a small sum. The
    // comparison is strict: with 65530 sets present, 3 more are accepted and 4 are refused.
    return count <= 0 || int64_t(count) + int64_t(m_Lightmaps.size()) < 0xFFFE;
}

bool LightmapSettings::AppendLightmaps(int32_t scene, const LightmapData* sets, int32_t count)
{
    // Nothing to add counts as success and records no range for the scene.
    if (count <= 0 || sets == nullptr)
        return true;
    if (!CanAppendLightmaps(count))
    {
        TEVRA_LOG_ERROR("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ", count,
                        kMaxLightmaps);
        return false;
    }
    const int32_t first = int32_t(m_Lightmaps.size());
    m_Lightmaps.insert(m_Lightmaps.end(), sets, sets + count);
    // The range starts at the old end of the list: with 3 sets present, adding 2 records first
    // index 3 and count 2. Ranges thus stay in index order, which RemoveSceneLightmaps relies on
    // when it shifts the later ones.
    m_LightmapSceneRanges.push_back(SceneRange{scene, first, count, 0, 0});
    UpdateLightmapTextures();
    return true;
}

// Cuts the sets of the first range recorded for the scene, closes the gap in the later ranges and
// answers how lightmap indices kept elsewhere have to change. An unknown scene changes nothing.
LightmapIndexRemap LightmapSettings::RemoveSceneLightmaps(int32_t scene)
{
    size_t k = 0;
    while (k < m_LightmapSceneRanges.size() && m_LightmapSceneRanges[k].scene != scene)
        ++k;
    if (k == m_LightmapSceneRanges.size())
        return LightmapIndexRemap::None();
    // A copy, because the entry itself is erased before the work is done.
    const SceneRange range = m_LightmapSceneRanges[k];
    const bool wasLast = k + 1 == m_LightmapSceneRanges.size();
    // A range that does not fit the sets (damaged data) cuts only what exists.
    const int64_t size = int64_t(m_Lightmaps.size());
    const int64_t first = std::clamp<int64_t>(range.firstIndex, 0, size);
    // Limited by what is left behind the clamped start: for 6 sets, a range from 4 with count 5
    // cuts only 2.
    const int64_t count = std::clamp<int64_t>(range.count, 0, size - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + first + count);
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + k);
    // After the erase, k names the range that followed the removed one. The shift uses the number
    // of sets really cut, not the recorded count.
    for (size_t i = k; i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].firstIndex -= int32_t(count);
    UpdateLightmapTextures();
    if (wasLast || count == 0)
        return LightmapIndexRemap::None();
    // With ranges 0-2, 3-4 and 5-8, removing the middle one gives {5, -2}: indices from 5 upwards
    // drop by 2. When the last range goes, no index behind it needs changing, hence the early
    // answer above.
    return LightmapIndexRemap{uint32_t(first + count), -int32_t(count)};
}

// Gives all systems, probe sets and lightmaps to one scene. With 4 systems and 6 probe sets the
// mapping's single range is {scene, 0, 4, 0, 6}; a mapping with neither gets no range.
void LightmapSettings::ResetSceneRanges(int32_t scene)
{
    EnlightenSceneMapping& mapping = m_EnlightenSceneMapping;
    mapping.m_SceneRanges.clear();
    if (!mapping.m_Systems.empty() || !mapping.m_Probesets.empty())
        mapping.m_SceneRanges.push_back(
            SceneRange{scene, 0, int32_t(mapping.m_Systems.size()), 0, int32_t(mapping.m_Probesets.size())});
    if (!m_Lightmaps.empty())
    {
        m_LightmapSceneRanges.clear();
        m_LightmapSceneRanges.push_back(SceneRange{scene, 0, int32_t(m_Lightmaps.size()), 0, 0});
    }
}

void LightmapSettings::AssignFrom(const LightmapSettings& other)
{
    // The assign calls below may not take their elements from the container they fill.
    if (&other == this)
        return;
    m_LightProbes = other.m_LightProbes;
    m_Lightmaps.assign(other.m_Lightmaps.begin(), other.m_Lightmaps.end());
    m_LightmapSceneRanges.assign(other.m_LightmapSceneRanges.begin(), other.m_LightmapSceneRanges.end());
    const EnlightenSceneMapping& from = other.m_EnlightenSceneMapping;
    EnlightenSceneMapping& to = m_EnlightenSceneMapping;
    to.m_Renderers.assign(from.m_Renderers.begin(), from.m_Renderers.end());
    to.m_Systems.assign(from.m_Systems.begin(), from.m_Systems.end());
    to.m_Probesets.assign(from.m_Probesets.begin(), from.m_Probesets.end());
    to.m_SceneRanges.assign(from.m_SceneRanges.begin(), from.m_SceneRanges.end());
    to.m_SystemAtlases.assign(from.m_SystemAtlases.begin(), from.m_SystemAtlases.end());
    to.m_TerrainChunks.assign(from.m_TerrainChunks.begin(), from.m_TerrainChunks.end());
    // Copied rather than rebuilt, which fits because the renderers it describes were copied
    // unchanged above.
    to.m_RendererIdMap.assign(from.m_RendererIdMap.begin(), from.m_RendererIdMap.end());
    // Baked texture IDs are resolved again from the copied references. Real-time entries have no
    // such references here, so they are copied as they are. By then this object has a block of its
    // own, so clearing its real-time list cannot empty the source's.
    UpdateLightmapTextures();
    const SharedLightmapSettingsData& source = other.GetSharedData();
    SetRealtimeLightmaps(source.m_Realtime.data(), source.m_Realtime.size());
}

void LightmapSettings::FinishTransfer()
{
    if (m_SharedData->m_ModeWord == 2)
    {
        m_SharedData->m_ModeWord = 1;
        m_SharedData->m_GISettings.m_EnableBakedLightmaps = true;
        m_SharedData->m_GISettings.m_EnableRealtimeLightmaps = false;
    }
}

// One body serves reading and writing, so the order of the calls and the Align steps between them
// is the stored layout; moving one changes how existing data is read.
template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    settings_transfer::SetStoredVersion(transfer, kStoredVersion);
    // The reads below store straight into the shared block, so other holders have to be split off
    // first.
    if constexpr (TransferFunction::IsReading())
        MakeSharedDataUnique();

    int16_t storedVersion = kStoredVersion;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The reader only answers "this version or older", so the first version that gets a yes is
        // the stored one: data of version 4 says no to 1, 2 and 3. If none does, the current
        // version stands.
        for (int16_t v = 1; v < kStoredVersion; ++v)
        {
            if (transfer.IsVersionSmallerOrEqual(v))
            {
                storedVersion = v;
                break;
            }
        }
    }

    LightmapStoredSceneMapping mapping{m_EnlightenSceneMapping};
    transfer.Transfer(mapping, "m_EnlightenSceneMapping");
    if constexpr (TransferFunction::IsReading())
    {
        // A mapping whose indices leave its arrays would have every later lookup, merge and cut
        // index out of range: it is dropped.
        core::string error;
        if (!m_EnlightenSceneMapping.Validate(&error))
        {
            TEVRA_LOG_ERROR("The lightmap settings' scene mapping is damaged (%s); it is ignored.", error.c_str());
            m_EnlightenSceneMapping.Clear();
        }
        // The map is not stored, so it is built after each read, and after a damaged mapping was
        // cleared, so that it matches what was kept.
        m_EnlightenSceneMapping.BuildRendererIdMap();
    }
    TransferLightmapProbesReference(transfer, m_LightProbes);
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Align();
    transfer.Transfer(m_SharedData->m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_SharedData->m_GISettings, "m_GISettings");
    transfer.Transfer(m_UseShadowmask, "m_UseShadowmask");

    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        int32_t& mode = m_SharedData->m_LightmapsMode;
        // Up to version 3 the mode becomes 1 whatever was read, even 0.
        if (storedVersion <= 3)
            mode = 1;
        if (storedVersion <= 1)
        {
            m_SharedData->m_ModeWord = 1;
            m_SharedData->m_GISettings.m_EnableBakedLightmaps = true;
            m_SharedData->m_GISettings.m_EnableRealtimeLightmaps = false;
        }
        if (storedVersion <= 8 && mode > 1)
            mode = 1;
        if (storedVersion <= 9)
        {
            // Up to version 9 an integer decides instead of the flag: 0 gives false, 1 or 2 gives
            // true. This runs after the flag's own transfer above, so it overrides that result.
            int32_t shadowMaskMode = 0;
            transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
            m_UseShadowmask = shadowMaskMode > 0;
        }
        // The same flag under a name that differs only in a capital M. Data up to version 9 passes
        // through both steps, in this order.
        if (storedVersion <= 10)
            transfer.Transfer(m_UseShadowmask, "m_UseShadowMask");
    }
    if constexpr (TransferFunction::IsReading())
    {
        // Anything but the two modes reads as directional.
        if (m_SharedData->m_LightmapsMode != 0)
            m_SharedData->m_LightmapsMode = 1;
    }
    FinishTransfer();
}

LightmapSettings* GetLightmapSettings()
{
    return DynamicObjectCast<LightmapSettings>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

IMPLEMENT_OBJECT_CLASS(LightmapSettings, 157, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
