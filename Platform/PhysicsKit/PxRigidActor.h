#pragma once
// Rigid actors: static ones that never move and dynamic ones that the step moves. An actor owns
// the shapes attached to it and sits in at most one scene.
#include <cstdint>
#include <vector>
#include "Platform/PhysicsKit/PxMath.h"

class btRigidBody;
class btCompoundShape;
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
    void shapesChanged();
    const std::vector<PxShape*>& shapes() const { return m_Shapes; }

protected:
    PxRigidActor(PxActorType::Enum type, const PxTransform& pose);
    virtual void updateMassProperties() {}

    PxActorType::Enum m_Type;
    std::vector<PxShape*> m_Shapes;
    PxScene* m_Scene = nullptr;
    btCompoundShape* m_Compound = nullptr;
    btRigidBody* m_Body = nullptr;
};

class PxRigidStatic : public PxRigidActor
{
public:
    explicit PxRigidStatic(const PxTransform& pose);
};

class PxRigidDynamic : public PxRigidActor
{
public:
    explicit PxRigidDynamic(const PxTransform& pose);
    // Greater than zero; refused otherwise.
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    void setLinearVelocity(const PxVec3& velocity);
    PxVec3 getLinearVelocity() const;
    void setAngularVelocity(const PxVec3& velocity);
    PxVec3 getAngularVelocity() const;

protected:
    void updateMassProperties() override;

private:
    float m_Mass = 1.0f;
};
} // namespace physx
