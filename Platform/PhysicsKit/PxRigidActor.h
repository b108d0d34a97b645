#pragma once
// Rigid actors: static ones that never move and dynamic ones that the step moves. An actor owns
// the shapes attached to it and sits in at most one scene.
#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/PxMath.h"

class btRigidBody;
class btCompoundShape;
class btTransform;
struct btDefaultMotionState;

namespace physx
{
class PxScene;
class PxShape;

struct PxActorType
{
    enum Enum : int
    {
        eRIGID_STATIC = 0,
        eRIGID_DYNAMIC = 1,
    };
};

struct PxActorTypeFlag
{
    enum Enum : uint16_t
    {
        eRIGID_STATIC = 1,
        eRIGID_DYNAMIC = 2,
    };
};
typedef uint16_t PxActorTypeFlags;

class PxRigidActor
{
public:
    virtual ~PxRigidActor();
    PxRigidActor(const PxRigidActor&) = delete;
    PxRigidActor& operator=(const PxRigidActor&) = delete;

    PxActorType::Enum getType() const { return m_Type; }
    PxTransform getGlobalPose() const;
    void setGlobalPose(const PxTransform& pose);
    // A shape already attached elsewhere is refused.
    bool attachShape(PxShape& shape);
    // Shapes belong to their actor: a detached shape is released (wakeOnLostTouch wakes touching
    // bodies; the step notices lost touches by itself).
    void detachShape(PxShape& shape, bool wakeOnLostTouch = true);
    uint32_t getNbShapes() const { return static_cast<uint32_t>(m_Shapes.size()); }
    uint32_t getShapes(PxShape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    PxScene* getScene() const { return m_Scene; }
    // Leaves its scene, releases its shapes and frees the actor.
    void release();

    void* userData = nullptr;

    // Kit internals.
    btRigidBody* getBulletBody() const { return m_Body; }
    void setScene(PxScene* scene) { m_Scene = scene; }
    // The set of shapes, a geometry or a flag changed: the body leaves the world and comes back
    // with its new collision shape (its pairs are filtered and their contacts found anew).
    void shapesChanged();
    // One shape moved within the actor: the compound takes the new pose in place, so the body
    // keeps its pairs, contact manifolds and warm starting.
    void shapePoseChanged(PxShape& shape);
    const std::vector<PxShape*>& shapes() const { return m_Shapes; }
    // The shape behind a child index Bullet reports (contact points, ray hits); an actor of one
    // shape at its centre of mass collides that shape directly, whatever the index says.
    PxShape* shapeOfChild(int childIndex) const;

protected:
    PxRigidActor(PxActorType::Enum type, const PxTransform& pose);
    virtual void updateMassProperties() {}

    // Bullet places a body at its centre of mass: the body's pose is the actor's pose times the
    // centre-of-mass pose, and the shapes sit relative to the centre of mass.
    btTransform BodyPose(const PxTransform& actorPose) const;
    // One shape at the centre of mass is collided directly, without the compound around it.
    bool WantsDirectShape() const;
    // The compound's children take the shapes' current poses about the centre of mass.
    void PlaceCompoundChildren();

    PxActorType::Enum m_Type;
    PxTransform m_CMassLocalPose;
    bool m_CMassAtOrigin = true; // the common case: actor and body poses are the same
    std::vector<PxShape*> m_Shapes;
    PxScene* m_Scene = nullptr;
    btCompoundShape* m_Compound = nullptr;
    btRigidBody* m_Body = nullptr;
};

struct PxActorFlag
{
    enum Enum : uint8_t
    {
        eVISUALIZATION = 1,
        eDISABLE_GRAVITY = 2,
        eSEND_SLEEP_NOTIFIES = 4,
        eDISABLE_SIMULATION = 8,
    };
};
typedef uint8_t PxActorFlags;

struct PxRigidBodyFlag
{
    enum Enum : uint8_t
    {
        eKINEMATIC = 1,
        eENABLE_CCD = 4,
        eENABLE_SPECULATIVE_CCD = 0x40,
    };
};
typedef uint8_t PxRigidBodyFlags;

// How addForce reads its vector: a force or an acceleration acts over the next step; an impulse
// or a velocity change acts at once.
struct PxForceMode
{
    enum Enum : int
    {
        eFORCE = 0,
        eIMPULSE = 1,
        eVELOCITY_CHANGE = 2,
        eACCELERATION = 3,
    };
};

class PxRigidStatic : public PxRigidActor
{
public:
    explicit PxRigidStatic(const PxTransform& pose);
};

// A body the step moves. Until an inertia tensor is given, the tensor follows the shapes; a zero
// component is an axis about which the body cannot turn (zero inverse inertia). A kinematic body
// is moved only by its kinematic target, which the next step reaches. Bodies fall asleep once
// their motion stays below the sleep threshold (mass-normalised kinetic energy) and wake when
// touched, pushed or moved.
class PxRigidDynamic : public PxRigidActor
{
public:
    explicit PxRigidDynamic(const PxTransform& pose);
    // Greater than zero; refused otherwise.
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    // Every component finite and not negative; refused otherwise.
    void setMassSpaceInertiaTensor(const PxVec3& inertia);
    PxVec3 getMassSpaceInertiaTensor() const;
    void setLinearVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getLinearVelocity() const;
    void setAngularVelocity(const PxVec3& velocity, bool autowake = true);
    PxVec3 getAngularVelocity() const;
    void setLinearDamping(float damping);
    float getLinearDamping() const;
    void setAngularDamping(float damping);
    float getAngularDamping() const;
    void setActorFlag(PxActorFlag::Enum flag, bool value);
    PxActorFlags getActorFlags() const { return m_ActorFlags; }
    void setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value);
    PxRigidBodyFlags getRigidBodyFlags() const { return m_BodyFlags; }
    bool isKinematic() const { return (m_BodyFlags & PxRigidBodyFlag::eKINEMATIC) != 0; }
    // Kinematic bodies in a scene only; reached by the next step.
    void setKinematicTarget(const PxTransform& target);
    bool getKinematicTarget(PxTransform& target) const;
    // Refused (with a report) on a kinematic body or outside a scene.
    void addForce(const PxVec3& force, PxForceMode::Enum mode = PxForceMode::eFORCE, bool autowake = true);
    // The same, applied at a world point: the part off the centre of mass turns the body too.
    void addForceAtPos(const PxVec3& force, const PxVec3& position, PxForceMode::Enum mode = PxForceMode::eFORCE,
                       bool autowake = true);
    // The centre of mass (and the frame of the inertia tensor) in the actor's frame; the actor
    // keeps its pose when it changes.
    void setCMassLocalPose(const PxTransform& pose);
    PxTransform getCMassLocalPose() const { return m_CMassLocalPose; }
    bool isSleeping() const;
    void wakeUp();
    void putToSleep();
    void setSleepThreshold(float threshold);
    float getSleepThreshold() const { return m_SleepThreshold; }
    void setSolverIterationCounts(uint32_t positionIterations, uint32_t velocityIterations = 1);
    void getSolverIterationCounts(uint32_t& positionIterations, uint32_t& velocityIterations) const;
    // The step clamps the angular speed to it (rad/s); finite and not negative, refused otherwise.
    void setMaxAngularVelocity(float velocity);
    float getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    // Kept and handed back; Bullet's solver has no per-body limit on depenetration speed.
    void setMaxDepenetrationVelocity(float velocity);
    float getMaxDepenetrationVelocity() const { return m_MaxDepenetrationVelocity; }

    // Kit internals: the step moves kinematic bodies to their targets before it simulates.
    void moveToKinematicTarget(float stepLength);

protected:
    void updateMassProperties() override;

private:
    // Continuous detection (either flag): Bullet sweeps a sphere inside the body's collision
    // shape whenever one step moves the body further than that shape's smallest half size.
    void UpdateContinuousDetection();

    float m_Mass = 1.0f;
    PxVec3 m_Inertia;
    bool m_ExplicitInertia = false;
    PxActorFlags m_ActorFlags = PxActorFlag::eVISUALIZATION;
    PxRigidBodyFlags m_BodyFlags = 0;
    PxTransform m_KinematicTarget;
    bool m_HasKinematicTarget = false;
    float m_SleepThreshold = 0.005f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    float m_MaxAngularVelocity = 7.0f;
    float m_MaxDepenetrationVelocity = 1e32f;
};

// Helpers over rigid bodies.
struct PxRigidBodyExt
{
    // Sets the mass and the inertia tensor the body's simulation shapes give at that mass.
    static bool setMassAndUpdateInertia(PxRigidDynamic& body, float mass);
};
} // namespace physx
