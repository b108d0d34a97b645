#pragma once
// TevraScene: the record of one scene: its handle, paths, build index, state, its four per-scene
// settings managers, the list of its root transforms and the other objects that belong to it.
// Reference counted: the scene list, the loading list and a scene load operation each hold one
// reference; the last Release destroys the record and frees it with its own label. Roots are
// appended at the tail; each root transform carries its own list node and a pointer back to its
// scene (Transform.h).
//
//   TevraScene* scene = GetSceneManager().CreateEmptyScene(0);
//   GetSceneManager().SetActiveScene(scene);
//   CreateGameObject("Player", "Transform", nullptr);   // joins scene's root list
//   for (Transform& root : scene->GetRootTransforms()) ...
//
// Main thread only, but for the reference count and the object list, which a scene load
// operation writes on the loading thread while the scene is loading (state 1).
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Utilities/GUID.h"

class AwakeFromLoadQueue;
class GameObject;
class Object;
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
    static constexpr int kLevelManagerCount = 4;
    // The manager-context slot of the first per-scene manager.
    static constexpr int kFirstLevelManagerSlot = 20;

    // A record with one reference (the creator's), a fresh handle, state 0 and no managers. The
    // name is the last path component without its extension.
    static TevraScene* Create(MemLabelId label, const core::string& path, const core::string& sharedAssetsName,
                              const GUID& guid, int32_t buildIndex);

    void Retain();
    // Drops one reference; the last destroys the record (its physics scenes first).
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_acquire); }

    MemLabelId GetMemoryLabel() const { return m_Label; }
    int32_t GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    const char* GetName() const { return m_Name.c_str(); }
    const core::string& GetSharedAssetsName() const { return m_SharedAssetsName; }
    const GUID& GetGUID() const { return m_GUID; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    State GetState() const { return m_State; }
    void SetState(State state) { m_State = state; }
    uint64_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint64_t mask) { m_CullingMask = mask; }

    // --- Per-scene managers (manager-context slots 20 to 23) ---
    // The object of the slot's manager ID; null for 0, an unresolvable ID or a slot out of range.
    Object* GetLevelManager(int slot) const;
    int32_t GetLevelManagerID(int index) const { return m_LevelManagers[index]; }
    // Takes the managers from bucket 0 of the queue (one per slot; a second one of a kind is
    // reported and ignored) and produces a default manager for every slot still empty.
    void RegisterLevelManagers(AwakeFromLoadQueue& queue);
    // Stores every manager that resolves into its context slot; the others leave theirs as is.
    void InstallLevelManagers();
    // Destroys the four managers and forgets their IDs.
    void DestroyLevelManagers();

    // --- Roots ---
    // Appends the transform (which must be in no root list) and points it at this scene.
    void AddRootTransform(Transform& transform);
    // Takes the transform out of this scene's list and clears its scene; nothing when it is not
    // listed here.
    void RemoveRootTransform(Transform& transform);
    // Unlinks every root (each forgets the scene), destroying nothing.
    void DetachAllRoots();
    // Points every root at the destination and moves the whole list onto the tail of its list.
    void MoveAllRootsTo(TevraScene& destination);
    List<Transform>& GetRootTransforms() { return m_Roots; }
    size_t GetRootCount() const;
    bool IsRootOfThisScene(const Transform& transform) const;

    // A game object's root moved from oldScene to newScene (either may be null): the
    // root-moved callbacks run, and an active game object whose physics scene changes is
    // deactivated and activated again so that its physics objects follow.
    static void OnRootMovedBetweenScenes(GameObject& gameObject, TevraScene* newScene, TevraScene* oldScene);

    // --- Other objects of the scene (neither game objects, components nor managers) ---
    dynamic_array<int32_t>& GetSceneObjects() { return m_SceneObjects; }
    // Destroys every object of the list that still exists.
    void DestroySceneObjects();

    // --- Physics scenes: 0 until created, -1 after destruction ---
    int32_t GetPhysicsSceneHandle() const { return m_PhysicsSceneHandle; }
    int32_t GetPhysics2DSceneHandle() const { return m_Physics2DSceneHandle; }
    // Bit 0: an own 2D physics scene (when a 2D interface exists); bit 1: an own 3D scene.
    void CreatePhysicsScenes(int32_t localPhysicsMode);

private:
    TevraScene(MemLabelId label, int32_t handle, const core::string& path, const core::string& sharedAssetsName,
               const GUID& guid, int32_t buildIndex);
    ~TevraScene();
    TevraScene(const TevraScene&) = delete;
    TevraScene& operator=(const TevraScene&) = delete;
    void DestroyPhysicsScenes();

    MemLabelId m_Label;
    std::atomic<int32_t> m_ReferenceCount;
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsName;
    GUID m_GUID;
    int32_t m_BuildIndex;
    State m_State;
    int32_t m_LevelManagers[kLevelManagerCount];
    List<Transform> m_Roots;
    int32_t m_PhysicsSceneHandle;
    int32_t m_Physics2DSceneHandle;
    dynamic_array<int32_t> m_SceneObjects;
    uint64_t m_CullingMask;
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
