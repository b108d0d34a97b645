#include "Platform/PhysicsKit/PxRigidActor.h"
#include <algorithm>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"

namespace physx
{
PxRigidActor::PxRigidActor(PxActorType::Enum type, const PxTransform& pose) : m_Type(type)
{
    m_Compound = new btCompoundShape(true, 0);
    const float mass = type == PxActorType::eRIGID_DYNAMIC ? 1.0f : 0.0f;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, m_Compound);
    m_Body = new btRigidBody(info);
    m_Body->setWorldTransform(kit::ToBullet(pose));
    m_Body->setUserPointer(this);
}

PxRigidActor::~PxRigidActor()
{
    delete m_Body;
    delete m_Compound;
}

PxTransform PxRigidActor::getGlobalPose() const
{
    return kit::FromBullet(m_Body->getWorldTransform());
}

void PxRigidActor::setGlobalPose(const PxTransform& pose)
{
    m_Body->setWorldTransform(kit::ToBullet(pose));
    m_Body->activate(true);
}

bool PxRigidActor::attachShape(PxShape& shape)
{
    if (shape.getActor() != nullptr)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxRigidActor::attachShape: the shape belongs to an actor");
        return false;
    }
    if (m_Scene != nullptr && m_Scene->isSimulating())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxRigidActor::attachShape: the scene is simulating");
        return false;
    }
    m_Shapes.push_back(&shape);
    shape.setActor(this);
    shapesChanged();
    return true;
}

void PxRigidActor::detachShape(PxShape& shape, bool)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidActor::detachShape: the shape is not attached here");
        return;
    }
    m_Shapes.erase(found);
    shape.setActor(nullptr);
    shapesChanged();
    shape.release();
}

uint32_t PxRigidActor::getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    for (uint32_t i = startIndex; i < m_Shapes.size() && written < bufferSize; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

void PxRigidActor::shapesChanged()
{
    if (m_Scene != nullptr)
        m_Scene->RemoveBody(*this);
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    for (PxShape* shape : m_Shapes)
        m_Compound->addChildShape(kit::ToBullet(shape->getLocalPose()), shape->getBulletShape());
    updateMassProperties();
    if (m_Scene != nullptr)
        m_Scene->AddBody(*this);
}

void PxRigidActor::release()
{
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    while (!m_Shapes.empty())
    {
        PxShape* shape = m_Shapes.back();
        m_Shapes.pop_back();
        shape->setActor(nullptr);
        shape->release();
    }
    kit::Delete(this);
}

PxRigidStatic::PxRigidStatic(const PxTransform& pose) : PxRigidActor(PxActorType::eRIGID_STATIC, pose) {}

PxRigidDynamic::PxRigidDynamic(const PxTransform& pose) : PxRigidActor(PxActorType::eRIGID_DYNAMIC, pose)
{
    m_Body->setActivationState(DISABLE_DEACTIVATION);
    updateMassProperties();
}

void PxRigidDynamic::setMass(float mass)
{
    if (!(mass > 0.0f))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setMass: the mass must be greater than zero");
        return;
    }
    m_Mass = mass;
    updateMassProperties();
}

void PxRigidDynamic::updateMassProperties()
{
    btVector3 inertia(0, 0, 0);
    if (m_Compound->getNumChildShapes() > 0)
        m_Compound->calculateLocalInertia(m_Mass, inertia);
    else
        inertia = btVector3(m_Mass, m_Mass, m_Mass);
    m_Body->setMassProps(m_Mass, inertia);
    m_Body->updateInertiaTensor();
}

void PxRigidDynamic::setLinearVelocity(const PxVec3& velocity)
{
    m_Body->setLinearVelocity(kit::ToBullet(velocity));
}

PxVec3 PxRigidDynamic::getLinearVelocity() const
{
    return kit::FromBullet(m_Body->getLinearVelocity());
}

void PxRigidDynamic::setAngularVelocity(const PxVec3& velocity)
{
    m_Body->setAngularVelocity(kit::ToBullet(velocity));
}

PxVec3 PxRigidDynamic::getAngularVelocity() const
{
    return kit::FromBullet(m_Body->getAngularVelocity());
}
} // namespace physx
