/*
 * Ends a material's life by reference count and combines two materials' values. The creator's
 * release() and the shapes' releaseReference() lower the same count, and the call that brings it
 * to zero runs destroy().
 */
#include "Platform/PhysicsKit/PxMaterial.h"
#include <algorithm>
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxPhysics.h"

namespace physx
{
PxMaterial::PxMaterial(float staticFriction, float dynamicFriction, float restitution)
    : m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
{
}

void PxMaterial::release()
{
    // Without this flag a second release would take a reference that belongs to a shape.
    if (m_CreatorReleased)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxMaterial::release: the material was already released");
        return;
    }
    m_CreatorReleased = true;
    releaseReference();
}

void PxMaterial::releaseReference()
{
    // The zero test keeps the unsigned count from wrapping.
    if (m_References == 0 || --m_References > 0)
        return;
    destroy();
}

void PxMaterial::destroy()
{
    if (PxPhysics* physics = PxGetPhysicsPtr())
        physics->removeMaterial(this);
    kit::Delete(this);
}

float PxCombineMaterialValues(float a, PxCombineMode::Enum modeA, float b, PxCombineMode::Enum modeB)
{
    // The enum's order is the precedence: 0.5 with eAVERAGE and 0.8 with eMULTIPLY give 0.4, not
    // 0.65.
    switch (std::max(modeA, modeB))
    {
        case PxCombineMode::eMIN: return std::min(a, b);
        case PxCombineMode::eMULTIPLY: return a * b;
        case PxCombineMode::eMAX: return std::max(a, b);
        case PxCombineMode::eAVERAGE:
        default: return (a + b) * 0.5f;
    }
}
} // namespace physx
