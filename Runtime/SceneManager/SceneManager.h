#pragma once
// RuntimeSceneManager: the list of scenes, the active scene and the stack of scenes being
// integrated, as far as the object model needs them: which scene a new root transform joins,
// and who hears about game objects moving between scenes.
//
//   RuntimeSceneManager& manager = GetSceneManager();
//   TevraScene* scene = manager.CreateEmptyScene("Arena");
//   manager.SetActiveScene(scene);
//   manager.RegisterSceneChangedCallback(&OnMoved, nullptr);
//   ...
//   manager.DestroyScene(scene);
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Utilities/CallbackArray.h"

class GameObject;
class TevraScene;

class RuntimeSceneManager
{
public:
    // (user data, game object, new scene, old scene)
    typedef void SceneChangedCallback(void* userData, GameObject* gameObject, TevraScene* newScene,
                                      TevraScene* oldScene);

    explicit RuntimeSceneManager(MemLabelId label);
    // Destroys every scene it still holds.
    ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // A new scene in state 2 (loaded), appended to the scene list, with a fresh handle.
    TevraScene* CreateEmptyScene(const char* name);
    // Removes the scene from the list (and from the active slot and the integrating stack) and
    // frees it; its roots are unlinked first. Null and unknown scenes are ignored.
    void DestroyScene(TevraScene* scene);
    const dynamic_array<TevraScene*>& GetScenes() const { return m_Scenes; }
    // The scene of the list with that handle, or null.
    TevraScene* GetSceneByHandle(int32_t handle) const;
    // The most recently loaded scene: the last scene of the list that is loading or loaded
    // (state other than not loaded), or null.
    TevraScene* GetLastLoadedScene() const;

    // Only a loaded scene of the list that is not active yet becomes active.
    bool SetActiveScene(TevraScene* scene);
    // The scene set active, else the innermost integrating scene, else null.
    TevraScene* GetActiveScene() const;
    // The scene a new root transform joins: the innermost integrating scene, else the active
    // scene, else null.
    TevraScene* GetSceneForNewRoots() const;
    void PushIntegratingScene(TevraScene* scene);
    void PopIntegratingScene();

    void RegisterSceneChangedCallback(SceneChangedCallback* callback, void* userData);
    void UnregisterSceneChangedCallback(SceneChangedCallback* callback, void* userData);
    void InvokeSceneChanged(GameObject* gameObject, TevraScene* newScene, TevraScene* oldScene);

private:
    MemLabelId m_Label;
    dynamic_array<TevraScene*> m_Scenes;
    TevraScene* m_ActiveScene;
    dynamic_array<TevraScene*> m_IntegratingScenes;
    CallbackArrayN<GameObject*, TevraScene*, TevraScene*> m_SceneChanged;
};

// The process-wide manager, created on first use (label "SceneManager") and destroyed at
// shutdown.
RuntimeSceneManager& GetSceneManager();
// Null when it was never created or is already destroyed.
RuntimeSceneManager* GetSceneManagerPtr();
