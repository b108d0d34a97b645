#pragma once
// A physics scene: the engine's record around one kit scene, named by a handle that is never
// reused while the module runs. The default scene (handle 0 after start-up) holds every object
// whose runtime scene has no physics scene of its own.
//
//   PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
//   scene->kitScene->getNbActors(physx::PxActorTypeFlag::eRIGID_STATIC);
//
// Main thread only, except the pair filter the kit runs during a step.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

namespace physx
{
class PxControllerManager;
class PxMaterial;
class PxScene;
} // namespace physx

class GameObject;
class SimulationCallbackReceiver;

struct PhysicsScene
{
    explicit PhysicsScene(int32_t sceneHandle);
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    MemLabelId label;
    int32_t handle;
    physx::PxScene* kitScene = nullptr;
    physx::PxControllerManager* controllerManager = nullptr;
    physx::PxMaterial* sceneMaterial = nullptr; // static and dynamic friction 1, restitution 0.01
    SimulationCallbackReceiver* callbackReceiver = nullptr;
    dynamic_array<uint32_t> regionIDs; // the kit's IDs of the world regions (broad-phase type 1)
    double lastStepTime = 0.0;
    float lastStepLength = 0.0f;
    bool simulating = false;
};

// The scene a handle names, or null.
PhysicsScene* GetPhysicsScene(int32_t handle);
// The physics scene of the runtime scene that holds the game object's transform; the default
// scene for objects in no runtime scene.
PhysicsScene* GetPhysicsSceneForGameObject(const GameObject& gameObject);
int32_t GetPhysicsSceneHandleForGameObject(const GameObject& gameObject);
// -1 while the module is down.
int32_t GetDefaultPhysicsSceneHandle();
// A new empty scene under the next handle; -1 while the module is down.
int32_t CreatePhysicsSceneInRegistry();
// Releases the scene's kit objects and forgets it; unknown handles do nothing.
void ReleasePhysicsSceneInRegistry(int32_t handle);
// Every registered scene, in no particular order.
template <class Function>
void ForEachPhysicsScene(Function&& function);

// --- Inside the module ---
// Creates the kit scene and its companions with the manager's settings; false when the kit
// refuses (logged).
bool CreatePhysicsSceneKitObjects(PhysicsScene& scene);
void ReleasePhysicsSceneKitObjects(PhysicsScene& scene);
// The list the template walks.
void GetRegisteredPhysicsScenes(dynamic_array<PhysicsScene*>& scenes);

template <class Function>
void ForEachPhysicsScene(Function&& function)
{
    dynamic_array<PhysicsScene*> scenes(kMemTempAlloc);
    GetRegisteredPhysicsScenes(scenes);
    for (PhysicsScene* scene : scenes)
        function(*scene);
}
