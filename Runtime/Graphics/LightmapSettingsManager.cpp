/*
 * Merges an additively loaded scene's lightmaps and GI mapping into the active settings and cuts
 * them out on unload, next to a registry of settings objects by scene handle. Integration shifts
 * the new scene's renderers by the table sizes from before the append; removal gathers the shifts
 * caused by the cuts and applies them afterwards. The caller supplies the renderers in both cases:
 * the new scene's own for integration, those still loaded for removal.
 */
#include "Runtime/Graphics/LightmapSettingsManager.h"
#include "Runtime/Graphics/BaseRenderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"

LightmapSettingsManager& LightmapSettingsManager::Get()
{
    static LightmapSettingsManager s_Manager;
    return s_Manager;
}

// Null arguments are skipped, so the two objects of a scene may be registered in separate calls
// without one erasing the other.
void LightmapSettingsManager::Register(int32_t scene, LightmapSettings* lightmapSettings, RenderSettings* renderSettings)
{
    if (lightmapSettings != nullptr)
        m_LightmapSettings[scene] = lightmapSettings;
    if (renderSettings != nullptr)
        m_RenderSettings[scene] = renderSettings;
}

void LightmapSettingsManager::Unregister(int32_t scene)
{
    m_LightmapSettings.erase(scene);
    m_RenderSettings.erase(scene);
}

void LightmapSettingsManager::Clear()
{
    m_LightmapSettings.clear();
    m_RenderSettings.clear();
}

// Returns null for a scene that was not registered, without adding an entry for it.
LightmapSettings* LightmapSettingsManager::FindLightmapSettings(int32_t scene) const
{
    const auto it = m_LightmapSettings.find(scene);
    return it == m_LightmapSettings.end() ? nullptr : it->second;
}

RenderSettings* LightmapSettingsManager::FindRenderSettings(int32_t scene) const
{
    const auto it = m_RenderSettings.find(scene);
    return it == m_RenderSettings.end() ? nullptr : it->second;
}

void RemapLightmapIndices(BaseRenderer* const* renderers, size_t count, const LightmapIndexRemap& staticRemap,
                          const LightmapIndexRemap& realtimeRemap)
{
    // Leaves the renderers untouched when there is nothing to shift.
    if (staticRemap.IsNone() && realtimeRemap.IsNone())
        return;
    for (size_t i = 0; i < count; ++i)
    {
        BaseRenderer* renderer = renderers[i];
        if (renderer == nullptr)
            continue;
        renderer->SetLightmapIndex(staticRemap.Apply(renderer->GetLightmapIndex()));
        renderer->SetLightmapIndexDynamic(realtimeRemap.Apply(renderer->GetLightmapIndexDynamic()));
    }
}

const char* GetLightmapsModeName(int32_t mode)
{
    // Any mode but 0 reads as directional, so the result is never null.
    return mode == 0 ? "Non-Directional" : "Directional";
}

void IntegrateAdditiveSceneLightmaps(LightmapSettings& active, LightmapSettings& loaded, int32_t scene,
                                     BaseRenderer* const* renderers, size_t count)
{
    if (&active == &loaded)
        return;
    const EnlightenSceneMapping& loadedMapping = loaded.GetEnlightenSceneMapping();
    const bool hasData = !loaded.GetLightmaps().empty() || !loadedMapping.m_Systems.empty() ||
                         !loadedMapping.m_Probesets.empty();
    if (hasData)
    {
        if (loaded.GetLightmapsMode() != active.GetLightmapsMode())
            TEVRA_LOG_WARNING(
                "The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. "
                "Will use: %s.",
                GetLightmapsModeName(active.GetLightmapsMode()), GetLightmapsModeName(loaded.GetLightmapsMode()),
                GetLightmapsModeName(active.GetLightmapsMode()));
        // Taken before the append and the merge, since both grow these tables. With 4 active sets,
        // the scene's set 1 ends up at index 5.
        const uint32_t lightmapCount = uint32_t(active.GetLightmaps().size());
        const uint32_t atlasCount = uint32_t(active.GetEnlightenSceneMapping().m_SystemAtlases.size());
        const int32_t appended = int32_t(loaded.GetLightmaps().size());
        // The limit is checked before any index moves: a refused append must not leave the
        // scene's renderers pointing past the sets.
        if (active.CanAppendLightmaps(appended))
        {
            RemapLightmapIndices(renderers, count, LightmapIndexRemap{0, int32_t(lightmapCount)},
                                 LightmapIndexRemap{0, int32_t(atlasCount)});
            active.AppendLightmaps(scene, loaded.GetLightmaps().data(), appended);
        }
        else
        {
            active.AppendLightmaps(scene, loaded.GetLightmaps().data(), appended); // logs the refusal
            // Must come before the remap below, which passes the static index through unshifted
            // and moves only the real-time one.
            for (size_t i = 0; i < count; ++i)
                if (renderers[i] != nullptr)
                    renderers[i]->SetLightmapIndex(0xFFFF);
            RemapLightmapIndices(renderers, count, LightmapIndexRemap::None(),
                                 LightmapIndexRemap{0, int32_t(atlasCount)});
        }
        if (!loadedMapping.m_Systems.empty() || !loadedMapping.m_Probesets.empty())
            active.GetEnlightenSceneMapping().Merge(scene, loadedMapping);
    }
    // Done outside the data check, so a scene that brings nothing but light probes still replaces
    // the active ones.
    if (loaded.GetLightProbesInstanceID() != 0)
        active.SetLightProbesInstanceID(loaded.GetLightProbesInstanceID());
}

void RemoveUnloadedSceneLightmaps(LightmapSettings& active, int32_t scene, BaseRenderer* const* renderers,
                                  size_t count)
{
    LightmapSettingsManager::Get().Unregister(scene);
    EnlightenSceneMapping& mapping = active.GetEnlightenSceneMapping();
    LightmapIndexRemap realtime = LightmapIndexRemap::None();
    // A negative result means the scene has no range in the mapping; the real-time remap then
    // stays at none.
    const int range = mapping.FindSceneRange(scene);
    if (range >= 0)
        realtime = mapping.RemoveScene(range);
    // Cutting 2 sets in front of a run that starts at 6 moves that run to 4, and its renderers
    // follow in the single pass below.
    const LightmapIndexRemap staticRemap = active.RemoveSceneLightmaps(scene);
    RemapLightmapIndices(renderers, count, staticRemap, realtime);
}
