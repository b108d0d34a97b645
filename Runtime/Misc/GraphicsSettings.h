#pragma once
// The project's graphics settings (manager slot 6), loaded from the global managers file: the
// shaders of the eight built-in rendering jobs, the shaders every build keeps and the shader
// variant collections warmed up before the first scene, the sprites' default material, the
// scriptable render pipeline asset, the sort mode and axis new cameras take over, three tiers of
// per-device settings, extra shader defines per shader compiler platform, and the light flags.
// The render loops, cameras and lights read these values; nothing here renders.
//
//   const GraphicsSettings& settings = GetGraphicsSettings();
//   const TierGraphicsSettings& tier = settings.GetTierSettings(GetGraphicsCaps().activeTier);
//   if (settings.GetBuiltinShaderSettings(BuiltinShaderType::DepthNormals).m_Mode != 0)
//       ...
#include <cstdint>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3.h"

class Material;
class ScriptBehaviour;
class Shader;
class ShaderVariantCollection;

// The built-in rendering jobs whose shader the settings name.
enum class BuiltinShaderType : int32_t
{
    Deferred = 0,
    DeferredReflections = 1,
    LegacyDeferred = 2,
    ScreenSpaceShadows = 3,
    DepthNormals = 4,
    MotionVectors = 5,
    LightHalo = 6,
    LensFlare = 7,
};

// One built-in job: its shader, and a mode (0 turns the job off for the users that test it).
struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The settings of one graphics tier.
struct TierGraphicsSettings
{
    int32_t renderingPath = 0;
    int32_t hdrMode = 0;
    // A percentage of the CPU the real-time GI may take.
    int32_t realtimeGICPUUsage = 0;
    bool useCascadedShadowMaps = false;
    bool prefer32BitShadowMaps = false;
    bool enableLPPV = false;
    bool useHDR = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Extra shader defines of one shader compiler platform, a set of 32 per tier.
struct PlatformShaderDefines
{
    int32_t shaderPlatform = 0;
    uint32_t defines_Tier1 = 0;
    uint32_t defines_Tier2 = 0;
    uint32_t defines_Tier3 = 0;

    static const char* GetTypeString() { return "PlatformShaderDefines"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class GraphicsSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)

    static constexpr int kBuiltinShaderTypeCount = 8;
    static constexpr int kTierCount = 3;
    typedef std::vector<PPtr<Shader>, stl_allocator<PPtr<Shader>, kMemRendererId>> ShaderList;
    typedef std::vector<PPtr<ShaderVariantCollection>, stl_allocator<PPtr<ShaderVariantCollection>, kMemRendererId>>
        VariantCollectionList;

    GraphicsSettings(MemLabelId label, ObjectCreationMode mode);
    ~GraphicsSettings() override;

    // After Reset: every built-in job's mode back to 1 (its shader kept), no preloaded
    // collections, the tiers zeroed, the sort mode 0 and axis (0, 0, 1), every flag cleared. The
    // always-included shaders, the sprite material, the pipeline and the define sets stay.
    void ResetFromContext() override;

    // Types 1 to 7 select their own entry; any other value selects Deferred.
    BuiltinShaderSettings& GetBuiltinShaderSettings(BuiltinShaderType type);
    const BuiltinShaderSettings& GetBuiltinShaderSettings(BuiltinShaderType type) const;

    ShaderList& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    VariantCollectionList& GetPreloadedShaders() { return m_PreloadedShaders; }
    PPtr<Material> GetSpritesDefaultMaterial() const { return m_SpritesDefaultMaterial; }
    void SetSpritesDefaultMaterial(PPtr<Material> material) { m_SpritesDefaultMaterial = material; }
    // The instance ID of the scriptable render pipeline asset; 0: the built-in render loops.
    int32_t GetCustomRenderPipeline() const { return m_CustomRenderPipeline.GetInstanceID(); }
    void SetCustomRenderPipeline(PPtr<ScriptBehaviour> pipeline) { m_CustomRenderPipeline = pipeline; }

    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }

    // The settings of a graphics tier index (0 to 2: the device's active tier); an index out of
    // range reads the nearest tier.
    const TierGraphicsSettings& GetTierSettings(int tier) const;
    void SetTierSettings(int tier, const TierGraphicsSettings& settings);

    dynamic_array<PlatformShaderDefines>& GetShaderDefinesPerShaderCompiler()
    {
        return m_ShaderDefinesPerShaderCompiler;
    }
    // The entry chosen for the running platform (platform -1, no defines, until one is chosen).
    const PlatformShaderDefines& GetCurrentPlatformShaderDefines() const { return m_CurrentPlatformShaderDefines; }
    // Copies the first entry for the graphics device's shader compiler platform; without a
    // device, or without an entry for its platform, the current defines stay as they are.
    void SelectCurrentPlatformShaderDefines();
    // The same for a shader compiler platform number.
    void SelectPlatformShaderDefines(int32_t shaderPlatform);

    bool GetLightsUseLinearIntensity() const { return m_LightsUseLinearIntensity; }
    bool GetLightsUseColorTemperature() const { return m_LightsUseColorTemperature; }
    // Each changes its flag only when the value differs, then has every light recompute its
    // colour with the current linear-intensity flag.
    void SetLightsUseLinearIntensity(bool enabled);
    void SetLightsUseColorTemperature(bool enabled);
    // Whether rectangle lights take part in real-time lighting; not stored, and nothing sets it.
    bool GetRealtimeAreaLightsAllowed() const { return m_RealtimeAreaLightsAllowed; }
    bool GetLogWhenShaderIsCompiled() const { return m_LogWhenShaderIsCompiled; }
    void SetLogWhenShaderIsCompiled(bool enabled) { m_LogWhenShaderIsCompiled = enabled; }

    // Warms up each preloaded collection that resolves, in list order, without forcing a
    // repeat; references that do not resolve (to a class this build does not load) are skipped.
    void WarmupPreloadedShaders();

private:
    BuiltinShaderSettings m_BuiltinShaderSettings[kBuiltinShaderTypeCount]; // by BuiltinShaderType
    ShaderList m_AlwaysIncludedShaders;
    VariantCollectionList m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PPtr<ScriptBehaviour> m_CustomRenderPipeline;
    TierGraphicsSettings m_TierSettings[kTierCount];
    dynamic_array<PlatformShaderDefines> m_ShaderDefinesPerShaderCompiler;
    PlatformShaderDefines m_CurrentPlatformShaderDefines{-1, 0, 0, 0};
    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis{0.0f, 0.0f, 1.0f};
    bool m_LightsUseLinearIntensity = false;
    bool m_LightsUseColorTemperature = false;
    bool m_RealtimeAreaLightsAllowed = false;
    bool m_LogWhenShaderIsCompiled = false;
};

// The graphics settings manager: GetGraphicsSettings only once the global managers are loaded,
// GetGraphicsSettingsPtr (null before) to ask whether it exists.
GraphicsSettings& GetGraphicsSettings();
GraphicsSettings* GetGraphicsSettingsPtr();

// The class initialisation and clean-up of the graphics settings carry the render manager's life
// (it lives with the cameras, a layer above): the cameras install the two steps before the
// engine starts. Null steps: nothing to do.
typedef void (*GraphicsSettingsClassStep)();
void SetGraphicsSettingsClassSteps(GraphicsSettingsClassStep initialize, GraphicsSettingsClassStep cleanup);

// The visit of every light, installed by the light class (lights live in a higher layer).
typedef void (*LightColorRefresher)(bool linearIntensity);
void SetLightColorRefresher(LightColorRefresher refresher);
// Has every light recompute its final colour with the linear-intensity flag.
void RefreshAllLightColors(bool linearIntensity);

// The graphics start-up's step for the settings, when the manager exists: registers (once, however
// often graphics start) the warm-up of the preloaded collections on the event raised just before
// the first scene loads, then selects the defines of the device's shader compiler platform.
void RegisterGraphicsSettingsStartup();
