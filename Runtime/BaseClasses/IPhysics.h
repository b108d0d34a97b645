#pragma once
// The 3D physics module's interface to the core, as far as scenes use it: a scene that asks for
// its own physics scene gets one, and gives it back when it is destroyed. Reached through
// GetPhysicsInterface (ModuleInterfaces.h), null while no physics module is registered.
#include <cstdint>

class IPhysics
{
public:
    virtual ~IPhysics() {}
    // A new physics scene; its handle.
    virtual int32_t CreatePhysicsScene() = 0;
    virtual void DestroyPhysicsScene(int32_t handle) = 0;
    // The handle of the scene that objects without a scene of their own live in.
    virtual int32_t GetDefaultPhysicsSceneHandle() = 0;
};
