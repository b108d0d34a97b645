#pragma once
// What a particle system's simulation carries from one update to the next: the cycle time and
// play state, the emitter's matrices and velocity, the bounds, the emission state and the
// emission batches of the closed-form update. Written by the system's update job and, between
// jobs, by the main thread.
#include <cstdint>
#include "Modules/ParticleSystem/ParticleSystemEmissionState.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class ParticleSystemReadOnlyState;

// One emission recorded for the closed-form update.
struct EmissionBatch
{
    float time;     // cycle time at the end of the emitting sub-step
    float age;      // seconds since then
    float offset;   // the emission state's carry when recorded
    float interval; // spacing times the sub-step length
    int32_t count;
    uint64_t spreadCount; // how many are spread over the sub-step
    float spacing;        // the emission state's spacing, as a share of the sub-step
    // The shape's loop positions of the emitting sub-step, so that particles placed later land
    // where that step's emission would have put them.
    float arcPositionStart, arcPositionEnd;
    float radiusPositionStart, radiusPositionEnd;
};

enum ParticlePlayState : int32_t
{
    kParticlePlayStateStopped = 0,
    kParticlePlayStatePlaying = 1,
    kParticlePlayStatePaused = 2,
};

struct ParticleRuntimeState
{
    explicit ParticleRuntimeState(MemLabelId label);

    // Moves the cycle time: wraps (counting loops) when looping, else stops at the duration.
    void AdvanceTime(const ParticleSystemReadOnlyState& settings, float seconds);

    float accumulatedTime = 0.0f;
    float startDelayRemaining = 0.0f;
    int32_t playState = kParticlePlayStateStopped;
    bool needRestart = true;
    bool stopEmitting = false;
    uint64_t raycastBudget = 0;
    uint64_t raycastWindowStart = 0;
    bool isSubEmitter = false;
    bool procedural = false;
    bool settingsDirty = false;
    bool rendererRefreshPending = false;
    bool external3DRotation = false;
    bool external3DSize = false;
    bool culled = false;
    bool firstUpdate = true;
    double cullTime = 0.0;
    double stopTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f simulationToWorld = Matrix4x4f::identity;
    Quaternionf emitterRotation = Quaternionf::identity();
    Matrix4x4f emitterToSimulation = Matrix4x4f::identity;
    Matrix4x4f worldToSimulation = Matrix4x4f::identity;
    Matrix3x3f emitterRotationMatrix = Matrix3x3f::identity;
    Vector3f previousPosition{0.0f, 0.0f, 0.0f};
    Vector3f emitterVelocity{0.0f, 0.0f, 0.0f};
    Vector3f hierarchyScale{0.0f, 0.0f, 0.0f};
    Vector3f emitterScale{0.0f, 0.0f, 0.0f};
    bool hasRigidbody = false;
    Vector3f rigidbodyPreviousPosition{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyPosition{0.0f, 0.0f, 0.0f};
    Vector3f rigidbodyVelocity{0.0f, 0.0f, 0.0f};
    Vector3f boundsMin{0.0f, 0.0f, 0.0f};
    Vector3f boundsMax{0.0f, 0.0f, 0.0f};
    float maxExternalSize = 0.0f;
    float time = 0.0f;
    int32_t ringIndex = 0;
    dynamic_array<EmissionBatch> emissionQueue;
    // The pushes world collisions queued for rigidbodies in the last update, applied and emptied
    // on the main thread after it.
    dynamic_array<ParticleColliderForce> raycastBatch;
    ParticleSystemEmissionState emission;
    // A sub-emitter cycle of this system was reported (once per system).
    bool subEmitterCycleReported = false;
};

// Spends a start delay: t becomes the part of the step beyond the delay (0 while it lasts).
void ConsumeStartDelay(float& delay, float& t);
