/*
 * Keeps the scene records and takes them through loading, activation, merging and unloading. A
 * load puts a new record in the scene list and the loading list and queues an operation for it;
 * FinishSceneLoad later marks the integrating scene loaded and activates it if none is active,
 * while AbandonSceneLoad takes a failed one out again. The scene list and the loading list each
 * hold a reference to their records; the active pointer and the integrating list hold none and do
 * not keep a record alive. Scripts hear of unloads and active scene changes through global
 * callbacks that the manager registers for its lifetime.
 */
#include "Runtime/SceneManager/SceneManager.h"
#include <algorithm>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;

// Also called on demand by GetSceneManager, so a manager that was needed before this callback ran
// is kept.
void CreateSceneManager(void*)
{
    if (s_SceneManager == nullptr)
        s_SceneManager = TEVRA_NEW(RuntimeSceneManager, kMemSceneManager)();
}

void DestroySceneManager(void*)
{
    TEVRA_DELETE(s_SceneManager, kMemSceneManager);
    // Reset so that GetSceneManagerPtr reports null from here on and a later creation starts
    // afresh.
    s_SceneManager = nullptr;
}

StaticCallbackNode s_SceneManagerNode(&CreateSceneManager, &DestroySceneManager, kStaticCallbackOrderDefault);

// Filled by ResolveScene. The index is written even when resolving fails, while the strings of a
// fresh result then stay empty.
struct ResolvedScene
{
    core::string path;
    core::string fileName;
    core::string sharedAssetsName;
    int32_t buildIndex = -1;
};

// The build settings' entry of the request: by index when one is given, else by name.
bool ResolveScene(const core::string& name, int32_t buildIndex, ResolvedScene& result)
{
    const BuildSettings* build = GetBuildSettingsPtr();
    const uint32_t sceneCount = build != nullptr ? static_cast<uint32_t>(build->scenes.size()) : 0u;
    // An index of -1 means that none was given, and the name decides. Any other index wins over
    // the name, even a bad one: with 3 scenes, index 5 fails without the name being tried.
    int32_t index = buildIndex;
    if (index == -1 && build != nullptr)
        index = build->GetSceneIndex(name);
    result.buildIndex = index;
    // Compared unsigned: a negative index is out of range too.
    if (static_cast<uint32_t>(index) >= sceneCount)
        return false;
    result.path.assign(build->scenes[static_cast<size_t>(index)].c_str());
    result.fileName = build->GetLevelName(index);
    // Either a path or a level name is enough to go on; an entry with neither counts as not found.
    if (result.path.empty() && result.fileName.empty())
        return false;
    // Build index 3 gives "sharedassets3.assets".
    result.sharedAssetsName = FormatString("sharedassets%d.assets", index);
    return true;
}
} // namespace

// Creates the manager when there is none, whereas GetSceneManagerPtr only reports what exists and
// may return null.
RuntimeSceneManager& GetSceneManager()
{
    if (s_SceneManager == nullptr)
        CreateSceneManager(nullptr);
    return *s_SceneManager;
}

RuntimeSceneManager* GetSceneManagerPtr()
{
    return s_SceneManager;
}

RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemDynamicArray),
      m_LoadingScenes(kMemDynamicArray),
      m_ActiveScene(nullptr),
      m_IntegratingScenes(kMemDynamicArray),
      m_DontDestroyOnLoadScene(nullptr)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
}

// Unregisters first, so that releasing records cannot reach scripts through these two callbacks.
// Each list then gives back its own reference, so a scene that is still loading is released once
// for either list.
RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
    m_ActiveScene = nullptr;
    m_IntegratingScenes.clear();
    for (TevraScene* scene : m_LoadingScenes)
        scene->Release();
    m_LoadingScenes.clear();
    while (!m_Scenes.empty())
    {
        TevraScene* scene = m_Scenes.back();
        // Taken off the list before its release, so code run by the release does not find the
        // dying record there.
        m_Scenes.pop_back();
        scene->Release();
    }
    if (m_DontDestroyOnLoadScene != nullptr)
        m_DontDestroyOnLoadScene->Release();
    m_DontDestroyOnLoadScene = nullptr;
}

TevraScene& RuntimeSceneManager::GetDontDestroyOnLoadScene()
{
    // Made on first use, so that the start-up takes no instance ID before the first object.
    if (m_DontDestroyOnLoadScene == nullptr)
    {
        m_DontDestroyOnLoadScene =
            TevraScene::Create(kMemSceneManager, core::string("DontDestroyOnLoad"), core::string(), GUID(), -1);
        m_DontDestroyOnLoadScene->SetState(TevraScene::kLoaded);
    }
    return *m_DontDestroyOnLoadScene;
}

TevraScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (TevraScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    // The kept scene is not in the scene list and needs its own check. A lookup does not create
    // it, so before its first use no handle leads to it.
    if (m_DontDestroyOnLoadScene != nullptr && m_DontDestroyOnLoadScene->GetHandle() == handle)
        return m_DontDestroyOnLoadScene;
    return nullptr;
}

// --- Loading ---

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsyncNameIndex(const core::string& sceneName, int32_t buildIndex,
                                                                 const ScriptLoadSceneParameters& parameters,
                                                                 bool mustCompleteNextFrame)
{
    ResolvedScene resolved;
    if (!ResolveScene(sceneName, buildIndex, resolved))
    {
        // A given index is reported by itself even if a name came with it, because the name was
        // not looked up.
        if (buildIndex >= 0)
            TEVRA_LOG_ERROR("Scene with build index: %d couldn't be loaded because it has not been added to the "
                            "build settings.\nTo add a scene to the build settings use the menu File->Build "
                            "Settings...",
                            buildIndex);
        else if (!sceneName.empty())
            TEVRA_LOG_ERROR("Scene '%s' couldn't be loaded because it has not been added to the build settings or "
                            "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                            "File->Build Settings...",
                            sceneName.c_str());
        else
            TEVRA_LOG_ERROR("Cannot load scene: Invalid scene name (empty string) and invalid build index %d",
                            buildIndex);
        return nullptr;
    }
    LoadSceneParameters load;
    // Script mode 1 is additive and any other value becomes single. A script passing 2 therefore
    // gets a single load, not the first-scene mode.
    load.loadMode = parameters.loadSceneMode == 1 ? kLoadSceneAdditive : kLoadSceneSingle;
    load.localPhysicsMode = parameters.localPhysicsMode;
    load.mustCompleteNextFrame = mustCompleteNextFrame;
    return CreateSceneAndLoadOperation(resolved.path, resolved.fileName, resolved.sharedAssetsName, GUID(),
                                       resolved.buildIndex, load, nullptr);
}

LoadSceneOperation* RuntimeSceneManager::CreateSceneAndLoadOperation(
    const core::string& path, const core::string& sceneFileName, const core::string& sharedAssetsName, const GUID& guid,
    int32_t buildIndex, const LoadSceneParameters& parameters, TevraScene** outScene)
{
    TevraScene* scene = TevraScene::Create(kMemSceneLoad, path, sharedAssetsName, guid, buildIndex);
    m_Scenes.push_back(scene); // the list takes the creation reference
    // Done before the operation is queued, so the scene has its physics scenes by the time loading
    // can start.
    scene->CreatePhysicsScenes(parameters.localPhysicsMode);
    if (outScene != nullptr)
        *outScene = scene;
    return CreateSceneLoadOperation(scene, sceneFileName, parameters);
}

LoadSceneOperation* RuntimeSceneManager::CreateSceneLoadOperation(TevraScene* scene, const core::string& sceneFileName,
                                                                  const LoadSceneParameters& parameters)
{
    LoadSceneOperation* operation = TEVRA_NEW(LoadSceneOperation, kMemFile)(kMemFile);
    // This reference is for the operation and the retain below is for the loading list. With the
    // creation reference in the scene list, a new scene has three holders.
    scene->Retain();
    operation->SetScene(scene);
    operation->SetSceneFileName(sceneFileName);
    operation->SetLoadMode(parameters.loadMode);
    operation->SetMustCompleteNextFrame(parameters.mustCompleteNextFrame);
    scene->SetState(TevraScene::kLoading);
    scene->Retain();
    m_LoadingScenes.push_back(scene);
    // Queued last: the operation must be filled in and the scene marked as loading before the
    // preload manager can start on it.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

// Runs the asynchronous path and then blocks until the preload manager has finished its
// operations, so other queued loads complete here too. The returned pointer carries no reference
// for the caller; the scene list holds the record.
TevraScene* RuntimeSceneManager::LoadSceneSync(const core::string& path, const core::string& sceneFileName,
                                               const core::string& sharedAssetsName, const GUID& guid,
                                               int32_t buildIndex, const LoadSceneParameters& parameters)
{
    LoadSceneParameters forced = parameters;
    forced.mustCompleteNextFrame = true;
    TevraScene* scene = nullptr;
    LoadSceneOperation* operation =
        CreateSceneAndLoadOperation(path, sceneFileName, sharedAssetsName, guid, buildIndex, forced, &scene);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // A load whose scene file could not be read gave its scene up: the record goes with the
    // operation, so there is no scene to return.
    const bool failed = operation->HasFailed();
    // Released only after the failure flag was read, since this may be the last reference.
    operation->Release();
    return failed ? nullptr : scene;
}

// Goes from creation straight to loaded, with no operation and no loading list. The creation
// reference belongs to the scene list, and the scene does not become active here.
TevraScene* RuntimeSceneManager::CreateEmptyScene(int32_t localPhysicsMode)
{
    TevraScene* scene = TevraScene::Create(kMemSceneManager, core::string(), core::string(), GUID(), -1);
    m_Scenes.push_back(scene);
    scene->CreatePhysicsScenes(localPhysicsMode);
    // No file was read, so the level managers are registered from a queue with nothing in it.
    AwakeFromLoadQueue empty(kMemTempAlloc);
    scene->RegisterLevelManagers(empty);
    scene->SetState(TevraScene::kLoaded);
    return scene;
}

TevraScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    TevraScene* scene = CreateEmptyScene(kLocalPhysicsNone);
    SetActiveScene(scene);
    return scene;
}

// --- Loaded scenes ---

void RuntimeSceneManager::CollectLoadedScenes(dynamic_array<TevraScene*>& scenes) const
{
    for (TevraScene* scene : m_Scenes)
    {
        // Scenes still loading or just being unloaded are collected too; only records marked as
        // not loaded are left out.
        if (scene->GetState() != TevraScene::kNotLoaded)
            scenes.push_back(scene);
    }
}

TevraScene* RuntimeSceneManager::GetLastLoadedScene() const
{
    // Counting down to 1 and reading i - 1 keeps the unsigned index from wrapping, for an empty
    // list as well.
    for (size_t i = m_Scenes.size(); i > 0; --i)
    {
        if (m_Scenes[i - 1]->GetState() != TevraScene::kNotLoaded)
            return m_Scenes[i - 1];
    }
    return nullptr;
}

// Before any scene is active, the scene pushed last for integration stands in for it. Null means
// that there is neither.
TevraScene* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

bool RuntimeSceneManager::SetActiveScene(TevraScene* scene)
{
    if (scene == nullptr || scene == m_ActiveScene || scene->GetState() != TevraScene::kLoaded)
        return false;
    // A record that left the list may still be held elsewhere, but is about to go: it never
    // becomes the active scene.
    if (scene != m_DontDestroyOnLoadScene && std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    TevraScene* previous = m_ActiveScene;
    // The pointer and the level managers change before the callback, so listeners that ask for the
    // active scene get the new one. The previous scene is null when nothing was active.
    m_ActiveScene = scene;
    scene->InstallLevelManagers();
    GlobalCallbacks::Get().activeSceneChanged.Invoke(previous, scene);
    return true;
}

// Prefers the opposite way round from GetActiveScene: an integrating scene wins over the active
// one, so new roots go to the scene whose load is being finished. Returns null when there is
// neither.
TevraScene* RuntimeSceneManager::GetSceneForNewRoots() const
{
    if (!m_IntegratingScenes.empty())
        return m_IntegratingScenes.back();
    return m_ActiveScene;
}

// --- Finishing a load ---

void RuntimeSceneManager::PushIntegratingScene(TevraScene* scene)
{
    // The list works as a stack and takes no reference. FinishSceneLoad pops the last entry, while
    // AbandonSceneLoad removes its scene wherever it stands.
    if (scene != nullptr)
        m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::FinishSceneLoad(TevraScene* scene, int32_t loadMode)
{
    TevraScene* popped = nullptr;
    if (!m_IntegratingScenes.empty())
    {
        popped = m_IntegratingScenes.back();
        // Must come before the activation below, because SetActiveScene refuses a scene in any
        // other state.
        popped->SetState(TevraScene::kLoaded);
    }
    if (RemoveFromList(m_LoadingScenes, scene))
        scene->Release();
    if (!m_IntegratingScenes.empty())
        m_IntegratingScenes.pop_back();
    // Only fills a gap: if a scene is active already, as in an additive load, it stays.
    // RemoveUnloadedScenes leaves none active, so the next load to finish takes the place.
    if (m_ActiveScene == nullptr && popped != nullptr)
        SetActiveScene(popped);
    // Sent last, so that listeners find the scene marked as loaded and the activation settled.
    InvokeSceneLoaded(scene->GetHandle(), loadMode);
}

void RuntimeSceneManager::AbandonSceneLoad(TevraScene* scene)
{
    if (scene == nullptr)
        return;
    scene->SetState(TevraScene::kNotLoaded);
    // The integrating list and the active pointer hold no reference, so both forget the scene
    // before the releases below, which may destroy it.
    m_IntegratingScenes.erase(std::remove(m_IntegratingScenes.begin(), m_IntegratingScenes.end(), scene),
                              m_IntegratingScenes.end());
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    // Each list gives back its reference only if the scene was in it. The operation's own
    // reference is not touched here.
    if (RemoveFromList(m_LoadingScenes, scene))
        scene->Release();
    if (RemoveFromList(m_Scenes, scene))
        scene->Release();
}

// --- Don't destroy on load ---

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = nullptr;
    // Accepts a game object or one of its components. Other objects, and components without a game
    // object, return false with no warning.
    if (object.Is<GameObject>())
        gameObject = static_cast<GameObject*>(&object);
    else if (object.Is<Component>())
        gameObject = static_cast<Component&>(object).GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;

    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        TEVRA_LOG_WARNING("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return false;
    }
    TevraScene& keep = GetDontDestroyOnLoadScene();
    // A root that is kept already needs no move, and listeners hear nothing.
    if (keep.IsRootOfThisScene(*transform))
        return true;
    // Read before the removal below, which changes the root's place in the lists. A root in no
    // scene's list is reported with a null old scene.
    TevraScene* oldScene = transform->IsInSceneRootList() ? transform->GetScene() : nullptr;
    RemoveFromSceneRoots(*transform);
    keep.AddRootTransform(*transform);
    TevraScene::OnRootMovedBetweenScenes(*gameObject, &keep, oldScene);
    return true;
}

namespace
{
// Adds the game object, its components and, by recursion, its descendants. Missing entries are
// skipped, and the children are visited even when a transform has no game object.
void CollectHierarchy(Transform& transform, std::set<int32_t>& instanceIDs)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        instanceIDs.insert(gameObject->GetInstanceID());
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (Component* component = gameObject->GetComponentAtIndex(i))
                instanceIDs.insert(component->GetInstanceID());
        }
    }
    for (int i = 0; i < transform.GetChildCount(); ++i)
    {
        if (Transform* child = transform.GetChild(i))
            CollectHierarchy(*child, instanceIDs);
    }
}
} // namespace

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs)
{
    // Cleared first, so a set that is used again holds only the current objects and ends up empty
    // when there is no kept scene.
    instanceIDs.clear();
    if (m_DontDestroyOnLoadScene == nullptr)
        return;
    for (ListNode<Transform>& node : m_DontDestroyOnLoadScene->GetRootTransforms())
        CollectHierarchy(*node.GetData(), instanceIDs);
}

// --- Unloading ---

void RuntimeSceneManager::RemoveUnloadedScenes()
{
    // The first pass tells listeners about each loaded scene while the other records and their
    // roots are still in place; the teardown waits for the second pass. Records that are loading
    // or not loaded get no callback.
    for (TevraScene* scene : m_Scenes)
    {
        const TevraScene::State state = scene->GetState();
        if (state == TevraScene::kLoaded || state == TevraScene::kUnloading)
        {
            scene->SetState(TevraScene::kUnloading);
            GlobalCallbacks::Get().sceneUnloaded.Invoke(scene->GetHandle());
        }
    }
    // The swap below turns this array into the member list, hence its lasting memory label; the
    // dropped scenes need only a temporary one.
    dynamic_array<TevraScene*> kept(kMemDynamicArray);
    dynamic_array<TevraScene*> dropped(kMemTempAlloc);
    for (TevraScene* scene : m_Scenes)
    {
        // Scenes still loading survive. With A loaded, B loading and C not loaded, B stays in the
        // list, A is torn down and released, and C is only released.
        if (scene->GetState() == TevraScene::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetState() == TevraScene::kUnloading)
        {
            scene->DestroyLevelManagers();
            // Roots are detached here, not destroyed as in UnloadSceneInternal.
            scene->DetachAllRoots();
        }
        dropped.push_back(scene);
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
    // Released only now, when neither the scene list nor the active pointer leads to a dropped
    // record any more.
    for (TevraScene* scene : dropped)
        scene->Release();
}

void RuntimeSceneManager::UnloadLoadingScenes()
{
    dynamic_array<TevraScene*> loading(kMemTempAlloc);
    // Empties the member list in one step, so that calls made while unloading do not find these
    // scenes in it and release them a second time.
    loading.swap(m_LoadingScenes);
    for (TevraScene* scene : loading)
    {
        // The list's reference goes first; the scene list still holds one.
        scene->Release();
        scene->SetState(TevraScene::kUnloading);
        // Called directly because UnloadScene accepts only scenes that are loaded or not loaded,
        // and these were still loading.
        UnloadSceneInternal(scene, false);
        if (RemoveFromList(m_Scenes, scene))
            scene->Release();
    }
}

void RuntimeSceneManager::MergeScenes(TevraScene* source, TevraScene* destination)
{
    if (source == nullptr || destination == nullptr || source->GetHandle() == destination->GetHandle())
        return;
    // Moves are announced while the roots are still listed in the source. This walk has to come
    // first, because MoveAllRootsTo changes the list it follows.
    for (ListNode<Transform>& node : source->GetRootTransforms())
    {
        if (GameObject* gameObject = node.GetData()->GetGameObjectPtr())
            TevraScene::OnRootMovedBetweenScenes(*gameObject, destination, source);
    }
    source->MoveAllRootsTo(*destination);
    GlobalCallbacks::Get().scenesMerged.Invoke(source, destination);
    UnloadScene(source, false);
}

bool RuntimeSceneManager::UnloadScene(TevraScene* scene, bool destroySceneObjects)
{
    // Only records in the scene list can be unloaded; the kept scene is not in it and is refused.
    if (scene == nullptr || std::find(m_Scenes.begin(), m_Scenes.end(), scene) == m_Scenes.end())
        return false;
    const TevraScene::State state = scene->GetState();
    if (state == TevraScene::kLoaded)
    {
        // Another scene must be loaded already; one that is loading does not count. With A loaded
        // and B still loading, unloading A is refused.
        bool anotherLoaded = false;
        for (TevraScene* other : m_Scenes)
            anotherLoaded = anotherLoaded || (other != scene && other->GetState() == TevraScene::kLoaded);
        if (!anotherLoaded)
        {
            TEVRA_LOG_WARNING("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                              "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                              scene->GetName(), scene->GetBuildIndex());
            return false;
        }
    }
    else if (state != TevraScene::kNotLoaded)
        return false;

    // Set before the teardown, so a nested request for the same scene returns false and
    // SetActiveScene no longer accepts it.
    scene->SetState(TevraScene::kUnloading);
    UnloadSceneInternal(scene, destroySceneObjects);
    // Looked up again because callbacks run in between; the reference is given back only if the
    // entry was still there.
    if (RemoveFromList(m_Scenes, scene))
        scene->Release();
    return true;
}

void RuntimeSceneManager::UnloadSceneInternal(TevraScene* scene, bool destroySceneObjects)
{
    // Passes the active role to the first other loaded scene that accepts it, before the teardown,
    // so listeners get a previous scene that still has its roots.
    if (scene == m_ActiveScene)
    {
        for (TevraScene* other : m_Scenes)
        {
            if (other != scene && other->GetState() == TevraScene::kLoaded && SetActiveScene(other))
                break;
        }
        // With no other loaded scene nothing is active: the record is about to go.
        if (m_ActiveScene == scene)
            m_ActiveScene = nullptr;
    }
    // Takes the first root afresh each time, because destroying an object can change the list and
    // invalidate an iterator.
    while (!scene->GetRootTransforms().empty())
    {
        Transform* root = scene->GetRootTransforms().begin()->GetData();
        GameObject* gameObject = root->GetGameObjectPtr();
        if (gameObject == nullptr)
        {
            scene->RemoveRootTransform(*root);
            continue;
        }
        // Read before the destruction, after which the root pointer may dangle. Looking the ID up
        // again shows whether the transform survived.
        const int32_t rootID = root->GetInstanceID();
        DestroyObjectChecked(gameObject);
        // A root whose game object could not go still leaves the list, so that this ends.
        Transform* survivor = static_cast<Transform*>(Object::IDToPointer(rootID));
        if (survivor != nullptr && scene->IsRootOfThisScene(*survivor))
            scene->RemoveRootTransform(*survivor);
    }
    if (destroySceneObjects)
        scene->DestroySceneObjects();
    // Sent when the roots are gone but the record still exists, so its handle can still be looked
    // up. The level managers go only afterwards.
    GlobalCallbacks::Get().sceneUnloaded.Invoke(scene->GetHandle());
    scene->DestroyLevelManagers();
    scene->SetState(TevraScene::kNotLoaded);
}

// Removes the first match and keeps the order of the rest, which GetLastLoadedScene relies on. It
// does not touch the reference count: true tells the caller that the list's reference is now its
// to release.
bool RuntimeSceneManager::RemoveFromList(dynamic_array<TevraScene*>& list, TevraScene* scene)
{
    auto it = std::find(list.begin(), list.end(), scene);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

// --- Script events ---

void RuntimeSceneManager::OnSceneUnloaded(int32_t handle)
{
    InvokeSceneUnloaded(handle);
}

void RuntimeSceneManager::OnActiveSceneChanged(TevraScene* previous, TevraScene* scene)
{
    // Handle 0 stands for no scene, for instance as the previous one when the first scene becomes
    // active.
    InvokeActiveSceneChanged(previous != nullptr ? previous->GetHandle() : 0,
                             scene != nullptr ? scene->GetHandle() : 0);
}

// --- Root moves ---

void RuntimeSceneManager::RegisterSceneChangedCallback(SceneChangedCallback* callback, void* userData)
{
    m_SceneChanged.Register(callback, userData);
}

void RuntimeSceneManager::UnregisterSceneChangedCallback(SceneChangedCallback* callback, void* userData)
{
    m_SceneChanged.Unregister(callback, userData);
}

// The old scene may be null: DontDestroyOnLoad reports a move that way for an object that was in
// no scene's root list.
void RuntimeSceneManager::InvokeSceneChanged(GameObject* gameObject, TevraScene* newScene, TevraScene* oldScene)
{
    m_SceneChanged.Invoke(gameObject, newScene, oldScene);
}
