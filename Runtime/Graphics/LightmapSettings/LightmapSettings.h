#pragma once
// A scene's baked lighting (manager slot 22 while its scene is the active one): the lightmap
// texture sets, the lightmaps mode, the GI switches, the shadow-mask switch, the light probes
// object and the real-time GI scene mapping. Rendering reads the reference-counted snapshot of
// the texture tables (AcquireSharedData); the settings copy it before every change while it is
// shared. Additively loaded scenes append their lightmaps here (LightmapSettingsManager) and
// remember which run of sets each contributed.
//
//   LightmapSettings* settings = GetLightmapSettings();     // null when no scene has any
//   SharedLightmapSettingsData* data = settings->AcquireSharedData();
//   ... draw with data ...
//   data->Release();
//
// Main thread only, but for the snapshot's holders.
#include <cstdint>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings/SharedLightmapSettingsData.h"
#include "Runtime/Math/Vector4.h"

class Texture2D;
class LightProbes;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;
};

class LightmapSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)

public:
    static constexpr int16_t kStoredVersion = 11;
    // Indices 0xFFFE and 0xFFFF are markers: at most 65533 sets fit.
    static constexpr int32_t kMaxLightmaps = 65533;

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Rebuilds the baked texture table: per set its three textures, the black texture for a
    // reference that does not resolve; the shadow-mask flag when any shadow mask resolves.
    void UpdateLightmapTextures();
    // Replaces the real-time texture table.
    void SetRealtimeLightmaps(const LightmapTextureEntry* entries, size_t count);
    // The snapshot with a reference for the caller, who releases it.
    SharedLightmapSettingsData* AcquireSharedData() const;
    const SharedLightmapSettingsData& GetSharedData() const { return *m_SharedData; }

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const LightmapData* sets, size_t count);
    int32_t GetLightmapsMode() const { return m_SharedData->m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode);
    const GISettings& GetGISettings() const { return m_SharedData->m_GISettings; }
    // Replaces the GI switches and scales (the snapshots handed out keep the old ones).
    void SetGISettings(const GISettings& settings);
    bool GetUseShadowmask() const { return m_UseShadowmask; }
    void SetUseShadowmask(bool use) { m_UseShadowmask = use; }
    int32_t GetLightProbesInstanceID() const { return m_LightProbes; }
    void SetLightProbesInstanceID(int32_t id) { m_LightProbes = id; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    const dynamic_array<SceneRange>& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }

    // Whether `count` more sets fit under kMaxLightmaps.
    bool CanAppendLightmaps(int32_t count) const;
    // Appends the scene's sets and remembers their run; refused (logged, nothing appended, false)
    // when they would pass the limit.
    bool AppendLightmaps(int32_t scene, const LightmapData* sets, int32_t count);
    // Cuts the scene's run of sets out; the shift the static indices of the scenes behind it
    // need (none when it was the last run or the scene had none).
    LightmapIndexRemap RemoveSceneLightmaps(int32_t scene);
    // Everything loaded so far belongs to the scene: one mapping range over all systems and
    // probe sets, one lightmap range over all sets (none without sets).
    void ResetSceneRanges(int32_t scene);
    // Takes the other's light probes, lightmaps, ranges, scene mapping and real-time table; keeps
    // its own lightmaps mode, GI switches and shadow-mask switch.
    void AssignFrom(const LightmapSettings& other);

private:
    void MakeSharedDataUnique();
    void FinishTransfer();

    SharedLightmapSettingsData* m_SharedData;
    int32_t m_LightProbes = 0;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<SceneRange> m_LightmapSceneRanges;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    bool m_UseShadowmask = true;
};

// The active scene's settings, or null.
LightmapSettings* GetLightmapSettings();
