#pragma once
// The live particles of one system as a structure of arrays: one 16-byte aligned array per
// property, all of the live count's size, so that kernels load four particles per instruction.
// Optional properties have arrays only once a module switches them on; a property switched off
// keeps its arrays, which are then neither read nor kept up to date. Capacity grows only to the
// exact counts callers ask for (multiples of 32), and the slots up to the next multiple of four
// past the live count belong to the capacity (kernels compute them like the others).
//
// Removing particle i is the simulation's business: CopyParticle(i, count - 1) and one less in
// Resize, so particle order is not stable.
//
// Shared by reference count with the renderer's geometry jobs: Retain for every new owner, and
// Release, which destroys the buffer when the last owner lets go. Written only by the thread that
// updates its system; the count is the only field written concurrently.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/Modules/ParticleCollisionEvent.h"
#include "Modules/ParticleSystem/ParticleBitSet.h"
#include "Modules/ParticleSystem/ParticleSystemParticle.h"
#include "Modules/ParticleSystem/ParticleTrails.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"

typedef dynamic_array<float, 16> ParticleFloatArray;
typedef dynamic_array<uint32_t, 16> ParticleUIntArray;
typedef dynamic_array<int32_t, 16> ParticleIntArray;

class ParticleBuffer
{
public:
    // A buffer with one owner, allocated with the owner's label; its arrays are labelled
    // "Particles".
    static ParticleBuffer* Create(MemLabelId label);
    void Retain();
    // Drops one owner; the last one destroys the buffer.
    static void Release(ParticleBuffer* buffer);

    size_t GetParticleCount() const { return position[0].size(); }
    size_t GetCapacity() const { return position[0].capacity(); }
    int GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

    // Grows every present array to exactly count when the capacity is below it.
    void Reserve(size_t count);
    // Sets the live count of every present array; custom data of new slots is 0.
    void Resize(size_t count);
    // Every present property of particle from onto particle to.
    void CopyParticle(size_t to, size_t from);
    void WriteRecords(const ParticleSystemParticle* records, size_t count, size_t first);
    void ReadRecords(ParticleSystemParticle* records, size_t count, size_t first) const;

    // Each sets its flag and creates its arrays at the current capacity and size with the
    // property's initial value for every particle; nothing happens when the flag is already on.
    void EnableAxisOfRotation();   // (0, 1, 0)
    void EnableRotationalSpeed();  // 0; x and y too with 3D rotation
    void Enable3DRotation();       // rotation x, y 0; rotational speeds of all axes restart at 0
    void Enable3DSize();           // start size (and size) y, z copied from x
    void EnableSize();             // 0
    void EnableEmitterVelocity();  // 0
    void EnableNoiseSum();         // 0
    void EnableNoiseSample();      // 0
    void EnableSpeedModifier();    // 1
    void EnableParentSeed();       // 0
    void EnableCustomData(int stream); // 0; stream 0 or 1
    void EnableMeshIndex();        // -1
    // Creates accumulator arrays up to count (at most 2); a smaller count only lowers it.
    void SetEmitAccumulatorCount(int count);
    // On: trigger bits for the live count, all 0; off: their words freed. Only on a change.
    void SetTriggerBitsEnabled(bool on);
    // The lights module's bits, at the capacity, all 0.
    void EnableLightBits();
    // The trail rings at the capacity, keeping their points per particle (at least 4).
    void EnableTrails();

    ParticleFloatArray position[3];
    ParticleFloatArray velocity[3];
    ParticleFloatArray animatedVelocity[3];
    ParticleFloatArray emitterVelocity[3];
    ParticleFloatArray axisOfRotation[3];
    ParticleFloatArray rotation[3];        // z always; x, y with has3DRotation
    ParticleFloatArray rotationalSpeed[3]; // z with hasRotationalSpeed; x, y also with has3DRotation
    ParticleFloatArray startSize[3];       // x always; y, z with has3DSize
    ParticleFloatArray size[3];            // with hasSize; y, z only with has3DSize
    ParticleUIntArray color;
    ParticleUIntArray randomSeed;
    ParticleUIntArray parentSeed;
    ParticleFloatArray agePercent; // 0 at birth, 100 at the end of life; dead above 100
    ParticleFloatArray invStartLifetime;
    ParticleFloatArray noiseSum[3];
    ParticleFloatArray noiseSample[3];
    ParticleFloatArray speedModifier;
    ParticleFloatArray emitAccumulator[2];
    ParticleFloatArray customData[2][4];
    ParticleIntArray meshIndex;
    ParticleBitSet lightBits;
    // Collision events of the last update, kept only while recordCollisionEvents is set.
    dynamic_array<ParticleCollisionEvent> collisionEvents;
    // Particle indices of the trigger module's inside, outside, enter and exit events.
    enum
    {
        kTriggerInside,
        kTriggerOutside,
        kTriggerEnter,
        kTriggerExit,
        kTriggerListCount
    };
    dynamic_array<int32_t> triggerLists[kTriggerListCount];
    // Whether each particle was inside a trigger at the previous test.
    ParticleBitSet triggerBits;
    ParticleTrails trails;

    bool hasAxisOfRotation = false;
    bool hasRotationalSpeed = false;
    bool hasSize = false;
    bool has3DRotation = false;
    bool has3DSize = false;
    bool hasEmitterVelocity = false;
    bool hasNoiseSum = false;
    bool hasNoiseSample = false;
    bool hasSpeedModifier = false;
    bool hasLightBits = false;
    bool hasTrails = false;
    bool hasCustomData[2] = {false, false};
    bool recordCollisionEvents = false;
    bool hasTriggerBits = false;
    bool hasParentSeed = false;
    bool hasMeshIndex = false;
    int32_t emitAccumulatorCount = 0;

    // Owners use Create and Release; direct construction is for buffers that are never shared.
    explicit ParticleBuffer(MemLabelId label = kMemParticles);

private:
    // Calls visit(array) for every present array, of whatever element type.
    template <class Visit>
    void ForEachPresentArray(Visit visit);

    MemLabelId m_Label;
    std::atomic<int32_t> refCount{1};
};
