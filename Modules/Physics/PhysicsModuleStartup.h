#pragma once
// The physics module's start-up and shutdown with the engine (the class initialise and cleanup
// hooks of PhysicsManager): the kit's foundation, physics, extension and cooking objects over
// the engine's adapters, the default physics scene (handle 0), the transform change systems of
// physics objects and the global callbacks; shutdown undoes it in reverse. Either may run again
// later in the same process. Main thread only.
#include <cstdint>

void InitializePhysicsModule();
void CleanupPhysicsModule();
// Set at the end of start-up, cleared first thing at shutdown.
bool IsPhysicsModuleReady();

// The transform change systems physics objects register interest with (-1 while the module is
// down or when the dispatch had no free system).
struct PhysicsTransformSystems
{
    int32_t colliderScale = -1;            // "gColliderChangeHandle_S"
    int32_t colliderPositionRotation = -1; // "gColliderChangeHandle_TR"
    int32_t bodyPosition = -1;             // "gBodyChangeHandleT"
    int32_t bodyRotation = -1;             // "gBodyChangeHandleR"
    int32_t bodyAnimation = -1;            // "gBodyPhysisAnimationHandle"
    int32_t colliderHierarchy = -1;        // "gColliderHierarchyChangeHandle"
    int32_t bodyHierarchy = -1;            // "gRigidbodyHierarchyChangeHandle"
};
const PhysicsTransformSystems& GetPhysicsTransformSystems();

// Re-creates, under their handles, the kit objects of every physics scene that holds no actor
// (after a scene unload), then gives the kit's first material the default material's values
// again.
void RecreateEmptyPhysicsScenes();

class CompletionTask;
// The task every simulation step waits on.
CompletionTask& GetPhysicsCompletionTask();
