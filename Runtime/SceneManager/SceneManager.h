#pragma once
// RuntimeSceneManager: the list of scenes, the active scene, the stack of scenes being
// integrated and the don't-destroy-on-load scene. It turns a load request by scene name or build
// index into a scene record and a scene load operation queued on the preload manager, finishes
// the load when the operation integrates, moves objects into the don't-destroy-on-load scene,
// unloads scenes and tells the scripts (SceneManager's three script events).
//
//   RuntimeSceneManager& manager = GetSceneManager();
//   manager.CreateAndActivateEmptyScene();
//   LoadSceneOperation* op = manager.LoadSceneAsyncNameIndex("Arena", -1, {1, 0}, false);
//   ... pump the preload manager until op->IsDone() ...
//   op->Release();
//
// Main thread only.
#include <cstdint>
#include <set>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/SceneManager/LoadSceneParameters.h"
#include "Runtime/SceneManager/TevraScene.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/GUID.h"

class GameObject;
class LoadSceneOperation;
class Object;

class RuntimeSceneManager
{
public:
    // (user data, game object, new scene, old scene)
    typedef void SceneChangedCallback(void* userData, GameObject* gameObject, TevraScene* newScene,
                                      TevraScene* oldScene);

    RuntimeSceneManager();
    // Releases every scene of the list, then the don't-destroy-on-load scene.
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // The scene of the list with that handle, else the don't-destroy-on-load scene when the
    // handle is its own, else null.
    virtual TevraScene* GetSceneByHandle(int32_t handle) const;
    // Moves every root of the source to the destination, then unloads the source.
    virtual void MergeScenes(TevraScene* source, TevraScene* destination);

    // --- Loading ---
    // Resolves the name or build index through the build settings and starts the load: the
    // operation with the creator's reference, or null after the error message.
    LoadSceneOperation* LoadSceneAsyncNameIndex(const core::string& sceneName, int32_t buildIndex,
                                                const ScriptLoadSceneParameters& parameters,
                                                bool mustCompleteNextFrame);
    // A new scene record in the list and its queued load operation (creator's reference).
    LoadSceneOperation* CreateSceneAndLoadOperation(const core::string& path, const core::string& sceneFileName,
                                                    const core::string& sharedAssetsName, const GUID& guid,
                                                    int32_t buildIndex, const LoadSceneParameters& parameters,
                                                    TevraScene** outScene);
    // The queued load operation of an existing record (creator's reference).
    LoadSceneOperation* CreateSceneLoadOperation(TevraScene* scene, const core::string& sceneFileName,
                                                 const LoadSceneParameters& parameters);
    // CreateSceneAndLoadOperation finished before returning; the scene, or null when its scene
    // file could not be read (the error is logged and the loaded scenes stay).
    TevraScene* LoadSceneSync(const core::string& path, const core::string& sceneFileName,
                              const core::string& sharedAssetsName, const GUID& guid, int32_t buildIndex,
                              const LoadSceneParameters& parameters);
    // A loaded scene without content, with default per-scene managers, in the list.
    TevraScene* CreateEmptyScene(int32_t localPhysicsMode);
    TevraScene* CreateAndActivateEmptyScene();

    // --- Loaded scenes ---
    const dynamic_array<TevraScene*>& GetScenes() const { return m_Scenes; }
    const dynamic_array<TevraScene*>& GetLoadingScenes() const { return m_LoadingScenes; }
    // Appends every scene of the list that is not in state 0.
    void CollectLoadedScenes(dynamic_array<TevraScene*>& scenes) const;
    // The most recently loaded scene: the last scene of the list that is loading or loaded
    // (state other than not loaded), or null.
    TevraScene* GetLastLoadedScene() const;
    // The scene set active, else the innermost integrating scene, else null.
    TevraScene* GetActiveScene() const;
    // Only a loaded scene of the list (or the don't-destroy-on-load scene) that is not active yet
    // becomes active; its managers are installed.
    bool SetActiveScene(TevraScene* scene);
    // The scene a new root transform joins: the innermost integrating scene, else the active
    // scene, else null.
    TevraScene* GetSceneForNewRoots() const;
    TevraScene& GetDontDestroyOnLoadScene();

    // --- Finishing a load (the scene load operation) ---
    void PushIntegratingScene(TevraScene* scene);
    // The innermost integrating scene is loaded; the scene leaves the loading list; the stack is
    // popped; the popped scene becomes active when none is; scripts hear of the load.
    void FinishSceneLoad(TevraScene* scene, int32_t loadMode);
    // A load whose scene file could not be read: the scene leaves the loading list and the scene
    // list (state 0); the loaded scenes and the active one stay as they are.
    void AbandonSceneLoad(TevraScene* scene);

    // --- Don't destroy on load ---
    // Moves a root game object (or the game object of a component) into the don't-destroy-on-load
    // scene. False for a child (with a warning) or for an object that has no game object.
    bool DontDestroyOnLoad(Object& object);
    // The instance IDs of every game object and component under the don't-destroy-on-load roots.
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& instanceIDs);

    // --- Unloading ---
    // Loaded and unloading scenes leave the list (their managers destroyed, their roots
    // detached); loading ones stay; no scene is active afterwards.
    void RemoveUnloadedScenes();
    // At quit: every scene still loading is unloaded and leaves both lists.
    void UnloadLoadingScenes();
    // Unloads one scene of the list: refused (false) for a loading or unloading scene and for the
    // only loaded one.
    bool UnloadScene(TevraScene* scene, bool destroySceneObjects);

    // --- Root moves, heard by subsystems that follow game objects between scenes ---
    void RegisterSceneChangedCallback(SceneChangedCallback* callback, void* userData);
    void UnregisterSceneChangedCallback(SceneChangedCallback* callback, void* userData);
    void InvokeSceneChanged(GameObject* gameObject, TevraScene* newScene, TevraScene* oldScene);

private:
    void UnloadSceneInternal(TevraScene* scene, bool destroySceneObjects);
    bool RemoveFromList(dynamic_array<TevraScene*>& list, TevraScene* scene);
    static void OnSceneUnloaded(int32_t handle);
    static void OnActiveSceneChanged(TevraScene* previous, TevraScene* scene);

    dynamic_array<TevraScene*> m_Scenes;
    dynamic_array<TevraScene*> m_LoadingScenes;
    TevraScene* m_ActiveScene;
    dynamic_array<TevraScene*> m_IntegratingScenes;
    TevraScene* m_DontDestroyOnLoadScene;
    CallbackArrayN<GameObject*, TevraScene*, TevraScene*> m_SceneChanged;
};

// The process-wide manager (label "SceneManager"), created by the start-up callbacks (or on first
// use) and destroyed at shutdown.
RuntimeSceneManager& GetSceneManager();
// Null when it was never created or is already destroyed.
RuntimeSceneManager* GetSceneManagerPtr();
