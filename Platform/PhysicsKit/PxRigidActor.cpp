/*
 * Wraps one Bullet rigid body per actor and keeps its collision shape, mass, pose and flags in
 * step with what the host sets. Bullet's body sits at the centre of mass, so BodyPose and
 * getGlobalPose convert between that and the actor's own pose. Attaching or detaching a shape goes
 * through shapesChanged, which takes the body out of its scene, rebuilds the compound, renews the
 * mass properties and puts it back. Dynamic actors add forces, sleep and kinematic targets, and
 * updateMassProperties is where their mass, inertia and continuous detection reach Bullet.
 */
#include "Platform/PhysicsKit/PxRigidActor.h"
#include <algorithm>
#include <cmath>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"

namespace physx
{
namespace
{
// Within rounding of the identity: a collider's pose relative to its body's, computed from two
// world poses, is rarely exactly the identity.
bool IsIdentity(const PxTransform& pose)
{
    constexpr float kTolerance = 1e-6f;
    // The sign of w is ignored because q and -q are the same rotation: (0, 0, 0, -1) passes.
    return std::fabs(pose.p.x) <= kTolerance && std::fabs(pose.p.y) <= kTolerance && std::fabs(pose.p.z) <= kTolerance &&
           std::fabs(pose.q.x) <= kTolerance && std::fabs(pose.q.y) <= kTolerance && std::fabs(pose.q.z) <= kTolerance &&
           std::fabs(pose.q.w) >= 1.0f - kTolerance;
}

// Spheres and boxes exactly; meshes and fields by the volume of their local bounds.
btScalar ShapeVolume(const PxShape& shape)
{
    const PxGeometryHolder& geometry = shape.getGeometry();
    if (geometry.getType() == PxGeometryType::eSPHERE)
    {
        const btScalar r = geometry.sphere().radius;
        return btScalar(4.0 / 3.0 * SIMD_PI) * r * r * r;
    }
    if (geometry.getType() == PxGeometryType::eBOX)
    {
        const PxVec3& h = geometry.box().halfExtents;
        return 8 * h.x * h.y * h.z;
    }
    if (shape.getBulletShape() == nullptr)
        return 0;
    btVector3 low, high;
    shape.getBulletShape()->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 size = high - low;
    return std::max<btScalar>(size.x() * size.y() * size.z(), 0);
}
} // namespace

PxRigidActor::PxRigidActor(PxActorType::Enum type, const PxTransform& pose) : m_Type(type)
{
    m_Compound = new btCompoundShape(true, 0);
    // Bullet treats a body of zero mass as static, so a dynamic actor starts with 1 until
    // updateMassProperties sets the real mass.
    const float mass = type == PxActorType::eRIGID_DYNAMIC ? 1.0f : 0.0f;
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, m_Compound);
    m_Body = new btRigidBody(info);
    m_Body->setWorldTransform(BodyPose(pose));
    m_Body->setUserPointer(this);
}

// Places the body at the centre of mass: an unrotated actor at (5, 0, 0) with its centre at (0, 1,
// 0) has its body at (5, 1, 0). getGlobalPose undoes this with the inverse, so the two must change
// together.
btTransform PxRigidActor::BodyPose(const PxTransform& actorPose) const
{
    if (m_CMassAtOrigin)
        return kit::ToBullet(actorPose);
    return kit::ToBullet(actorPose) * kit::ToBullet(m_CMassLocalPose);
}

PxRigidActor::~PxRigidActor()
{
    // Bullet owns neither the body's shape nor a compound's children. The body goes first because
    // it may still point at the compound; the child shapes belong to the PxShape objects.
    delete m_Body;
    delete m_Compound;
}

PxTransform PxRigidActor::getGlobalPose() const
{
    if (m_CMassAtOrigin)
        return kit::FromBullet(m_Body->getWorldTransform());
    return kit::FromBullet(m_Body->getWorldTransform() * kit::ToBullet(m_CMassLocalPose).inverse());
}

void PxRigidActor::setGlobalPose(const PxTransform& pose)
{
    m_Body->setWorldTransform(BodyPose(pose));
    // Bullet gives a kinematic body the velocity that carries it from its last pose to this one
    // over the next step; a pose set from outside is a teleport, not a motion.
    if (m_Body->isKinematicObject())
        m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    m_Body->activate(true);
    // Queries before the next step find the actor where it is now.
    if (m_Scene != nullptr && !m_Scene->isSimulating())
        m_Scene->UpdateBodyBounds(*this);
}

// A shape belongs to one actor at a time. It is appended to the list and the compound is rebuilt
// at once, since shapeOfChild relies on both having the same order.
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
    if (m_Scene != nullptr)
        m_Scene->ShapeRemoved(shape);
    m_Shapes.erase(found);
    shape.setActor(nullptr);
    shapesChanged();
    // Comes last: it may free the shape, and until shapesChanged has run the compound still points
    // at the shape's Bullet shape.
    shape.release();
}

PxShape* PxRigidActor::shapeOfChild(int childIndex) const
{
    // Without the compound there is no child to number, so the index is ignored and the only shape
    // is returned.
    if (m_Body->getCollisionShape() != m_Compound)
        return m_Shapes.size() == 1 ? m_Shapes[0] : nullptr;
    return childIndex >= 0 && static_cast<size_t>(childIndex) < m_Shapes.size() ? m_Shapes[static_cast<size_t>(childIndex)]
                                                                                : nullptr;
}

uint32_t PxRigidActor::getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex) const
{
    uint32_t written = 0;
    for (uint32_t i = startIndex; i < m_Shapes.size() && written < bufferSize; ++i)
        buffer[written++] = m_Shapes[i];
    return written;
}

// The size test comes first because the next one reads m_Shapes[0]. The shape's own pose is lost
// without a compound, hence the identity test; an offset within its tolerance is dropped.
bool PxRigidActor::WantsDirectShape() const
{
    // One shape at the centre of mass needs no compound around it: Bullet then collides the shape
    // itself, which costs far less than a compound pair per touching pair of actors.
    return m_Shapes.size() == 1 && IsIdentity(m_Shapes[0]->getLocalPose()) && m_CMassAtOrigin;
}

// Needs one compound child per shape, in list order; callers check the count. Each local pose is
// moved into the frame of the centre of mass: with the centre at (0, 1, 0), a shape at (0, 3, 0)
// becomes a child at (0, 2, 0).
void PxRigidActor::PlaceCompoundChildren()
{
    const btTransform fromCentre =
        m_CMassAtOrigin ? btTransform::getIdentity() : kit::ToBullet(m_CMassLocalPose).inverse();
    const int count = m_Compound->getNumChildShapes();
    for (int i = 0; i < count; ++i)
        m_Compound->updateChildTransform(i, fromCentre * kit::ToBullet(m_Shapes[static_cast<size_t>(i)]->getLocalPose()),
                                         i + 1 == count);
}

// Rebuilds the collision shape from m_Shapes. The body leaves the scene first, because Bullet
// keeps bounds, pairs and contacts for the old shape, and returns once shape, flags and mass are
// final.
void PxRigidActor::shapesChanged()
{
    if (m_Scene != nullptr)
        m_Scene->RemoveBody(*this);
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    const btTransform fromCentre =
        m_CMassAtOrigin ? btTransform::getIdentity() : kit::ToBullet(m_CMassLocalPose).inverse();
    // The compound is filled even when the body will use the shape directly: a dynamic actor's
    // inertia is computed from it, and shapePoseChanged compares its child count.
    for (PxShape* shape : m_Shapes)
        m_Compound->addChildShape(fromCentre * kit::ToBullet(shape->getLocalPose()), shape->getBulletShape());
    const bool direct = WantsDirectShape();
    m_Body->setCollisionShape(direct ? m_Shapes[0]->getBulletShape() : static_cast<btCollisionShape*>(m_Compound));
    // An actor of triggers alone never pushes anything: Bullet's solver and its continuous
    // sweeps leave it out, while its overlaps are still found for the reports.
    bool simulates = false;
    for (const PxShape* shape : m_Shapes)
        simulates = simulates || (shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0;
    const int flags = m_Body->getCollisionFlags();
    m_Body->setCollisionFlags(simulates || m_Shapes.empty() ? (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE)
                                                            : (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE));
    updateMassProperties();
    if (m_Scene != nullptr)
        m_Scene->AddBody(*this);
}

// Moves the shape in place when it can, so the body stays in the scene and keeps its contacts. A
// lone shape moved off the identity, or back onto it, can switch the body between direct shape and
// compound, which needs the full rebuild.
void PxRigidActor::shapePoseChanged(PxShape&)
{
    if (m_Scene != nullptr && m_Scene->isSimulating())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxShape::setLocalPose: the scene is simulating");
        return;
    }
    const bool direct = m_Body->getCollisionShape() != m_Compound;
    if (direct != WantsDirectShape() || m_Compound->getNumChildShapes() != static_cast<int>(m_Shapes.size()))
    {
        shapesChanged(); // the collision shape itself changes
        return;
    }
    PlaceCompoundChildren();
    updateMassProperties();
    if (m_Scene != nullptr)
        m_Scene->UpdateBodyBounds(*this);
}

// The actor leaves the scene while its shapes are still listed. Each shape is unlinked before its
// release(), which may free it, and the compound is not rebuilt since it dies with the actor.
// Nothing may touch the object after kit::Delete.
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
    // Passes the default through the setter so that Bullet's speed thresholds agree with it.
    setSleepThreshold(m_SleepThreshold);
    updateMassProperties();
}

void PxRigidDynamic::setMass(float mass)
{
    // Written so that NaN is refused as well. An inertia set by hand is kept when the mass
    // changes; a computed one follows the new mass.
    if (!(mass > 0.0f) || !std::isfinite(mass))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setMass: the mass must be greater than zero");
        return;
    }
    m_Mass = mass;
    updateMassProperties();
}

void PxRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& inertia)
{
    const bool valid = std::isfinite(inertia.x) && std::isfinite(inertia.y) && std::isfinite(inertia.z) &&
                       inertia.x >= 0.0f && inertia.y >= 0.0f && inertia.z >= 0.0f;
    if (!valid)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxRigidDynamic::setMassSpaceInertiaTensor: components must be finite and not negative");
        return;
    }
    m_Inertia = inertia;
    m_ExplicitInertia = true;
    updateMassProperties();
}

PxVec3 PxRigidDynamic::getMassSpaceInertiaTensor() const
{
    // Read from Bullet, a kinematic body's inertia is zero; one set by hand is returned even then.
    return m_ExplicitInertia ? m_Inertia : kit::FromBullet(m_Body->getLocalInertia());
}

// Sends mass and inertia to Bullet. Inertia set by hand wins; next comes the compound's, which
// Bullet takes from the box around all children; with no shapes each axis gets m_Mass, a radius of
// gyration of 1. The kinematic branch leaves m_Mass and m_Inertia alone, so a body that turns
// dynamic again gets them back.
void PxRigidDynamic::updateMassProperties()
{
    if (isKinematic())
    {
        // Bullet moves kinematic bodies only through their pose: infinite mass.
        m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
        m_Body->updateInertiaTensor();
        UpdateContinuousDetection();
        return;
    }
    btVector3 inertia(0, 0, 0);
    if (m_ExplicitInertia)
        inertia = kit::ToBullet(m_Inertia);
    else if (m_Compound->getNumChildShapes() > 0)
        m_Compound->calculateLocalInertia(m_Mass, inertia);
    else
        inertia = btVector3(m_Mass, m_Mass, m_Mass);
    // A zero component gives a zero inverse inertia: the body cannot turn about that axis.
    m_Body->setMassProps(m_Mass, inertia);
    m_Body->updateInertiaTensor();
    UpdateContinuousDetection();
}

// Sets the distance per step above which Bullet sweeps the body, and the sphere it sweeps. Bounds
// of 1 x 0.5 x 2 have a smallest half of 0.25: threshold 0.25, radius 0.2. A threshold of 0 turns
// the sweep off, which is what a kinematic or shapeless body gets, or one without either flag.
void PxRigidDynamic::UpdateContinuousDetection()
{
    const bool wanted = (m_BodyFlags & (PxRigidBodyFlag::eENABLE_CCD | PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD)) != 0 &&
                        !isKinematic() && !m_Shapes.empty();
    btScalar smallestHalf = 0;
    if (wanted)
    {
        btVector3 low, high;
        m_Body->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 half = (high - low) * btScalar(0.5);
        smallestHalf = std::max<btScalar>(half[half.minAxis()], 0);
    }
    // Bullet sweeps only convex collision shapes: a body of one shape at its centre of mass.
    m_Body->setCcdMotionThreshold(smallestHalf);
    m_Body->setCcdSweptSphereRadius(smallestHalf * btScalar(0.8));
}

void PxRigidDynamic::setMaxAngularVelocity(float velocity)
{
    if (!(velocity >= 0.0f) || !std::isfinite(velocity))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxRigidDynamic::setMaxAngularVelocity: must be finite and not negative");
        return;
    }
    m_MaxAngularVelocity = velocity;
}

void PxRigidDynamic::setMaxDepenetrationVelocity(float velocity)
{
    if (!(velocity > 0.0f) || std::isnan(velocity))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER,
                      "PxRigidDynamic::setMaxDepenetrationVelocity: must be greater than zero");
        return;
    }
    m_MaxDepenetrationVelocity = velocity;
}

void PxRigidDynamic::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    m_Body->setLinearVelocity(kit::ToBullet(velocity));
    if (autowake && !isKinematic())
        wakeUp();
}

PxVec3 PxRigidDynamic::getLinearVelocity() const
{
    return kit::FromBullet(m_Body->getLinearVelocity());
}

void PxRigidDynamic::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    m_Body->setAngularVelocity(kit::ToBullet(velocity));
    if (autowake && !isKinematic())
        wakeUp();
}

PxVec3 PxRigidDynamic::getAngularVelocity() const
{
    return kit::FromBullet(m_Body->getAngularVelocity());
}

void PxRigidDynamic::setLinearDamping(float damping)
{
    // Bullet sets both dampings in one call, so the other is passed back unchanged. It also clamps
    // them to 0..1: 1.5 reads back as 1. With 0.0f as the first argument of max, NaN becomes 0.
    m_Body->setDamping(std::max(0.0f, damping), m_Body->getAngularDamping());
}

float PxRigidDynamic::getLinearDamping() const
{
    return m_Body->getLinearDamping();
}

void PxRigidDynamic::setAngularDamping(float damping)
{
    m_Body->setDamping(m_Body->getLinearDamping(), std::max(0.0f, damping));
}

float PxRigidDynamic::getAngularDamping() const
{
    return m_Body->getAngularDamping();
}

void PxRigidDynamic::setActorFlag(PxActorFlag::Enum flag, bool value)
{
    m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~flag);
    if (flag != PxActorFlag::eDISABLE_GRAVITY)
        return;
    // The world hands its gravity to bodies as they enter it; take the body out and back in.
    if (m_Scene != nullptr)
        m_Scene->RemoveBody(*this);
    // The flag must be set before AddBody, since Bullet gives world gravity on entry to bodies
    // without it. Gravity from an earlier entry stays on the body, so it is zeroed by hand.
    int bodyFlags = m_Body->getFlags();
    bodyFlags = value ? (bodyFlags | BT_DISABLE_WORLD_GRAVITY) : (bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
    m_Body->setFlags(bodyFlags);
    if (value)
        m_Body->setGravity(btVector3(0, 0, 0));
    if (m_Scene != nullptr)
        m_Scene->AddBody(*this);
}

void PxRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    m_BodyFlags = value ? (m_BodyFlags | flag) : (m_BodyFlags & ~flag);
    if (flag == PxRigidBodyFlag::eENABLE_CCD || flag == PxRigidBodyFlag::eENABLE_SPECULATIVE_CCD)
        UpdateContinuousDetection();
    if (flag != PxRigidBodyFlag::eKINEMATIC)
        return;
    if (m_Scene != nullptr)
        m_Scene->RemoveBody(*this);
    int collisionFlags = m_Body->getCollisionFlags();
    collisionFlags = value ? (collisionFlags | btCollisionObject::CF_KINEMATIC_OBJECT)
                           : (collisionFlags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    m_Body->setCollisionFlags(collisionFlags);
    // A target from before the switch must not move the body afterwards.
    m_HasKinematicTarget = false;
    if (value)
    {
        m_Body->setLinearVelocity(btVector3(0, 0, 0));
        m_Body->setAngularVelocity(btVector3(0, 0, 0));
        m_Body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        // Bullet's setActivationState cannot leave DISABLE_DEACTIVATION; only the forced form can.
        m_Body->forceActivationState(ACTIVE_TAG);
        m_Body->activate(true);
    }
    updateMassProperties();
    if (m_Scene != nullptr)
        m_Scene->AddBody(*this);
}

// Only records the pose, and a second call before the step replaces the first;
// moveToKinematicTarget carries it out.
void PxRigidDynamic::setKinematicTarget(const PxTransform& target)
{
    if (!isKinematic() || m_Scene == nullptr)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION,
                      "PxRigidDynamic::setKinematicTarget: the body must be kinematic and in a scene");
        return;
    }
    m_KinematicTarget = target;
    m_HasKinematicTarget = true;
}

bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!m_HasKinematicTarget)
        return false;
    target = m_KinematicTarget;
    return true;
}

// Applies the target once. Unlike setGlobalPose it leaves the interpolation pose behind, as the
// gap between the two is the motion Bullet measures.
void PxRigidDynamic::moveToKinematicTarget(float)
{
    if (!m_HasKinematicTarget)
        return;
    // Bullet derives the kinematic body's velocity over the step from the pose it had before.
    m_Body->setWorldTransform(BodyPose(m_KinematicTarget));
    m_HasKinematicTarget = false;
}

void PxRigidDynamic::addForce(const PxVec3& force, PxForceMode::Enum mode, bool autowake)
{
    if (isKinematic() || m_Scene == nullptr)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION,
                      "PxRigidDynamic::addForce: the body must be dynamic and in a scene");
        return;
    }
    const btVector3 vector = kit::ToBullet(force);
    // The two mass-independent modes are multiplied by the mass, which Bullet divides out again:
    // at mass 4, a velocity change of 3 is an impulse of 12. Impulses change the velocity at once,
    // forces add up until the step.
    switch (mode)
    {
        case PxForceMode::eIMPULSE: m_Body->applyCentralImpulse(vector); break;
        case PxForceMode::eVELOCITY_CHANGE: m_Body->applyCentralImpulse(vector * m_Mass); break;
        case PxForceMode::eACCELERATION: m_Body->applyCentralForce(vector * m_Mass); break;
        default: m_Body->applyCentralForce(vector); break;
    }
    if (autowake)
        wakeUp();
}

// The position is in world space. With the centre of mass at (0, 1, 0), a force at (1, 1, 0) has
// the lever (1, 0, 0), and Bullet adds the torque lever x force.
void PxRigidDynamic::addForceAtPos(const PxVec3& force, const PxVec3& position, PxForceMode::Enum mode, bool autowake)
{
    if (isKinematic() || m_Scene == nullptr)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION,
                      "PxRigidDynamic::addForceAtPos: the body must be dynamic and in a scene");
        return;
    }
    btVector3 vector = kit::ToBullet(force);
    if (mode == PxForceMode::eVELOCITY_CHANGE || mode == PxForceMode::eACCELERATION)
        vector *= m_Mass;
    // Bullet's body sits at the centre of mass: the lever is measured from there.
    const btVector3 lever = kit::ToBullet(position) - m_Body->getWorldTransform().getOrigin();
    if (mode == PxForceMode::eIMPULSE || mode == PxForceMode::eVELOCITY_CHANGE)
        m_Body->applyImpulse(vector, lever);
    else
        m_Body->applyForce(vector, lever);
    if (autowake)
        wakeUp();
}

void PxRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    if (pose == m_CMassLocalPose)
        return;
    // Read before the centre changes, because getGlobalPose converts with it. The body is later
    // placed from this pose: an unrotated actor at (5, 0, 0) whose centre goes from the origin to
    // (0, 1, 0) has its body moved to (5, 1, 0), and its own pose does not change.
    const PxTransform actorPose = getGlobalPose();
    const bool wasDirect = m_Body->getCollisionShape() != m_Compound;
    m_CMassLocalPose = pose;
    m_CMassAtOrigin = IsIdentity(pose);
    if (m_Scene != nullptr && m_Scene->isSimulating())
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxRigidDynamic::setCMassLocalPose: the scene is simulating");
    else if (wasDirect != WantsDirectShape() || m_Compound->getNumChildShapes() != static_cast<int>(m_Shapes.size()))
        shapesChanged();
    else
    {
        // The children move about the new centre in place: the body keeps its contacts.
        PlaceCompoundChildren();
        updateMassProperties();
    }
    m_Body->setWorldTransform(BodyPose(actorPose));
    // Shifting the centre is no motion: a kinematic body must not get a velocity from it.
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    if (m_Scene != nullptr && !m_Scene->isSimulating())
        m_Scene->UpdateBodyBounds(*this);
}

bool PxRigidDynamic::isSleeping() const
{
    return m_Body->getActivationState() == ISLAND_SLEEPING;
}

void PxRigidDynamic::wakeUp()
{
    if (!isKinematic())
        m_Body->activate(true);
}

void PxRigidDynamic::putToSleep()
{
    if (isKinematic())
        return;
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->clearForces();
    m_Body->setActivationState(ISLAND_SLEEPING);
}

void PxRigidDynamic::setSleepThreshold(float threshold)
{
    if (!(threshold >= 0.0f) || !std::isfinite(threshold))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxRigidDynamic::setSleepThreshold: must be finite and >= 0");
        return;
    }
    m_SleepThreshold = threshold;
    // Mass-normalised kinetic energy e = v^2 / 2 per unit of mass: the speed that stays below it.
    const float speed = std::sqrt(2.0f * threshold);
    // A threshold of 0.005 gives sqrt(0.01) = 0.1, used for both linear and angular speed.
    m_Body->setSleepingThresholds(speed, speed);
}

void PxRigidDynamic::setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations)
{
    m_PositionIterations = std::clamp<uint32_t>(positionIterations, 1, 255);
    m_VelocityIterations = std::clamp<uint32_t>(velocityIterations, 1, 255);
}

void PxRigidDynamic::getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const
{
    positionIterations = m_PositionIterations;
    velocityIterations = m_VelocityIterations;
}

// Returns false, with the body untouched and nothing reported, for a mass that is not positive and
// finite. The inertia ends up set by hand, so later changes of shapes or mass do not recompute it;
// call this again after them.
bool PxRigidBodyExt::setMassAndUpdateInertia(PxRigidDynamic& body, float mass)
{
    if (!(mass > 0.0f) || !std::isfinite(mass))
        return false;
    // The centre of mass is the volume-weighted centroid of the simulation shapes (one density
    // for the whole body), and the inertia is taken about it.
    btVector3 weightedCentre(0, 0, 0);
    btScalar totalVolume = 0;
    for (PxShape* shape : body.shapes())
    {
        if ((shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) == 0)
            continue;
        const btScalar volume = ShapeVolume(*shape);
        weightedCentre += kit::ToBullet(shape->getLocalPose().p) * volume;
        totalVolume += volume;
    }
    // A box of volume 1 at x = 0 and one of volume 8 at x = 9 give 72 / 9 = 8. With no volume the
    // centre goes back to the actor's origin.
    const btVector3 centre = totalVolume > 0 ? weightedCentre / totalVolume : btVector3(0, 0, 0);
    body.setCMassLocalPose(PxTransform(kit::FromBullet(centre), body.getCMassLocalPose().q));
    body.setMass(mass);
    // A compound of its own, because m_Compound also holds shapes that are not for simulation. It
    // borrows the Bullet shapes and frees none of them.
    btCompoundShape simulationShapes(true, 0);
    for (PxShape* shape : body.shapes())
        if ((shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) != 0)
        {
            btTransform aboutCentre = kit::ToBullet(shape->getLocalPose());
            aboutCentre.setOrigin(aboutCentre.getOrigin() - centre);
            simulationShapes.addChildShape(aboutCentre, shape->getBulletShape());
        }
    btVector3 inertia(mass, mass, mass);
    if (simulationShapes.getNumChildShapes() > 0)
        simulationShapes.calculateLocalInertia(mass, inertia);
    // Comes last, so that it overrides the inertia left by the two setters above.
    body.setMassSpaceInertiaTensor(kit::FromBullet(inertia));
    return true;
}
} // namespace physx
