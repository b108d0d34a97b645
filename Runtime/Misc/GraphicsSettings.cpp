/*
 * Stores the project's graphics settings, reads and writes them, and applies them at startup. One
 * Transfer template serves reading and writing alike, so the order of its calls is the stored
 * layout; light flags that are read go through their setters, which refresh the lights on a
 * change. RegisterGraphicsSettingsStartup queues the warm-up of preloaded shaders for before the
 * first scene and selects the shader defines of the current device's platform. Class steps and the
 * light refresher are function pointers installed from outside, and while they are null the
 * matching calls do nothing.
 */
#include "Runtime/Misc/GraphicsSettings.h"
#include <type_traits>
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Misc/PlayerSettingsTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/MathTransfer.h"
#include "Runtime/Shaders/ShaderCompilerPlatform.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace settings_transfer
{
// C++ requires an explicit specialisation to be declared before the first use that would
// instantiate the primary template, so these stand ahead of the Transfer code.
template <>
struct ReferencedClassName<Shader>
{
    static constexpr const char* kName = "Shader";
};
template <>
struct ReferencedClassName<ShaderVariantCollection>
{
    static constexpr const char* kName = "ShaderVariantCollection";
};
template <>
struct ReferencedClassName<Material>
{
    static constexpr const char* kName = "Material";
};
template <>
struct ReferencedClassName<ScriptBehaviour>
{
    static constexpr const char* kName = "ScriptBehaviour";
};
} // namespace settings_transfer

namespace
{
constexpr int16_t kGraphicsSettingsVersion = 12;
// Stored data of this version or older carries light flags that meant something else: both are
// cleared after reading.
constexpr int16_t kLastVersionWithOldLightFlags = 10;
// Meta flag of the stored sort axis.
constexpr uint32_t kSortAxisMetaFlags = 0x200000;

// The built-in jobs in stored order (depth-normals before motion vectors), with their names.
struct StoredBuiltinShader
{
    BuiltinShaderType type;
    const char* name;
};
// Transfer walks this table from top to bottom, so reordering it changes the stored layout. The
// settings entry is picked by `type`, not by position. The array size is fixed, so a missing row
// would still compile and leave a null name at the end.
constexpr StoredBuiltinShader kStoredBuiltinShaders[GraphicsSettings::kBuiltinShaderTypeCount] = {
    {BuiltinShaderType::Deferred, "m_Deferred"},
    {BuiltinShaderType::DeferredReflections, "m_DeferredReflections"},
    {BuiltinShaderType::ScreenSpaceShadows, "m_ScreenSpaceShadows"},
    {BuiltinShaderType::LegacyDeferred, "m_LegacyDeferred"},
    {BuiltinShaderType::DepthNormals, "m_DepthNormals"},
    {BuiltinShaderType::MotionVectors, "m_MotionVectors"},
    {BuiltinShaderType::LightHalo, "m_LightHalo"},
    {BuiltinShaderType::LensFlare, "m_LensFlare"},
};

constexpr const char* kTierNames[GraphicsSettings::kTierCount] = {"m_TierSettings_Tier1", "m_TierSettings_Tier2",
                                                                  "m_TierSettings_Tier3"};

// A 32-bit set of defines as it is stored: a "fixed_bitset" holding an array of 32-bit words, of
// which one is written.
struct StoredDefineWords : dynamic_array<uint32_t>
{
    StoredDefineWords() : dynamic_array<uint32_t>(kMemTempAlloc) {}
};

int TierIndex(int tier)
{
    // Clamps instead of rejecting: -1 gives the first tier and, with three tiers, 7 gives index 2.
    // Reads and writes of tier settings both rely on this to stay inside the array.
    return tier < 0 ? 0 : (tier >= GraphicsSettings::kTierCount ? GraphicsSettings::kTierCount - 1 : tier);
}

void WarmupPreloadedShadersBeforeFirstScene()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->WarmupPreloadedShaders();
}
} // namespace

namespace serialize_detail
{
template <>
struct IsArrayContainer<StoredDefineWords> : std::true_type
{
};
} // namespace serialize_detail

template <>
struct SerializeTraits<StoredDefineWords>
{
    static const char* GetTypeString() { return "fixed_bitset"; }

    template <class TransferFunction>
    static void Transfer(StoredDefineWords& data, TransferFunction& transfer)
    {
        transfer_detail::TransferArray(
            data, [&](size_t count) { data.resize_initialized(count, 0u, true); }, transfer);
    }
};

// A set without words still stores its count, so the smallest entry is 4 + 3 * 4 = 16 bytes; with
// one word in each set it is 4 + 3 * 8 = 28.
template <>
struct SerializeTraits<PlatformShaderDefines>
{
    // The platform, then three sets of at least their word count.
    static constexpr size_t kMinStoredSize = 4 + 3 * 4;

    template <class TransferFunction>
    static void Transfer(PlatformShaderDefines& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

namespace
{
// Stored data holding another word count than one: the set is the first word (none: no
// defines); further words are ignored, since the set holds 32 bits.
template <class TransferFunction>
void TransferDefineSet(TransferFunction& transfer, uint32_t& set, const char* name)
{
    // The list starts with the current set, so writing stores exactly one word and the assignment
    // at the end changes nothing. Reading replaces the list: stored words 0x5 and 0x1 give 0x5,
    // and an empty list gives 0.
    StoredDefineWords words;
    words.push_back(set);
    transfer.Transfer(words, name);
    transfer.Align();
    set = words.empty() ? 0u : words[0];
}
} // namespace

template <class TransferFunction>
void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    settings_transfer::TransferReference(transfer, m_Shader, "m_Shader");
}

template <class TransferFunction>
void TierGraphicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderingPath, "renderingPath");
    transfer.Transfer(hdrMode, "hdrMode");
    transfer.Transfer(realtimeGICPUUsage, "realtimeGICPUUsage");
    transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
    transfer.Transfer(prefer32BitShadowMaps, "prefer32BitShadowMaps");
    transfer.Transfer(enableLPPV, "enableLPPV");
    transfer.Transfer(useHDR, "useHDR");
    // One alignment closes the whole run of fields, not each field by itself; moving it or adding
    // another changes the stored layout of a tier.
    transfer.Align();
}

template <class TransferFunction>
void PlatformShaderDefines::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(shaderPlatform, "shaderPlatform");
    TransferDefineSet(transfer, defines_Tier1, "defines_Tier1");
    TransferDefineSet(transfer, defines_Tier2, "defines_Tier2");
    TransferDefineSet(transfer, defines_Tier3, "defines_Tier3");
}

GraphicsSettings::GraphicsSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_ShaderDefinesPerShaderCompiler(kMemDynamicArray)
{
}

GraphicsSettings::~GraphicsSettings() = default;

template <class TransferFunction>
void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version is set only on transfer types that have SetVersion; for the others the call is
    // dropped at compile time, so they need no empty stub.
    if constexpr (requires { transfer.SetVersion(kGraphicsSettingsVersion); })
        transfer.SetVersion(kGraphicsSettingsVersion);
    for (const StoredBuiltinShader& stored : kStoredBuiltinShaders)
        transfer.Transfer(m_BuiltinShaderSettings[static_cast<int>(stored.type)], stored.name);
    settings_transfer::TransferReferenceList(transfer, m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Align();
    settings_transfer::TransferReferenceList(transfer, m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Align();
    settings_transfer::TransferReference(transfer, m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    settings_transfer::TransferReference(transfer, m_CustomRenderPipeline, "m_CustomRenderPipeline");
    transfer.Transfer(m_TransparencySortMode, "m_TransparencySortMode");
    transfer.Transfer(m_TransparencySortAxis, "m_TransparencySortAxis", kSortAxisMetaFlags);
    for (int tier = 0; tier < kTierCount; ++tier)
        transfer.Transfer(m_TierSettings[tier], kTierNames[tier]);
    transfer.Transfer(m_ShaderDefinesPerShaderCompiler, "m_ShaderDefinesPerShaderCompiler");
    transfer.Align();

    // The light flags are applied through their setters, so that a change refreshes the lights;
    // a flag the stored data does not hold keeps its value.
    auto transferLightFlag = [&](bool& flag, void (GraphicsSettings::*set)(bool), const char* name)
    {
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Read into a local, not into `flag`. The setter compares the new value with the
            // member, so reading straight into the member would make the two equal and the setter
            // would return without refreshing the lights.
            bool stored = flag;
            if (transfer.TransferIfStored(stored, name, false))
                (this->*set)(stored);
        }
        else if constexpr (TransferFunction::IsReading())
        {
            bool stored = flag;
            transfer.Transfer(stored, name);
            (this->*set)(stored);
        }
        else
            transfer.Transfer(flag, name);
    };
    // Intensity goes before temperature because a refresh is passed the intensity flag: if the
    // temperature changes as well, its refresh already uses the newly read intensity.
    transferLightFlag(m_LightsUseLinearIntensity, &GraphicsSettings::SetLightsUseLinearIntensity,
                      "m_LightsUseLinearIntensity");
    transferLightFlag(m_LightsUseColorTemperature, &GraphicsSettings::SetLightsUseColorTemperature,
                      "m_LightsUseColorTemperature");
    transfer.Transfer(m_LogWhenShaderIsCompiled, "m_LogWhenShaderIsCompiled");

    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Has to follow the reads above, which would otherwise overwrite the cleared values. Data
        // of version 10 ends with both flags false, while version 11 keeps what was stored.
        if (transfer.IsVersionSmallerOrEqual(kLastVersionWithOldLightFlags))
        {
            m_LightsUseLinearIntensity = false;
            m_LightsUseColorTemperature = false;
        }
    }
}

void GraphicsSettings::ResetFromContext()
{
    Super::ResetFromContext();
    for (BuiltinShaderSettings& settings : m_BuiltinShaderSettings)
        settings.m_Mode = 1;
    m_PreloadedShaders.clear();
    for (TierGraphicsSettings& tier : m_TierSettings)
        tier = TierGraphicsSettings();
    m_TransparencySortMode = 0;
    m_TransparencySortAxis = Vector3f(0.0f, 0.0f, 1.0f);
    // Assigned directly instead of through the setters, so a reset does not trigger a light
    // refresh by itself.
    m_LightsUseLinearIntensity = false;
    m_LightsUseColorTemperature = false;
    m_RealtimeAreaLightsAllowed = false;
    m_LogWhenShaderIsCompiled = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(BuiltinShaderType type)
{
    const int index = static_cast<int>(type);
    // An index outside the array falls back to entry 0, so the caller gets a valid reference for
    // any enum value; -1 and kBuiltinShaderTypeCount both end there.
    return m_BuiltinShaderSettings[index >= 1 && index < kBuiltinShaderTypeCount ? index : 0];
}

const BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(BuiltinShaderType type) const
{
    // Casting const away modifies nothing, as the other overload only picks an entry and the
    // result leaves here as a const reference.
    return const_cast<GraphicsSettings*>(this)->GetBuiltinShaderSettings(type);
}

const TierGraphicsSettings& GraphicsSettings::GetTierSettings(int tier) const
{
    return m_TierSettings[TierIndex(tier)];
}

void GraphicsSettings::SetTierSettings(int tier, const TierGraphicsSettings& settings)
{
    m_TierSettings[TierIndex(tier)] = settings;
}

void GraphicsSettings::SelectCurrentPlatformShaderDefines()
{
    // Without a graphics device there is no renderer to derive a platform from, so the current
    // defines stay as they are.
    if (!IsGfxDevice())
        return;
    SelectPlatformShaderDefines(GetShaderCompilerPlatform(GetGfxDevice().GetRenderer()));
}

// The first entry for the platform wins and later duplicates are ignored. With no match the
// previous selection stays in place. The entry is copied, so later changes to the list take effect
// only after another selection.
void GraphicsSettings::SelectPlatformShaderDefines(int32_t shaderPlatform)
{
    for (const PlatformShaderDefines& defines : m_ShaderDefinesPerShaderCompiler)
    {
        if (defines.shaderPlatform == shaderPlatform)
        {
            m_CurrentPlatformShaderDefines = defines;
            return;
        }
    }
}

void GraphicsSettings::SetLightsUseLinearIntensity(bool enabled)
{
    if (m_LightsUseLinearIntensity == enabled)
        return;
    // Stored before the refresh, which is passed the member and so must see the new value.
    m_LightsUseLinearIntensity = enabled;
    RefreshAllLightColors(m_LightsUseLinearIntensity);
}

void GraphicsSettings::SetLightsUseColorTemperature(bool enabled)
{
    if (m_LightsUseColorTemperature == enabled)
        return;
    m_LightsUseColorTemperature = enabled;
    // Passes the intensity flag although the temperature flag changed, because the refresher takes
    // only that one; a refresher that needs the temperature has to read it from the settings.
    RefreshAllLightColors(m_LightsUseLinearIntensity);
}

void GraphicsSettings::WarmupPreloadedShaders()
{
    for (size_t i = 0; i < m_PreloadedShaders.size(); ++i)
    {
        const int32_t instanceID = m_PreloadedShaders[i].GetInstanceID();
        Object* object = instanceID != 0 ? PPtrToObject(instanceID) : nullptr;
        // The list is resolved by instance ID, and only objects that cast to
        // ShaderVariantCollection are warmed up; other results are passed over and the loop goes
        // on.
        if (ShaderVariantCollection* collection = DynamicObjectCast<ShaderVariantCollection>(object))
            collection->WarmUp(false);
    }
}

namespace
{
// The class registration below needs fixed functions, so it gets the two wrappers, which look up
// these pointers when they are called. A step installed after its wrapper has run misses that
// call.
GraphicsSettingsClassStep s_ClassInitializeStep = nullptr;
GraphicsSettingsClassStep s_ClassCleanupStep = nullptr;

void GraphicsSettingsClassInitialize()
{
    if (s_ClassInitializeStep != nullptr)
        s_ClassInitializeStep();
}

void GraphicsSettingsClassCleanup()
{
    if (s_ClassCleanupStep != nullptr)
        s_ClassCleanupStep();
}
} // namespace

void SetGraphicsSettingsClassSteps(GraphicsSettingsClassStep initialize, GraphicsSettingsClassStep cleanup)
{
    s_ClassInitializeStep = initialize;
    s_ClassCleanupStep = cleanup;
}

IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GraphicsSettings, kClassIDGraphicsSettings, kTypeNoFlags,
                                      &GraphicsSettingsClassInitialize, nullptr, &GraphicsSettingsClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(GraphicsSettings)

GraphicsSettings* GetGraphicsSettingsPtr()
{
    // A checked cast with a pointer result, for callers that may run while the manager does not
    // exist; they have to test for null.
    return DynamicObjectCast<GraphicsSettings>(GetManagerFromContextAlt(ManagerContext::kGraphicsSettings));
}

GraphicsSettings& GetGraphicsSettings()
{
    // Neither the slot nor the type is checked before the dereference, so this is only for code
    // that runs while the settings manager is known to exist.
    return *static_cast<GraphicsSettings*>(GetManagerFromContext(ManagerContext::kGraphicsSettings));
}

namespace
{
LightColorRefresher s_LightColorRefresher = nullptr;
} // namespace

void SetLightColorRefresher(LightColorRefresher refresher)
{
    s_LightColorRefresher = refresher;
}

void RefreshAllLightColors(bool linearIntensity)
{
    // The light class installs the visit of every light when it registers.
    if (s_LightColorRefresher != nullptr)
        s_LightColorRefresher(linearIntensity);
}

void RegisterGraphicsSettingsStartup()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return;
    CallbackArray& beforeFirstScene = GlobalCallbacks::Get().beforeFirstSceneLoad;
    // The Contains test lets this function run more than once without queuing the warm-up twice.
    if (!beforeFirstScene.Contains(&WarmupPreloadedShadersBeforeFirstScene))
        beforeFirstScene.Register(&WarmupPreloadedShadersBeforeFirstScene);
    // Runs on each call, even if the callback was already registered, so calling again after the
    // device has changed selects the defines anew.
    settings->SelectCurrentPlatformShaderDefines();
}
