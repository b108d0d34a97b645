#pragma once
// Sub-emitter emission for one parent particle: when a particle is born, collides, dies or
// passes a trigger event, each sub-emitter of that type may emit at its place, with the
// properties the entry inherits. Runs inside the parent system's update job; the emission goes
// into the sub-emitter system through ParticleSystem::EmitFromParent, whose own job waits for
// the parent's.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/Modules/SubEmitterOverrides.h"
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include "Modules/ParticleSystem/ParticleSystemEmissionState.h"

class ParticleBuffer;
class ParticleSystem;
struct ParticleRuntimeState;
struct ParticleSystemParticle;
struct ParticleUpdateJob;
struct SubEmitterEntry;

// Inheritance flags of an entry.
enum SubEmitterInheritFlags : int32_t
{
    kSubEmitterInheritColor = 1,
    kSubEmitterInheritSize = 2,
    kSubEmitterInheritRotation = 4,
    kSubEmitterInheritLifetime = 8,
    kSubEmitterInheritDuration = 16,
};

// What one sub-emitter emission hands to the sub-emitter system.
struct SubEmitterEmitRequest
{
    ParticleSystemEmissionState* state;
    Vector3f position; // world space
    Vector3f velocity; // world space
    SubEmitterOverrides overrides;
    uint64_t count;
    uint64_t spreadCount;
    float deltaTime;
    float c; // normalised time at the start of the emitting interval
    float d; // at its end
    float parentTime;
};

// The entries of one type in the job record.
const SubEmitterEntry* SubEmittersOfType(const ParticleUpdateJob& job, int type);
// A fresh emission state for one event of a particle: seeded with the parent's emission word x
// plus the particle's seed.
ParticleSystemEmissionState MakeSubEmitterEventState(const ParticleRuntimeState& parent, uint32_t particleSeed);

// Fires entry `entry` of `type` for particle i: a and b bound the emission interval (seconds),
// c and d are normalised times (d also the age that decides bursts and the duration
// inheritance), e the cycle length of the birth type's rate emission.
void EmitFromSubEmitter(ParticleSystemEmissionState& state, ParticleUpdateJob& job, const ParticleBuffer& buffer,
                        int type, uint64_t entry, size_t i, float a, float b, float c, float d, float e);
void TriggerDeathSubEmitters(ParticleUpdateJob& job, const ParticleBuffer& buffer, size_t i);
// The death sub-emitters of particle i, then the last live particle into its slot.
void KillParticleWithSubEmitters(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t i, size_t& live);
void ApplyInheritedProperties(SubEmitterOverrides& overrides, int32_t flags, const ParticleSystemParticle& particle,
                              const ParticleSystem& parent, float d);
// The birth loop: every birth entry emits along the lives of particles first..end - 1.
void EmitBirthSubEmitters(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]);
