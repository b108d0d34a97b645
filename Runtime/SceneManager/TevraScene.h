#pragma once
// TevraScene: one loaded scene as far as the object model needs it: a handle, a name, a state,
// a culling mask and the list of its root transforms. Roots are appended at the tail; each root
// transform carries its own list node and a pointer back to its scene (Transform.h).
//
//   TevraScene* scene = GetSceneManager().CreateEmptyScene("Arena");
//   GetSceneManager().SetActiveScene(scene);
//   CreateGameObject("Player", "Transform", nullptr);   // joins scene's root list
//   for (Transform& root : scene->GetRootTransforms()) ...
//
// Main thread only.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/GameCode/IntrusiveList.h"

class GameObject;
class Transform;

class TevraScene
{
public:
    enum State : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };

    TevraScene(MemLabelId label, int32_t handle, const char* name);
    // Every root still listed leaves the list and forgets the scene.
    ~TevraScene();
    TevraScene(const TevraScene&) = delete;
    TevraScene& operator=(const TevraScene&) = delete;

    MemLabelId GetMemoryLabel() const { return m_Label; }
    int32_t GetHandle() const { return m_Handle; }
    const char* GetName() const { return m_Name.c_str(); }
    State GetState() const { return m_State; }
    void SetState(State state) { m_State = state; }
    uint64_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint64_t mask) { m_CullingMask = mask; }

    // Appends the transform (which must be in no root list) and points it at this scene.
    void AddRootTransform(Transform& transform);
    // Takes the transform out of this scene's list and clears its scene; nothing when it is not
    // listed here.
    void RemoveRootTransform(Transform& transform);
    // Unlinks every root (each forgets the scene).
    void DetachAllRoots();
    List<Transform>& GetRootTransforms() { return m_Roots; }
    size_t GetRootCount() const;

    // Tells the scene system that a game object's root moved between scenes (either may be
    // null); see NotifyGameObjectSceneChanged.
    static void OnRootMovedBetweenScenes(GameObject& gameObject, TevraScene* newScene, TevraScene* oldScene);

private:
    MemLabelId m_Label;
    int32_t m_Handle;
    core::string m_Name;
    State m_State;
    uint64_t m_CullingMask;
    List<Transform> m_Roots;
};

// --- What the transform hierarchy calls ---
// Appends a root transform to the scene's root list (it remembers the scene); a transform listed
// elsewhere leaves that list first.
void AddToSceneRoots(Transform& transform, TevraScene& scene);
// Takes a root out of its scene's list (it forgets its scene); nothing when it is in none.
void RemoveFromSceneRoots(Transform& transform);
// The scene whose root list holds the transform's root, or null.
TevraScene* FindSceneOfRoot(const Transform& transform);
// Runs the registered scene-change callbacks with (game object, new scene, old scene) when the
// scenes differ.
void NotifyGameObjectSceneChanged(GameObject& gameObject, TevraScene* newScene, TevraScene* oldScene);
