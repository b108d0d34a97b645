/*
 * Pairs creation through kit::New with release through kit::Delete; the manager's bool argument is
 * ignored.
 */
#include "Platform/PhysicsKit/PxControllerManager.h"
#include "Platform/PhysicsKit/KitServices.h"

namespace physx
{
void PxControllerManager::release()
{
    kit::Delete(this);
}

PxControllerManager* PxCreateControllerManager(PxScene& scene, bool)
{
    return kit::New<PxControllerManager>(scene);
}
} // namespace physx
