#pragma once
// What a step tells the host: touching pairs of shapes (found, persisting, lost) with their
// contact points, and trigger overlaps (found, lost). The step calls the scene's event callback
// on its own thread after it has simulated; the host only records what it is told and acts on it
// once the results are fetched. Pointers in a report are valid during the call, except the
// shapes a pair names as removed: those are gone and serve only as keys.
#include <cstdint>
#include "Platform/PhysicsKit/PxFiltering.h"
#include "Platform/PhysicsKit/PxMath.h"

class btPersistentManifold;

namespace physx
{
class PxRigidActor;
class PxShape;

struct PxContactPairHeaderFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_ACTOR_0 = 1,
        eREMOVED_ACTOR_1 = 2,
    };
};

struct PxContactPairHeader
{
    PxRigidActor* actors[2] = {nullptr, nullptr};
    uint16_t flags = 0;
};

struct PxContactPairFlag
{
    enum Enum : uint16_t
    {
        eREMOVED_SHAPE_0 = 1,
        eREMOVED_SHAPE_1 = 2,
        eACTOR_PAIR_HAS_FIRST_TOUCH = 4,
        eACTOR_PAIR_LOST_TOUCH = 8,
        eINTERNAL_HAS_IMPULSES = 16,
    };
};

// One contact point: where, the normal pointing from the second shape towards the first, how
// far apart the shapes are there (negative: overlapping), and the impulse the solver applied.
struct PxContactPairPoint
{
    PxVec3 position;
    float separation = 0.0f;
    PxVec3 normal;
    uint32_t internalFaceIndex0 = 0;
    PxVec3 impulse;
    uint32_t internalFaceIndex1 = 0;
};

struct PxContactPair
{
    PxShape* shapes[2] = {nullptr, nullptr};
    uint16_t contactCount = 0;
    uint16_t flags = 0;
    PxPairFlags events = 0;
    // Writes up to bufferSize points, in the kit's order; how many were written.
    uint32_t extractContacts(PxContactPairPoint* buffer, uint32_t bufferSize) const;

    // Kit internals: the touching manifold the points come from (null for a lost pair).
    const btPersistentManifold* manifold = nullptr;
};

struct PxTriggerPairFlag
{
    enum Enum : uint8_t
    {
        eREMOVED_SHAPE_TRIGGER = 1,
        eREMOVED_SHAPE_OTHER = 2,
    };
};

struct PxTriggerPair
{
    PxShape* triggerShape = nullptr;
    PxRigidActor* triggerActor = nullptr;
    PxShape* otherShape = nullptr;
    PxRigidActor* otherActor = nullptr;
    PxPairFlag::Enum status = PxPairFlag::eNOTIFY_TOUCH_FOUND;
    uint8_t flags = 0;
};

// A broken joint's constraint; no joint exists in this kit, so none is ever reported.
struct PxConstraintInfo
{
    void* constraint = nullptr;
    void* externalReference = nullptr;
    uint32_t type = 0;
};

// The host's receiver of simulation events.
class PxSimulationEventCallback
{
public:
    virtual void onConstraintBreak(PxConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(PxRigidActor** actors, uint32_t count) = 0;
    virtual void onSleep(PxRigidActor** actors, uint32_t count) = 0;
    virtual void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(PxTriggerPair* pairs, uint32_t count) = 0;
    virtual void onAdvance(const PxRigidActor* const* bodies, const PxTransform* poses, uint32_t count) = 0;
    virtual ~PxSimulationEventCallback() {}
};
} // namespace physx
