#pragma once
// Particles tested against up to six colliders: those inside, outside, entering or leaving are
// ignored, killed, or listed for the "OnParticleTrigger" message (firing the trigger
// sub-emitters). The colliders are found on the main thread when the step's job is made; the
// test runs in the job through the physics module's batched collider test.
#include <cstdint>
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"

class Component;
class ParticleBuffer;
class ParticleSystem;
struct ParticleUpdateJob;

enum ParticleTriggerAction : int32_t
{
    kParticleTriggerIgnore = 0,
    kParticleTriggerKill = 1,
    kParticleTriggerCallback = 2,
};

class TriggerModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxShapes = 6;

    explicit TriggerModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "TriggerModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Main thread, before the step's job: the colliders of the shape references (the first
    // collider of each referenced object's game object), into the job record.
    void PrepareStep(ParticleUpdateJob& job) const;
    // The test and the actions for particles first..end - 1; dt holds the four lanes' steps.
    static void Update(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]);
    bool AllIgnore() const
    {
        return inside == kParticleTriggerIgnore && outside == kParticleTriggerIgnore &&
               enter == kParticleTriggerIgnore && exit == kParticleTriggerIgnore;
    }

    int32_t inside = kParticleTriggerKill;
    int32_t outside = kParticleTriggerIgnore;
    int32_t enter = kParticleTriggerIgnore;
    int32_t exit = kParticleTriggerIgnore;
    float radiusScale = 1.0f;
    PPtr<Component> collisionShapes[kMaxShapes];
};
