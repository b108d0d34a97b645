#pragma once
// The physics module's implementation of IPhysics: it holds nothing and forwards each operation
// to the physics manager and the scene registry. A start-up callback of the engine's modules
// installs one (physics label) with SetPhysicsInterface; the module's cleanup removes it.
#include "Runtime/BaseClasses/IPhysics.h"

class PhysicsModule : public IPhysics
{
public:
    Vector3f GetGravity() override;
    void DeleteBuffer(void* buffer) override;
    bool GetAutoSyncTransforms() override;
    void SetAutoSyncTransforms(bool value) override;
    int32_t CreatePhysicsScene() override;
    void ReleasePhysicsScene(int32_t handle) override;
    bool IsDefaultPhysicsScene(int32_t handle) override;
    int32_t GetDefaultPhysicsSceneHandle() override;
    int32_t GetPhysicsSceneHandle(const GameObject& gameObject) override;
};

// Adds the module to the module registry and installs the interface; later calls do nothing.
void RegisterModule_Physics();
// Removes and frees the interface (the module registry's cleanup phase).
void PhysicsModuleCleanup();
