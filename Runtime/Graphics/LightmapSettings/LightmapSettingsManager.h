#pragma once
// Keeps the active scene's lightmap settings in step with the loaded scenes: an additively
// loaded scene's lightmaps and GI scene mapping are appended and its renderers' lightmap indices
// shifted onto them; an unloaded scene's part is cut out again and the indices behind it are
// shifted back. Also remembers each scene's own lightmap and render settings.
//
//   LightmapSettingsManager::Get().Register(scene, lightmapSettings, renderSettings);
//   IntegrateAdditiveSceneLightmaps(*GetLightmapSettings(), *loaded, scene, renderers, count);
//   RemoveUnloadedSceneLightmaps(*GetLightmapSettings(), scene, renderers, count);
//
// The manager hears the scene events of the global callbacks from start-up to shutdown: a loaded
// scene's settings are registered and folded into the active ones, an unloaded scene's are cut
// out again, and the real-time GI runtime follows the active scene mapping either way; a new
// active scene's settings take over the merged data; shutdown empties the maps.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include "Runtime/GI/EnlightenSceneMapping.h"

class AwakeFromLoadQueue;
class BaseRenderer;
class LightmapSettings;
class RenderSettings;
class TevraScene;

class LightmapSettingsManager
{
public:
    static LightmapSettingsManager& Get();

    // Stores each object that is given under the scene.
    void Register(int32_t scene, LightmapSettings* lightmapSettings, RenderSettings* renderSettings);
    void Unregister(int32_t scene);
    void Clear();
    LightmapSettings* FindLightmapSettings(int32_t scene) const;
    RenderSettings* FindRenderSettings(int32_t scene) const;

    // The scene-loaded handler: registers the scene's settings, resets the active settings'
    // ranges to the scene (modes that replace the loaded scenes) or appends the scene's
    // lightmaps and mapping to them (additive modes), then lets the GI runtime commit the scene.
    static void SceneLoaded(int32_t scene, AwakeFromLoadQueue& objects, int32_t loadMode);
    // The scene-unloaded handler: forgets the scene, cuts its part out of the active settings,
    // lets the GI runtime drop what the remaining mapping no longer lists and shifts the indices
    // of the renderers left behind.
    static void SceneUnloaded(int32_t scene);
    // The active-scene-changed handler: when both scenes have lightmap settings, the new one takes
    // the merged lightmaps, light probes and scene mapping of the previous one (keeping its own
    // lightmaps mode, GI switches and shadow-mask switch).
    static void ActiveSceneChanged(TevraScene* previous, TevraScene* next);
    // The argument-less handler (shutdown, before every object is destroyed): Clear.
    static void ClearAll();

private:
    std::unordered_map<int32_t, LightmapSettings*> m_LightmapSettings;
    std::unordered_map<int32_t, RenderSettings*> m_RenderSettings;
};

// Both halves of every renderer's index word: the static index by the first remap, the
// real-time index by the second; nothing happens when neither shifts.
void RemapLightmapIndices(BaseRenderer* const* renderers, size_t count, const LightmapIndexRemap& staticRemap,
                          const LightmapIndexRemap& realtimeRemap);

// Appends the loaded scene's settings to the active ones and moves its renderers' indices onto
// the appended sets. When the lightmaps would pass the limit nothing is appended and the scene's
// renderers are left unlightmapped (static index 0xFFFF), never pointing past the sets.
void IntegrateAdditiveSceneLightmaps(LightmapSettings& active, LightmapSettings& loaded, int32_t scene,
                                     BaseRenderer* const* renderers, size_t count);

// Cuts the unloaded scene's lightmaps and mapping part out of the active settings (the GI runtime
// syncs with what remains of the mapping) and shifts the indices of the given renderers (those of
// the scenes still loaded) behind the hole.
void RemoveUnloadedSceneLightmaps(LightmapSettings& active, int32_t scene, BaseRenderer* const* renderers,
                                  size_t count);

// The mode's name in messages: "Non-Directional" (0) or "Directional".
const char* GetLightmapsModeName(int32_t mode);
