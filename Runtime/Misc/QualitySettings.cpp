/*
 * Keeps an ordered list of quality levels and a separate working copy, m_Current, which is what
 * readers see. Transfer fills the list and upgrades older stored forms, and AwakeFromLoad settles
 * the index, asking the installed query if there is one. Loading, SetQualityLevel and
 * SetQualityLevels all end in ApplySettings, which copies the chosen level into m_Current and
 * calls the registered callbacks. The query, the writer and the callback slots are shared
 * file-wide without a lock, and a query has to be installed before the load it should affect.
 */
#include "Runtime/Misc/QualitySettings.h"
#include <cstdint>
#include <type_traits>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"

namespace
{
// Versions given to the transfer. Changing a field's name or meaning needs a higher number here
// and a branch in Transfer that still reads the older data.
constexpr int16_t kQualitySettingsVersion = 5;
constexpr int16_t kQualitySettingVersion = 2;
// Meta flag of the stored cascade-split vector.
constexpr uint32_t kCascadeSplitMetaFlags = 0x200000;

StoredQualityLevelQuery g_StoredQualityLevelQuery = nullptr;
StoredQualityLevelWriter g_StoredQualityLevelWriter = nullptr;

// Names of the six levels of old stored data, as fields of the oldest form and as the names the
// levels of the newer form get.
constexpr const char* kOldLevelFields[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
// Entry i renames level i, so the order has to match kOldLevelFields and the rows of
// MakeDefaultLevels.
constexpr const char* kLevelNames[6] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
// Stored data of this version or older keeps the levels' old names and per-platform defaults.
constexpr int16_t kLastVersionWithPlatformDefaults = 4;
// ... or older holds the six levels as named fields.
constexpr int16_t kLastVersionWithNamedLevels = 3;
// ... or older had no shadow projection setting (its levels project close-fit).
constexpr int16_t kLastVersionWithoutShadowProjection = 2;

constexpr int kMaxQualityLevelAppliedCallbacks = 8;
QualityLevelAppliedCallback g_QualityLevelApplied[kMaxQualityLevelAppliedCallbacks] = {};

// Calls go in slot order, which can differ from the order of registration: with A and B in slots 0
// and 1, removing A and adding C puts C before B. Removal leaves gaps, so the loop skips nulls
// instead of stopping at one.
void NotifyQualityLevelApplied(const QualitySettings::QualitySetting& level)
{
    for (QualityLevelAppliedCallback callback : g_QualityLevelApplied)
        if (callback != nullptr)
            callback(level);
}

// Expects low <= high. With an empty list the upper bound would be -1 and index 0 would come back
// as -1, so the callers below make sure a level exists before they clamp an index.
int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

template <>
struct SerializeTraits<QualitySettings::QualitySetting>
{
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    static void Transfer(QualitySettings::QualitySetting& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// One body serves reading and writing, so the order of the calls is the stored order of the
// fields. Moving or adding a field changes the stored form for both.
template <class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    if constexpr (requires { transfer.SetVersion(kQualitySettingVersion); })
        transfer.SetVersion(kQualitySettingVersion);
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kCascadeSplitMetaFlags);
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Levels stored before the skinning setting was renamed keep it under its old name; a
        // missing field leaves the value untouched.
        int stored = INT32_MIN;
        // INT32_MIN marks "not found". A record that holds only blendWeights = 4 leaves the mark
        // in place here and the second read brings in 4; with neither field, skinWeights keeps its
        // value.
        transfer.Transfer(stored, "skinWeights");
        if (stored == INT32_MIN)
        {
            stored = skinWeights;
            transfer.Transfer(stored, "blendWeights");
        }
        skinWeights = stored;
    }
    else
        transfer.Transfer(skinWeights, "skinWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kMetaHideInEditor);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(streamingMipmapsActive, "streamingMipmapsActive");
    transfer.Transfer(streamingMipmapsAddAllCameras, "streamingMipmapsAddAllCameras");
    transfer.Align();
    transfer.Transfer(streamingMipmapsMemoryBudget, "streamingMipmapsMemoryBudget");
    transfer.Transfer(streamingMipmapsRenderersPerFrame, "streamingMipmapsRenderersPerFrame");
    transfer.Transfer(streamingMipmapsMaxLevelReduction, "streamingMipmapsMaxLevelReduction");
    transfer.Transfer(streamingMipmapsMaxFileIORequests, "streamingMipmapsMaxFileIORequests");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Transfer(asyncUploadPersistentBuffer, "asyncUploadPersistentBuffer");
    transfer.Align();
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();
    // Version 1 stored a bool in place of the count: true becomes 1, and false or a missing field
    // becomes 0. This overwrites the vSyncCount read above, so it has to stay after it.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    }
}

void QualitySettings::QualitySetting::CheckConsistency()
{
    pixelLightCount = pixelLightCount < 0 ? 0 : pixelLightCount;
    shadows = Clamp(shadows, 0, 2);
    shadowResolution = Clamp(shadowResolution, 0, 3);
    shadowProjection = Clamp(shadowProjection, 0, 1);
    // Only 1, 2 and 4 cascades come out: 0 becomes 1, 3 drops to 2 and 6 drops to 4.
    if (shadowCascades < 1)
        shadowCascades = 1;
    else if (shadowCascades == 3)
        shadowCascades = 2;
    else if (shadowCascades > 4)
        shadowCascades = 4;
    // Rounds down to an allowed sample count: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
    if (antiAliasing <= 1)
        antiAliasing = 0;
    else if (antiAliasing <= 3)
        antiAliasing = 2;
    else if (antiAliasing <= 7)
        antiAliasing = 4;
    else
        antiAliasing = 8;
    // The comparison is negated because comparing with NaN is false: NaN takes this branch and
    // becomes 0, while a plain "less than zero" test would let it through.
    if (!(shadowDistance >= 0.0f))
        shadowDistance = 0.0f;
    if (!(shadowNearPlaneOffset >= 0.0f))
        shadowNearPlaneOffset = 0.0f;
    // 1 and 2 stay as they are, 3 rounds up to 4, and 5 or more becomes 255, the value the "Ultra"
    // level uses.
    if (skinWeights < 1)
        skinWeights = 0;
    else if (skinWeights == 3 || skinWeights == 4)
        skinWeights = 4;
    else if (skinWeights >= 5)
        skinWeights = 255;
    textureQuality = Clamp(textureQuality, 0, 10);
    anisotropicTextures = Clamp(anisotropicTextures, 0, 2);
    vSyncCount = Clamp(vSyncCount, 0, 4);
    if (!(lodBias > 0.01f))
        lodBias = 0.01f;
    maximumLODLevel = Clamp(maximumLODLevel, 0, 7);
    streamingMipmapsRenderersPerFrame = streamingMipmapsRenderersPerFrame < 1 ? 1 : streamingMipmapsRenderersPerFrame;
    streamingMipmapsMaxLevelReduction = Clamp(streamingMipmapsMaxLevelReduction, 1, 7);
    streamingMipmapsMaxFileIORequests = streamingMipmapsMaxFileIORequests < 1 ? 1 : streamingMipmapsMaxFileIORequests;
}

// Builds a fresh list on every call. Row 3, "High", is also the fallback for an empty list, so
// inserting or moving rows changes that fallback and the pairing with old data in Transfer.
std::vector<QualitySettings::QualitySetting> QualitySettings::MakeDefaultLevels()
{
    static const struct
    {
        const char* name;
        int pixelLightCount, shadows, shadowResolution, shadowCascades;
        float shadowDistance;
        int shadowmaskMode, skinWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
        bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
        float lodBias;
        int particleRaycastBudget;
    } kLevels[] = {
        {"Very Low", 0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
        {"Low", 0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
        {"Medium", 1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64},
        {"High", 2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
        {"Very High", 3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
        {"Ultra", 4, 2, 2, 4, 150.0f, 1, 255, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
    };
    std::vector<QualitySetting> levels;
    for (const auto& row : kLevels)
    {
        // Fields without a column keep the initial values of QualitySetting in each level, for
        // example shadowProjection 1 and shadowNearPlaneOffset 3.
        QualitySetting level;
        level.name = row.name;
        level.pixelLightCount = row.pixelLightCount;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowCascades = row.shadowCascades;
        level.shadowDistance = row.shadowDistance;
        level.shadowmaskMode = row.shadowmaskMode;
        level.skinWeights = row.skinWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropicTextures;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSyncCount;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.realtimeReflectionProbes = row.realtimeReflectionProbes;
        level.billboardsFaceCameraPosition = row.billboardsFaceCameraPosition;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.particleRaycastBudget;
        levels.push_back(level);
    }
    return levels;
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

QualitySettings::~QualitySettings() = default;

// Older data passes through more of the upgrade steps: version 4 takes only the first block,
// version 3 takes both, and version 2 also gets its shadow projection set.
template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kQualitySettingsVersion); })
        transfer.SetVersion(kQualitySettingsVersion);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(kLastVersionWithPlatformDefaults))
        {
            int standaloneDefault = 3;
            int mobileDefault = 2;
            transfer.Transfer(standaloneDefault, "m_DefaultStandaloneQuality");
            transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
            transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
            m_CurrentQuality = mobileDefault;
            // Only a list of exactly six can be matched to the new names by position; a list of
            // another length keeps its stored names.
            if (m_QualitySettings.size() == 6)
                for (size_t i = 0; i < 6; ++i)
                    m_QualitySettings[i].name = kLevelNames[i];
        }
        if (transfer.IsVersionSmallerOrEqual(kLastVersionWithNamedLevels))
        {
            // Starting from the defaults gives a field missing in the old record the value of its
            // own level: the sixth level then keeps a shadowDistance of 150, not the 15 of a blank
            // record.
            std::vector<QualitySetting> levels = MakeDefaultLevels();
            for (size_t i = 0; i < 6; ++i)
            {
                transfer.Transfer(levels[i], kOldLevelFields[i]);
                // The defaults carry 1 here and data this old has no field to replace it, so 0 is
                // set by hand.
                if (transfer.IsVersionSmallerOrEqual(kLastVersionWithoutShadowProjection))
                    levels[i].shadowProjection = 0;
            }
            m_QualitySettings = levels;
        }
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}

// Sets the working copy directly, without ApplySettings, so no callback runs. Six levels give
// index 5.
void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = MakeDefaultLevels();
    m_CurrentQuality = static_cast<int>(m_QualitySettings.size()) - 1;
    m_Current = m_QualitySettings[static_cast<size_t>(m_CurrentQuality)];
}

// Writes the working copy and the list entry, so applying the same level again does not bring the
// old distance back. If the index has no level, just the working copy changes. No callback runs.
void QualitySettings::SetShadowDistance(float distance)
{
    const float stored = distance < 0.0f ? 0.0f : distance;
    m_Current.shadowDistance = stored;
    if (m_CurrentQuality >= 0 && static_cast<size_t>(m_CurrentQuality) < m_QualitySettings.size())
        m_QualitySettings[static_cast<size_t>(m_CurrentQuality)].shadowDistance = stored;
}

// A stripped level of 2 raises a chosen 0 to 2 during play, while a chosen 3 stays 3. Outside play
// the chosen level is returned as it is.
int QualitySettings::GetMaximumLODLevelInForce() const
{
    int level = m_Current.maximumLODLevel;
    if (m_StrippedMaximumLODLevel > level && IsWorldPlayingThisFrame())
        level = m_StrippedMaximumLODLevel;
    return level;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Has to come first, so that the added level goes through the loop too and the index gets an
    // upper bound of 0 instead of -1.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[3]);
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, static_cast<int>(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Stored data always holds a level, and the consistency check adds one to an empty list; an
    // object that skipped it gets the check's single "High" level here, never an index into
    // nothing.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[3]);
    int level = m_CurrentQuality;
    // The answer is clamped below, since a stored choice can lie outside the loaded list: 7 with
    // six levels gives 5.
    if (g_StoredQualityLevelQuery != nullptr)
        level = g_StoredQualityLevelQuery(level);
    m_CurrentQuality = Clamp(level, 0, static_cast<int>(m_QualitySettings.size()) - 1);
    // With -1 there is no earlier level whose anti-aliasing could be kept, so the level's own
    // value is taken although expensive changes are off. The writer is not called, so loading
    // leaves the stored choice alone.
    ApplySettings(-1, false);
}

void QualitySettings::SetQualityLevels(const std::vector<QualitySetting>& levels, int current)
{
    m_QualitySettings = levels;
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[3]);
    m_CurrentQuality = Clamp(current, 0, static_cast<int>(m_QualitySettings.size()) - 1);
    ApplySettings(-1, true);
}

// Applies the level even when the index stays the same, so a later call with applyExpensiveChanges
// set can bring in anti-aliasing that an earlier call held back.
void QualitySettings::SetQualityLevel(int index, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[3]);
    const int previous = m_CurrentQuality;
    const int clamped = Clamp(index, 0, static_cast<int>(m_QualitySettings.size()) - 1);
    if (clamped != m_CurrentQuality)
        m_CurrentQuality = clamped;
    // Gets the clamped index: asking for 9 with six levels stores 5. The callbacks run after this,
    // in ApplySettings.
    if (g_StoredQualityLevelWriter != nullptr)
        g_StoredQualityLevelWriter(m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int previousIndex, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeDefaultLevels()[3]);
    m_CurrentQuality = Clamp(m_CurrentQuality, 0, static_cast<int>(m_QualitySettings.size()) - 1);
    // A copy, so keeping the old anti-aliasing below changes just the working values. Going from 0
    // to the default "Ultra" without expensive changes leaves 0 in m_Current, while the list entry
    // still holds 2.
    QualitySetting level = m_QualitySettings[static_cast<size_t>(m_CurrentQuality)];
    // Anti-aliasing takes effect when the rendering surface is made again: without the expensive
    // change the surface (and what reads its sample count) keeps the value in force.
    if (!applyExpensiveChanges && previousIndex >= 0)
        level.antiAliasing = m_Current.antiAliasing;
    m_Current = level;
    NotifyQualityLevelApplied(m_Current);
}

void QualitySettingsClassCleanup() {}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(QualitySettings, kClassIDQualitySettings, kTypeNoFlags, nullptr, nullptr,
                                      &QualitySettingsClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings* GetQualitySettingsPtr()
{
    return DynamicObjectCast<QualitySettings>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

void AddQualityLevelAppliedCallback(QualityLevelAppliedCallback callback)
{
    // All slots are searched for a duplicate before a free one is taken, because a gap can come
    // before the slot that already holds the callback.
    for (QualityLevelAppliedCallback& slot : g_QualityLevelApplied)
        if (slot == callback)
            return;
    for (QualityLevelAppliedCallback& slot : g_QualityLevelApplied)
    {
        if (slot == nullptr)
        {
            slot = callback;
            return;
        }
    }
    // Reached when all eight slots are taken: the callback is not added, and the caller learns of
    // it only through the log.
    TEVRA_LOG_ERROR("Too many quality level callbacks (at most %d)", kMaxQualityLevelAppliedCallbacks);
}

// Does nothing for a callback that is not registered. A callback may remove itself while it runs,
// since the notify loop holds a copy of the pointer.
void RemoveQualityLevelAppliedCallback(QualityLevelAppliedCallback callback)
{
    for (QualityLevelAppliedCallback& slot : g_QualityLevelApplied)
        if (slot == callback)
            slot = nullptr;
}

// Affects later loads only; the level in force is not looked up again. Null takes the query out.
void SetStoredQualityLevelQuery(StoredQualityLevelQuery query)
{
    g_StoredQualityLevelQuery = query;
}

StoredQualityLevelQuery GetStoredQualityLevelQuery()
{
    return g_StoredQualityLevelQuery;
}

void SetStoredQualityLevelWriter(StoredQualityLevelWriter writer)
{
    g_StoredQualityLevelWriter = writer;
}

StoredQualityLevelWriter GetStoredQualityLevelWriter()
{
    return g_StoredQualityLevelWriter;
}
