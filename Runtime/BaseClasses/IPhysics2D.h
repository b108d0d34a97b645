#pragma once
// The 2D physics module's interface to the core, as far as scenes use it (see IPhysics.h).
// Reached through GetPhysics2DInterface (ModuleInterfaces.h), null while no 2D physics module is
// registered.
#include <cstdint>

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    virtual int32_t CreatePhysicsScene() = 0;
    virtual void DestroyPhysicsScene(int32_t handle) = 0;
    virtual int32_t GetDefaultPhysicsSceneHandle() = 0;
};
