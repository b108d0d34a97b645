#include "Platform/PhysicsKit/PxCooking.h"
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxFoundation.h"

namespace physx
{
void PxCooking::release()
{
    kit::Delete(this);
}

PxCooking* PxCreateCooking(uint32_t version, PxFoundation& foundation, const PxCookingParams& params)
{
    if (PxGetFoundationPtr() != &foundation)
        return nullptr;
    if (version != PX_PHYSICS_VERSION)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxCreateCooking: version 0x%08x is not this kit's", version);
        return nullptr;
    }
    return kit::New<PxCooking>(params);
}
} // namespace physx
