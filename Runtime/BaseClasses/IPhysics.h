#pragma once
// The 3D physics module's interface to the rest of the engine: other subsystems reach physics
// only through it. Fetched with GetPhysicsInterface (ModuleInterfaces.h) each time; null while
// no physics module is registered, and every caller checks. Main thread only.
//
//   if (IPhysics* physics = GetPhysicsInterface())
//       handle = physics->CreatePhysicsScene();
#include <cstdint>
#include "Runtime/Math/Vector3.h"

class GameObject;

class IPhysics
{
public:
    IPhysics() = default;
    IPhysics(const IPhysics&) = delete;
    IPhysics& operator=(const IPhysics&) = delete;
    virtual ~IPhysics() {}

    // The project's gravity.
    virtual Vector3f GetGravity() = 0;
    // Frees a block of the global allocation operator; nothing for null.
    virtual void DeleteBuffer(void* buffer) = 0;
    // Whether readers of kit poses first push pending transform changes into the kit.
    virtual bool GetAutoSyncTransforms() = 0;
    virtual void SetAutoSyncTransforms(bool value) = 0;
    // A new empty physics scene (a scene that asks for its own); its handle.
    virtual int32_t CreatePhysicsScene() = 0;
    // Releases a scene made by CreatePhysicsScene; unknown handles do nothing.
    virtual void ReleasePhysicsScene(int32_t handle) = 0;
    virtual bool IsDefaultPhysicsScene(int32_t handle) = 0;
    // The handle of the scene that objects without a scene of their own live in.
    virtual int32_t GetDefaultPhysicsSceneHandle() = 0;
    // The handle stored in the runtime scene that holds the game object; the default scene's
    // handle when it belongs to none.
    virtual int32_t GetPhysicsSceneHandle(const GameObject& gameObject) = 0;
};
