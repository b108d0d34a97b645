/*
 * Loads a scene file and makes it part of the running world. On the loading thread, Perform reads
 * the objects and splits them between the time-sliced queue inherited from LoadOperation and
 * m_AwakeQueue, which keeps the rest for the final step. On the main thread, IntegrateTimeSliced
 * drains the first queue over several calls, then IntegrateMainThread wakes the second in one go,
 * after removing the old scenes in the modes that replace them. A failed read only sets m_Failed
 * in Perform; the main thread then abandons the scene instead of integrating it.
 */
#include "Runtime/Input/TimeManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/EngineInitialization.h"
#include <set>
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IAudio.h"
#include "Runtime/BaseClasses/IEnlighten.h"
#include "Runtime/BaseClasses/IManagedObjectHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/Component.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
LoadSceneOperation::TimingCallbacks s_TimingCallbacks;

// Classes read in the background whose awake the time slices handle: they stay out of the
// scene's final awake.
// The load mode that reads no real-time GI data and does not suspend the GI runtime.
constexpr int32_t kLoadSceneOperationModeWithoutGI = 6;

// Matched through inheritance, so a class derived from one of these is time-sliced too.
const char* const kTimeSlicedAssetClasses[] = {"Material", "Sprite", "AnimationClip", "Texture", "AudioClip", "Mesh"};

void InvokePreloadingState()
{
    GlobalCallbacks::Get().preloadingState.Invoke(true);
}

// Takes whatever the persistent manager holds pending at that moment, so the place of the call
// decides what is time-sliced. Perform calls it once after the shared assets and again after the
// scene's own objects have been moved to m_AwakeQueue.
void QueuePendingForTimeSlices(TimeSliceAwakeFromLoadQueue* queue)
{
    dynamic_array<int32_t> pending(kMemTempAlloc);
    GetPersistentManager().QueuePendingForTimeSlicedAwake(pending, nullptr, PersistentManager::kLockFlagNone);
    if (queue != nullptr && !pending.empty())
        queue->PushAwake(pending.data(), pending.size());
}

// Every loaded scene goes to unloading, its game objects but the kept ones and its other objects
// are destroyed, and the scenes leave the list.
void DestroyWorldObjects(RuntimeSceneManager& manager)
{
    for (TevraScene* scene : manager.GetScenes())
    {
        // A scene in any other state keeps it, so this step does not mark a scene that is still
        // loading for destruction.
        if (scene->GetState() == TevraScene::kLoaded)
            scene->SetState(TevraScene::kUnloading);
    }
    UnloadGameObjectsForSceneLoad();
    for (TevraScene* scene : manager.GetScenes())
    {
        if (scene->GetState() == TevraScene::kUnloading)
            scene->DestroySceneObjects();
    }
    // Removal changes the scene list, so it waits until both loops over that list have ended.
    manager.RemoveUnloadedScenes();
}
} // namespace

LoadSceneOperation::TimingCallbacks& LoadSceneOperation::GetTimingCallbacks()
{
    return s_TimingCallbacks;
}

LoadSceneOperation::LoadSceneOperation(MemLabelId label)
    : LoadOperation(label), m_SceneFileName(kMemString), m_AwakeQueue(label)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    // The operation holds one reference on its scene and gives it back here.
    if (m_Scene != nullptr)
        m_Scene->Release();
}

core::string LoadSceneOperation::GetDebugName() const
{
    return core::string();
}

void LoadSceneOperation::ReportTimings(float loadingMs, float integrationMs, float timeSlicedMs, float totalMs)
{
    const Timings timings = {m_Scene != nullptr ? m_Scene->GetBuildIndex() : -1, loadingMs, integrationMs, timeSlicedMs,
                             totalMs};
    s_TimingCallbacks.Invoke(timings, m_Scene != nullptr ? m_Scene->GetName() : "");
}

// --- Loading thread ---

void LoadSceneOperation::SortSceneObjects(dynamic_array<int64_t>& load, dynamic_array<size_t>& sceneOwned,
                                          dynamic_array<size_t>& toAwake)
{
    // The two position lists index into load, because instance IDs are not known before the file
    // is read. For a file holding a global manager, a GameObject and a Material, load gets the
    // last two, toAwake gets {0} for the GameObject and sceneOwned gets {1} for the Material.
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
    GetPersistentManager().GetLocalIDsAndClasses(m_SceneFileName, localIDs, classes);
    for (size_t i = 0; i < localIDs.size(); ++i)
    {
        // An object without a known type is still loaded but enters neither position list, so it
        // stays pending and ends up in the time slices.
        const TypeRecord* type = i < classes.size() ? classes[i] : nullptr;
        if (type != nullptr)
        {
            // Project-wide managers are not scene content.
            if (type->IsDerivedFrom(TypeOf<GlobalGameManager>()))
                continue;
            if (!type->IsDerivedFrom(TypeOf<GameObject>()) && !type->IsDerivedFrom(TypeOf<Component>()) &&
                !type->IsDerivedFrom(TypeOf<LevelGameManager>()))
                sceneOwned.push_back(load.size());
            bool timeSliced = false;
            for (const char* name : kTimeSlicedAssetClasses)
                timeSliced = timeSliced || type->IsDerivedFromNamed(name);
            if (!timeSliced)
                toAwake.push_back(load.size());
        }
        // Appended last: the pushes above use load.size() as the position this object is about to
        // take.
        load.push_back(localIDs[i]);
    }
}

void LoadSceneOperation::Perform()
{
    IEnlighten* gi = GetIEnlighten();
    if (gi != nullptr && m_LoadMode != kLoadSceneOperationModeWithoutGI)
        gi->SuspendUpdates();
    PersistentManager& persistent = GetPersistentManager();
    const core::string& sharedAssets = m_Scene->GetSharedAssetsName();

    // What the shared-assets file says to read first.
    dynamic_array<int32_t> preload(kMemSerialization);
    if (!sharedAssets.empty())
    {
        // The object with local ID 1 is expected to be the preload list; if it is of another type,
        // the cast below yields null and nothing is preloaded.
        const int32_t preloadID = persistent.PathAndLocalIDToInstanceID(sharedAssets, 1);
        Object* object = preloadID != 0 ? Object::InstanceIDToObject(preloadID, true) : nullptr;
        // Read only when it is not in memory yet, and without waking it, since just its asset list
        // is needed.
        if (object == nullptr && preloadID != 0)
            object = persistent.LoadObjectWithoutAwake(preloadID, PersistentManager::kLockFlagNone);
        if (PreloadData* preloadData = DynamicObjectCast<PreloadData>(object))
            preload.assign(preloadData->m_Assets.begin(), preloadData->m_Assets.end());
    }

    dynamic_array<int64_t> load(kMemTempAlloc);
    dynamic_array<size_t> sceneOwned(kMemTempAlloc);
    dynamic_array<size_t> toAwake(kMemTempAlloc);
    SortSceneObjects(load, sceneOwned, toAwake);

    LoadProgress progress;
    progress.progressOutput = GetProgressOutput();
    progress.scale = 0.9f;
    progress.totalItems = static_cast<float>(preload.size() + load.size());
    progress.callbacks.push_back({&TimeSliceAwakeFromLoadQueue::RouteLoadedObjectCallback, GetTimeSliceQueue()});

    // Passing false keeps the order of the preload list, as !m_KeepOrder does in LoadOperation.
    persistent.LoadObjects(preload.data(), preload.size(), progress, false, PersistentManager::kLockFlagNone);
    preload.clear();
    preload.shrink_to_fit();

    if (SerializedFile* sceneFile = persistent.GetFileByPath(m_SceneFileName, PersistentManager::kLockFlagNone))
        sceneFile->SetObjectMemLabel(m_Scene->GetMemoryLabel());
    if (!sharedAssets.empty())
        persistent.LoadFileObjects(sharedAssets, nullptr, nullptr, -1, PersistentManager::kLoadFlagNone, progress,
                                   PersistentManager::kLockFlagNone);
    // The shared assets wake up in time slices.
    QueuePendingForTimeSlices(GetTimeSliceQueue());

    // Looked up again now that the shared assets are read. A missing file fails the load here,
    // while the earlier lookup merely skipped the label.
    SerializedFile* sceneFile = persistent.GetFileByPath(m_SceneFileName, PersistentManager::kLockFlagNone);
    if (sceneFile == nullptr)
        m_Failed = true;
    else
        sceneFile->SetObjectMemLabel(m_Scene->GetMemoryLabel());
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    // Runs parallel to load: instanceIDs[i] receives the ID of the object load[i], which is what
    // makes the saved positions usable afterwards.
    instanceIDs.resize_initialized(load.size(), 0);
    // Any non-zero result counts as failure. A scene file with nothing to load skips the call and
    // is not a failure.
    if (!m_Failed && !load.empty() &&
        persistent.LoadFileObjects(m_SceneFileName, load.data(), instanceIDs.data(), static_cast<int>(load.size()),
                                   PersistentManager::kLoadFlagSceneFile, progress,
                                   PersistentManager::kLockFlagNone) != 0)
        m_Failed = true;

    if (!m_Failed)
    {
        dynamic_array<int32_t> awakeIDs(kMemTempAlloc);
        for (size_t position : toAwake)
            awakeIDs.push_back(instanceIDs[position]);
        // Has to come before the pending objects are queued for time slices below. That call takes
        // everything still pending, so the scene's game objects would otherwise wake before the
        // final step.
        persistent.MovePendingObjectsToAwakeQueue(awakeIDs.data(), awakeIDs.size(), m_AwakeQueue,
                                                  PersistentManager::kLockFlagNone);
        // The scene is loading: nothing on the main thread reads its object list until the end.
        dynamic_array<int32_t>& sceneObjects = m_Scene->GetSceneObjects();
        sceneObjects.clear();
        for (size_t position : sceneOwned)
            sceneObjects.push_back(instanceIDs[position]);
        // Script objects that stand alone belong to no game object: the scene owns them.
        for (size_t i = 0; i < m_AwakeQueue.GetBucketSize(AwakeFromLoadQueue::kScriptHostBucket); ++i)
        {
            const AwakeFromLoadQueue::Item& item = m_AwakeQueue.GetItem(AwakeFromLoadQueue::kScriptHostBucket, i);
            const IManagedObjectHost* host = GetManagedObjectHostInterface(item.type);
            if (host != nullptr && item.object != nullptr && host->IsStandAloneScriptObject(*item.object))
                sceneObjects.push_back(item.instanceID);
        }
    }
    // What is still pending (the time-sliced classes of the scene file) goes to the time slices.
    QueuePendingForTimeSlices(GetTimeSliceQueue());

    if (gi != nullptr)
        LoadSceneGIData(*gi);

    // Files in the loaded set stay open; others are closed now that their objects have been read.
    // This also runs after a failed load.
    if (!persistent.IsPathInLoadedSet(m_SceneFileName))
        persistent.UnloadFile(m_SceneFileName, true);
    if (!sharedAssets.empty() && !persistent.IsPathInLoadedSet(sharedAssets))
        persistent.UnloadFile(sharedAssets, true);
    // Loading ends at 0.9 whether or not it failed; the main thread sets 1.0 when it finishes or
    // abandons the scene.
    SetProgress(0.9f);
}

void LoadSceneOperation::LoadSceneGIData(IEnlighten& gi)
{
    // The failure check belongs here because Perform calls this even when the read failed. Only
    // the scene's own data is skipped then; the refresh of active real-time GI at the end still
    // happens.
    if (m_LoadMode != kLoadSceneOperationModeWithoutGI && !m_Failed)
    {
        // The scene's objects enter the instance-ID table only when the main thread integrates
        // them: the level managers are found in the awake queue, not by instance ID.
        for (size_t i = 0; i < m_AwakeQueue.GetBucketSize(AwakeFromLoadQueue::kManagerBucket); ++i)
        {
            const AwakeFromLoadQueue::Item& item = m_AwakeQueue.GetItem(AwakeFromLoadQueue::kManagerBucket, i);
            const Object* object = item.object;
            if (object == nullptr || item.type == nullptr || !item.type->IsDerivedFromNamed("LightmapSettings"))
                continue;
            if (const EnlightenSceneMapping* mapping = gi.GetSceneMappingOf(*object))
            {
                core::string folder;
                gi.GetSceneGIFolder(*m_Scene, object, folder);
                gi.LoadSceneGIData(*m_Scene, folder, *mapping);
            }
            // Stops at the first LightmapSettings found, even when it has no mapping.
            break;
        }
    }
    if (gi.IsRealtimeGIActive())
    {
        gi.QueueAllSystems();
        gi.InvalidateEnvironment();
    }
}

// --- Main thread ---

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    TimeSliceAwakeFromLoadQueue* queue = GetTimeSliceQueue();
    if (queue != nullptr && !queue->IntegrateTimeSliced(budgetMs))
        return false;
    // Tested after the queue, so work pushed since the last call is still drained before true is
    // returned.
    if (m_TimeSliceFinished)
        return true;
    // The final step comes with the next single step at the earliest, never in this one.
    if (GetStatus() == kStatusLoaded)
    {
        // Happens once per operation. If the queue is drained in call 5 with the status already
        // loaded, call 5 returns false and call 6 finds the flag set and returns true.
        m_TimeSliceFinished = true;
        return false;
    }
    // With any other status the flag stays unset: true then means only that the queue is drained
    // for now, and the extra call is still due once the status is loaded.
    return true;
}

namespace
{
// One hook serves all operations: setting it replaces the previous one, and null turns it off. It
// is not called for failed loads.
void (*s_IntegrationStartedHook)() = nullptr;
}

void LoadSceneOperation::SetIntegrationStartedHook(void (*hook)())
{
    s_IntegrationStartedHook = hook;
}

void LoadSceneOperation::IntegrateMainThread()
{
    // Checked before anything else, so a failed load leaves the scenes that are already loaded in
    // place.
    if (m_Failed)
    {
        EndFailedLoad();
        return;
    }
    if (s_IntegrationStartedHook != nullptr)
        s_IntegrationStartedHook();
    RuntimeSceneManager& manager = GetSceneManager();
    manager.PushIntegratingScene(m_Scene);
    DestroyTimeSliceQueue();
    InvokePreloadingState();

    switch (m_LoadMode)
    {
        case kLoadSceneSingle: IntegrateSingle(); break;
        case kLoadSceneFirstScene:
            IntegrateSingle();
            InvokePreloadingState();
            // Runs after IntegrateSingle, so the first scene's own objects have been woken before
            // the physics manager is.
            if (Object* physicsManager = GetManagerFromContext(ManagerContext::kPhysicsManager))
                physicsManager->AwakeFromLoad(kAwakeFromLoadDefault);
            break;
        // Other modes add the scene to those already loaded: nothing is destroyed, no level-loaded
        // message is sent, and AwakeScene registers the level managers without installing them.
        default:
            m_AwakeQueue.RegisterObjectInstanceIDs();
            AwakeScene();
            InvokePreloadingState();
            break;
    }
    InvokePreloadingState();
    manager.FinishSceneLoad(m_Scene, m_LoadMode);

    // AwakeScene hands this queue to callbacks before and after the awake, so it is emptied only
    // once the scene load is finished.
    m_AwakeQueue.Clear();
    DestroyTimeSliceQueue();
    // A load that replaced the loaded scenes ends with the engine's clean-up after it.
    if (m_LoadMode == kLoadSceneSingle || m_LoadMode == kLoadSceneFirstScene)
        CleanupAfterSceneLoad();
    SetProgress(1.0f);
}

// Replaces the loaded scenes with the new one. The steps depend on their order: kept objects are
// marked before the old world is destroyed and unmarked afterwards, and the new objects are
// registered and woken only when the old ones are gone. Listeners are told last, when the new
// scene is awake.
void LoadSceneOperation::IntegrateSingle()
{
    RuntimeSceneManager& manager = GetSceneManager();

    // Objects kept across the load carry the keep mark while the loaded scenes go; marks they
    // had before stay.
    std::set<int32_t> kept;
    manager.CollectDontDestroyOnLoadObjects(kept);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t instanceID : kept)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Only objects that get the flag here are recorded. If kept holds 10, 12 and 14, where 12
        // already has the flag and 14 no longer exists, marked becomes {10} and the later loop
        // leaves 12 alone.
        if (object != nullptr && !object->HasHideFlag4())
        {
            marked.push_back(instanceID);
            object->SetHideFlags(object->GetHideFlags() | Object::kHideFlag4);
        }
    }

    InvokePreloadingState();
    // Audio is told while the old scenes' objects still exist.
    if (IAudio* audio = GetIAudio())
        audio->BeforeScenesUnload();
    DestroyWorldObjects(manager);

    for (int32_t instanceID : marked)
    {
        // Looked up again by ID, not through a stored pointer, because the object may have been
        // destroyed with the old scenes.
        if (Object* object = Object::IDToPointer(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~Object::kHideFlag4);
    }

    // Comes before the awake, so that objects waking up can find each other by instance ID.
    m_AwakeQueue.RegisterObjectInstanceIDs();
    AwakeScene();
    // Calls that waited for the load to complete run now.
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerPtr())
        delayedCalls->Update(DelayedCallManager::kAfterLoadingCompleted);
    InvokePreloadingState();
    // The first scene sends no message to game objects, but the time reset and the levelLoaded
    // callback below still apply to it.
    if (m_LoadMode != kLoadSceneFirstScene)
    {
        MessageData data;
        data.SetData<int>(m_Scene->GetBuildIndex(), TypeOf<int>());
        SendMessageToAllActiveGameObjects(kOnLevelWasLoaded, data);
    }
    // Time since level load counts from here, and the frame that follows does not advance time.
    if (TimeManager* time = GetTimeManagerPtr())
        time->OnLevelLoaded();
    GlobalCallbacks::Get().levelLoaded.Invoke();
}

void LoadSceneOperation::AwakeScene()
{
    // The scene's managers are taken from the queue and, when the scene replaces the others,
    // installed before its objects wake, so code that runs in the awake meets the new managers.
    m_Scene->RegisterLevelManagers(m_AwakeQueue);
    if (m_LoadMode == kLoadSceneSingle || m_LoadMode == kLoadSceneFirstScene)
        m_Scene->InstallLevelManagers();
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneLoadedBeforeAwake.Invoke(m_Scene->GetHandle(), m_AwakeQueue, m_LoadMode);
    m_AwakeQueue.AwakeFromLoad();
    callbacks.sceneLoaded.Invoke(m_Scene->GetHandle(), m_AwakeQueue, m_LoadMode);
}

// The main-thread end of a load whose file could not be read. None of the integration steps has
// run, so there is only the scene entry, the queues and the progress to settle.
void LoadSceneOperation::EndFailedLoad()
{
    TEVRA_LOG_ERROR("Scene '%s' couldn't be loaded: its file '%s' could not be read.", m_Scene->GetName(),
                    m_SceneFileName.c_str());
    GetSceneManager().AbandonSceneLoad(m_Scene);
    m_AwakeQueue.Clear();
    DestroyTimeSliceQueue();
    // Progress reaches 1 for a failed load too, so code polling it does not stay at 0.9.
    SetProgress(1.0f);
}
