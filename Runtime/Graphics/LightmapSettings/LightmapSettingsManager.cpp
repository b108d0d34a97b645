/*
 * Keeps the active scene's lightmap tables and the renderers' indices into them in step as scenes
 * load, unload and become active, driven by four global callbacks. On load, the scene's settings
 * objects are found among the loaded objects and filed by scene handle; then the active settings
 * either restart their ranges or take in the new data. On unload, the scene's runs are cut out and
 * the non-persistent renderers are remapped. Offsets have to be read before the tables grow, since
 * they are the old table sizes. The registry maps own nothing they point to.
 */
#include "Runtime/Graphics/LightmapSettings/LightmapSettingsManager.h"
#include "Runtime/BaseClasses/IEnlighten.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Each handler is added only when the list does not hold it yet, so a repeated start-up does not
// make one event run the same handler twice.
void LightmapSettingsManagerStartup(void*)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    if (!callbacks.sceneLoaded.Contains(&LightmapSettingsManager::SceneLoaded))
        callbacks.sceneLoaded.Register(&LightmapSettingsManager::SceneLoaded);
    if (!callbacks.sceneUnloaded.Contains(&LightmapSettingsManager::SceneUnloaded))
        callbacks.sceneUnloaded.Register(&LightmapSettingsManager::SceneUnloaded);
    if (!callbacks.activeSceneChanged.Contains(&LightmapSettingsManager::ActiveSceneChanged))
        callbacks.activeSceneChanged.Register(&LightmapSettingsManager::ActiveSceneChanged);
    // The maps hold plain pointers: they are emptied before shutdown destroys the objects.
    if (!callbacks.beforeDestroyAllObjects.Contains(&LightmapSettingsManager::ClearAll))
        callbacks.beforeDestroyAllObjects.Register(&LightmapSettingsManager::ClearAll);
}

// Takes out the same four handlers, then empties the maps, because the manager is a function-local
// static that outlives this call and would otherwise carry old pointers along.
void LightmapSettingsManagerCleanup(void*)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneLoaded.Unregister(&LightmapSettingsManager::SceneLoaded);
    callbacks.sceneUnloaded.Unregister(&LightmapSettingsManager::SceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&LightmapSettingsManager::ActiveSceneChanged);
    callbacks.beforeDestroyAllObjects.Unregister(&LightmapSettingsManager::ClearAll);
    LightmapSettingsManager::Get().Clear();
}

StaticCallbackNode s_LightmapSettingsManagerNode(&LightmapSettingsManagerStartup, &LightmapSettingsManagerCleanup,
                                                 kStaticCallbackOrderDefault);

// The scene's renderers among the loaded objects (live ones only).
void LightmapSettingsManagerCollectRenderers(const AwakeFromLoadQueue& objects, dynamic_array<BaseRenderer*>& out)
{
    // A renderer is recognised by its type and not by its bucket, so every bucket is walked. Items
    // carry instance IDs; one that no longer resolves gives null and is skipped.
    for (int bucket = 0; bucket < AwakeFromLoadQueue::kBucketCount; ++bucket)
    {
        for (size_t i = 0; i < objects.GetBucketSize(bucket); ++i)
        {
            const AwakeFromLoadQueue::Item& item = objects.GetItem(bucket, i);
            Object* object = Object::IDToPointer(item.instanceID);
            if (Renderer* renderer = object != nullptr ? DynamicObjectCast<Renderer>(object) : nullptr)
                out.push_back(renderer);
        }
    }
}
} // namespace

LightmapSettingsManager& LightmapSettingsManager::Get()
{
    static LightmapSettingsManager s_Manager;
    return s_Manager;
}

// A null argument leaves an earlier entry alone: Register(3, A, null) followed by Register(3,
// null, R) keeps both A and R under scene 3. A second non-null object replaces the first.
void LightmapSettingsManager::Register(int32_t scene, LightmapSettings* lightmapSettings, RenderSettings* renderSettings)
{
    if (lightmapSettings != nullptr)
        m_LightmapSettings[scene] = lightmapSettings;
    if (renderSettings != nullptr)
        m_RenderSettings[scene] = renderSettings;
}

// Erasing a missing key does nothing, so a scene that had neither kind of settings can be passed
// too.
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

void LightmapSettingsManager::ClearAll()
{
    Get().Clear();
}

// Without a scene on both sides there is nothing to hand over, and the next scene's settings stay
// as they are. The previous settings are only read, through a const reference.
void LightmapSettingsManager::ActiveSceneChanged(TevraScene* previous, TevraScene* next)
{
    if (previous == nullptr || next == nullptr)
        return;
    LightmapSettings* from =
        DynamicObjectCast<LightmapSettings>(previous->GetLevelManager(ManagerContext::kLightmapSettings));
    LightmapSettings* to = DynamicObjectCast<LightmapSettings>(next->GetLevelManager(ManagerContext::kLightmapSettings));
    // The merged data of the loaded scenes moves along; the new scene keeps its own switches.
    if (from != nullptr && to != nullptr)
        to->AssignFrom(*from);
}

// Uses find because operator[] would insert a null entry for an unknown scene.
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

void LightmapSettingsManager::SceneLoaded(int32_t scene, AwakeFromLoadQueue& objects, int32_t loadMode)
{
    LightmapSettings* loaded = nullptr;
    RenderSettings* renderSettings = nullptr;
    // The first object of each type wins; once a slot is filled its cast is no longer tried.
    for (size_t i = 0; i < objects.GetBucketSize(AwakeFromLoadQueue::kManagerBucket); ++i)
    {
        Object* object = Object::IDToPointer(objects.GetItem(AwakeFromLoadQueue::kManagerBucket, i).instanceID);
        if (object == nullptr)
            continue;
        if (loaded == nullptr)
            loaded = DynamicObjectCast<LightmapSettings>(object);
        if (renderSettings == nullptr)
            renderSettings = DynamicObjectCast<RenderSettings>(object);
    }
    Get().Register(scene, loaded, renderSettings);

    LightmapSettings* active = GetLightmapSettings();
    if (active != nullptr)
    {
        // Modes other than 0, 2, 1 and 5 leave the active tables alone. In the appending modes the
        // settings must not be the active ones, or their sets would be appended to themselves.
        if (loadMode == 0 || loadMode == 2)
            active->ResetSceneRanges(scene);
        else if ((loadMode == 1 || loadMode == 5) && loaded != nullptr && loaded != active)
        {
            dynamic_array<BaseRenderer*> renderers(kMemTempAlloc);
            LightmapSettingsManagerCollectRenderers(objects, renderers);
            IntegrateAdditiveSceneLightmaps(*active, *loaded, scene, renderers.data(), renderers.size());
        }
    }
    // Runs last, so that the GI runtime meets a mapping that already includes this scene. It is
    // told even when there are no active settings.
    IEnlighten* gi = GetIEnlighten();
    TevraScene* loadedScene = GetSceneManager().GetSceneByHandle(scene);
    if (gi != nullptr && loadedScene != nullptr)
        gi->OnSceneLoaded(*loadedScene);
}

void LightmapSettingsManager::SceneUnloaded(int32_t scene)
{
    // With no active settings there is no table to cut, so only the registry entry goes. On the
    // other path RemoveUnloadedSceneLightmaps unregisters the scene itself.
    LightmapSettings* active = GetLightmapSettings();
    if (active == nullptr)
    {
        Get().Unregister(scene);
        return;
    }
    // Every scene's renderers but the kept objects' may need their indices shifted.
    dynamic_array<Object*> found(kMemTempAlloc);
    // The search asks for Renderer objects, which is what makes the static_cast below valid.
    Object::FindObjectsOfType(TypeOf<Renderer>(), found, false);
    dynamic_array<BaseRenderer*> renderers(kMemTempAlloc);
    for (Object* object : found)
        if (!object->IsPersistent())
            renderers.push_back(static_cast<Renderer*>(object));
    RemoveUnloadedSceneLightmaps(*active, scene, renderers.data(), renderers.size());
}

void RemapLightmapIndices(BaseRenderer* const* renderers, size_t count, const LightmapIndexRemap& staticRemap,
                          const LightmapIndexRemap& realtimeRemap)
{
    // When just one remap shifts, both indices are still written, the other one through a remap
    // that changes nothing.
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
    return mode == 0 ? "Non-Directional" : "Directional";
}

// Order matters here: read the table sizes, shift the renderers by them, then append. The loaded
// settings' own tables are not changed.
void IntegrateAdditiveSceneLightmaps(LightmapSettings& active, LightmapSettings& loaded, int32_t scene,
                                     BaseRenderer* const* renderers, size_t count)
{
    if (&active == &loaded)
        return;
    const EnlightenSceneMapping& loadedMapping = loaded.GetEnlightenSceneMapping();
    // A scene with no sets, systems or probe sets skips the merge but can still hand over its
    // light probes below.
    const bool hasData = !loaded.GetLightmaps().empty() || !loadedMapping.m_Systems.empty() ||
                         !loadedMapping.m_Probesets.empty();
    if (hasData)
    {
        // A mismatch only warns; the active mode stays in force for the appended sets as well.
        if (loaded.GetLightmapsMode() != active.GetLightmapsMode())
            TEVRA_LOG_WARNING(
                "The loaded level has a different lightmaps mode than the current one. Current: %s. Loaded: %s. "
                "Will use: %s.",
                GetLightmapsModeName(active.GetLightmapsMode()), GetLightmapsModeName(loaded.GetLightmapsMode()),
                GetLightmapsModeName(active.GetLightmapsMode()));
        // These sizes are the offsets of the new scene's first set and first atlas. With 3 active
        // sets and 2 loaded ones, the scene's indices 0 and 1 have to become 3 and 4.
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
            // The static index is overwritten with the marker whatever it was. The real-time index
            // still moves, because the mapping is merged below even when the sets were refused.
            for (size_t i = 0; i < count; ++i)
                if (renderers[i] != nullptr)
                    renderers[i]->SetLightmapIndex(0xFFFF);
            RemapLightmapIndices(renderers, count, LightmapIndexRemap::None(),
                                 LightmapIndexRemap{0, int32_t(atlasCount)});
        }
        if (!loadedMapping.m_Systems.empty() || !loadedMapping.m_Probesets.empty())
            active.GetEnlightenSceneMapping().Merge(scene, loadedMapping);
    }
    // An ID of 0 means the scene has no light probes object, and the active one is kept; otherwise
    // the scene loaded last wins.
    if (loaded.GetLightProbesInstanceID() != 0)
        active.SetLightProbesInstanceID(loaded.GetLightProbesInstanceID());
}

void RemoveUnloadedSceneLightmaps(LightmapSettings& active, int32_t scene, BaseRenderer* const* renderers,
                                  size_t count)
{
    LightmapSettingsManager::Get().Unregister(scene);
    EnlightenSceneMapping& mapping = active.GetEnlightenSceneMapping();
    // Starts as no shift, so a scene without a mapping range still has its static sets cut and the
    // renderers remapped.
    LightmapIndexRemap realtime = LightmapIndexRemap::None();
    const int range = mapping.FindSceneRange(scene);
    if (range >= 0)
    {
        realtime = mapping.RemoveScene(range);
        // The GI runtime drops the data the remaining mapping no longer lists.
        if (IEnlighten* gi = GetIEnlighten())
            gi->SyncWithSceneMapping(GetSceneManager().GetSceneByHandle(scene), core::string(), mapping);
    }
    // With runs of 3, 2 and 2 sets, cutting the middle one moves the last run from 5 to 3, so its
    // renderers need a shift of -2. Both cuts come first so that one pass over the renderers
    // applies both shifts.
    const LightmapIndexRemap staticRemap = active.RemoveSceneLightmaps(scene);
    RemapLightmapIndices(renderers, count, staticRemap, realtime);
}
