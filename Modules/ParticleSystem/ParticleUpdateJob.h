#pragma once
// The record handed to one system's update job: the system, its settings and state, the frame's
// step, the flags and the sub-emitters the update may emit into, grouped by type. Every pass of
// the update receives it as its context.
#include <cstdint>
#include "Modules/ParticleSystem/Modules/ExternalForceRecord.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Containers/DynamicArray.h"

class Collider;
class ParticleSystem;
struct CollisionPlane;
class ParticleSystemReadOnlyState;
struct ParticleRuntimeState;
struct ParticleUpdateJob;

enum ParticleUpdateFlags : int32_t
{
    kParticleUpdateFixedSteps = 1 << 0,
    kParticleUpdateProcedural = 1 << 1,
    kParticleUpdateNoCatchUp = 1 << 2,
};

struct SubEmitterEntry
{
    int32_t inheritFlags;
    float emitProbability;
    ParticleSystem* system;
    // The sub-emitter's own job of this frame, once scheduled.
    ParticleUpdateJob* job;
};

struct ParticleUpdateJob
{
    ParticleSystem* system = nullptr;
    ParticleSystemReadOnlyState* readOnlyState = nullptr;
    ParticleRuntimeState* runtimeState = nullptr;
    float deltaTime = 0.0f;
    int32_t flags = 0;
    // What the job reads of the frame, taken on the main thread when the job is made, so that
    // the worker reads no main-thread state: the time manager's clock, fixed step and maximum
    // particle step, and whether the world plays.
    double now = 0.0;
    float fixedStep = 0.02f;
    float maxParticleStep = 0.03f;
    bool worldPlaying = true;
    SubEmitterEntry* subEmitters = nullptr;
    uint64_t subEmitterCount = 0;
    SubEmitterEntry* subEmittersOfType[kSubEmitterTypeCount - 1] = {};
    uint64_t subEmitterTypeCount[kSubEmitterTypeCount] = {};
    // The outside forces this update applies (the external forces module), each holding its
    // force field's settings, and the time their wind pulses are taken at.
    dynamic_array<ExternalForceRecord> forceRecords{kMemTempJobAlloc};
    float forceTime = 0.0f;
    // Taken on the main thread when the job is made: the collision planes in the particles'
    // space, the physics scene of world collisions, and the trigger module's colliders.
    CollisionPlane* collisionPlanes = nullptr;
    uint32_t collisionPlaneCount = 0;
    int32_t physicsSceneHandle = -1;
    Collider* triggerColliders[6] = {};
    int32_t triggerColliderCount = 0;

    // A job record for system with flags and step, its sub-emitter entries empty.
    static ParticleUpdateJob* Create(ParticleSystem& system, int32_t flags, float deltaTime);
    static void Destroy(ParticleUpdateJob* job);
};
