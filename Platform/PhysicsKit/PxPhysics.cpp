/*
 * Guards the one physics object of the process and makes everything else through it.
 * PxCreatePhysics checks its arguments and stores the object in s_Physics, which PxInitExtensions
 * and release() compare against. Methods that check their input report a bad one and return null;
 * otherwise the create methods hand out a new object. Materials alone are also listed in
 * m_Materials, which release() empties before the object deletes itself.
 */
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxCollisionMeshes.h"
#include <algorithm>
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxFoundation.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"

namespace physx
{
namespace
{
PxPhysics* s_Physics = nullptr;
bool s_ExtensionsInitialized = false;
} // namespace

PxPhysics::PxPhysics(PxFoundation& foundation, const PxTolerancesScale& scale)
    : m_Foundation(foundation), m_Scale(scale)
{
}

PxScene* PxPhysics::createScene(const PxSceneDesc& desc)
{
    if (!desc.isValid())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createScene: the scene descriptor is not valid");
        return nullptr;
    }
    return kit::New<PxScene>(desc);
}

PxMaterial* PxPhysics::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    // The comparisons are negated so that NaN fails them too: NaN >= 0 is false. An infinite
    // friction passes, while restitution is bounded on both sides.
    if (!(staticFriction >= 0.0f) || !(dynamicFriction >= 0.0f) || !(restitution >= 0.0f && restitution <= 1.0f))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxPhysics::createMaterial: frictions must not be negative and restitution must lie in 0..1");
        return nullptr;
    }
    PxMaterial* material = kit::New<PxMaterial>(staticFriction, dynamicFriction, restitution);
    m_Materials.push_back(material);
    return material;
}

uint32_t PxPhysics::getMaterials(PxMaterial** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    // Pages through the list: with 5 materials, a buffer of 2 and startIndex 4, one pointer is
    // written. A startIndex past the end writes none.
    for (uint32_t i = startIndex; i < m_Materials.size() && written < bufferSize; ++i)
        buffer[written++] = m_Materials[i];
    return written;
}

// Erasing keeps the order of the others, so taking out the first entry makes the second the new
// first. An unlisted material is ignored.
void PxPhysics::removeMaterial(PxMaterial* material)
{
    auto found = std::find(m_Materials.begin(), m_Materials.end(), material);
    if (found != m_Materials.end())
        m_Materials.erase(found);
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    return kit::New<PxRigidStatic>(pose);
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    return kit::New<PxRigidDynamic>(pose);
}

PxShape* PxPhysics::createShape(const PxGeometry& geometry, const PxMaterial* material, bool, PxShapeFlags flags)
{
    if (material == nullptr)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createShape: the material is null");
        return nullptr;
    }
    PxGeometryHolder holder;
    if (!holder.storeAny(geometry))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxPhysics::createShape: invalid geometry");
        return nullptr;
    }
    // Either flag alone is accepted, and so is neither, as for a shape used in queries only.
    if ((flags & PxShapeFlag::eTRIGGER_SHAPE) != 0 && (flags & PxShapeFlag::eSIMULATION_SHAPE) != 0)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxPhysics::createShape: a shape cannot be a trigger and a simulation shape at once");
        return nullptr;
    }
    return kit::New<PxShape>(holder, const_cast<PxMaterial*>(material), flags);
}

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    return ReadCookedConvexMesh(stream);
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    return ReadCookedTriangleMesh(stream);
}

PxPhysicsInsertionCallback& PxPhysics::getPhysicsInsertionCallback()
{
    // Meshes live by their reference counts; the physics object keeps no list of them.
    struct Insertion : PxPhysicsInsertionCallback
    {
        void insert(PxBase&) override {}
    };
    // One stateless instance serves all callers, so the reference stays valid after the physics
    // object is released.
    static Insertion s_Insertion;
    return s_Insertion;
}

// Does nothing on an object that is not the current one. The material loop needs destroy() to
// shrink m_Materials, by way of removeMaterial, or it would not end; so it must run while this
// object is still alive.
void PxPhysics::release()
{
    if (s_Physics != this)
        return;
    // Materials the host forgot are the kit's to free.
    while (!m_Materials.empty())
        m_Materials.back()->destroy();
    s_Physics = nullptr;
    kit::Delete(this);
}

PxPhysics* PxCreatePhysics(uint32_t version, PxFoundation& foundation, const PxTolerancesScale& scale, bool, PxPvd*)
{
    if (PxGetFoundationPtr() != &foundation)
        return nullptr;
    if (version != PX_PHYSICS_VERSION)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxCreatePhysics: version 0x%08x is not this kit's", version);
        return nullptr;
    }
    if (s_Physics != nullptr)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxCreatePhysics: a physics object already exists");
        return nullptr;
    }
    // Negated for NaN, and zero is refused as well: each scale must be strictly positive.
    if (!(scale.length > 0.0f) || !(scale.mass > 0.0f) || !(scale.speed > 0.0f))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxCreatePhysics: the tolerance scale is not valid");
        return nullptr;
    }
    s_Physics = kit::New<PxPhysics>(foundation, scale);
    return s_Physics;
}

PxPhysics* PxGetPhysicsPtr()
{
    return s_Physics;
}

bool PxInitExtensions(PxPhysics& physics, PxPvd*)
{
    // Extensions can be started only for the live physics object; starting them twice changes
    // nothing.
    if (s_Physics != &physics)
        return false;
    s_ExtensionsInitialized = true;
    return true;
}

void PxCloseExtensions()
{
    s_ExtensionsInitialized = false;
}

bool PxAreExtensionsInitialized()
{
    return s_ExtensionsInitialized;
}
} // namespace physx
