#pragma once
// The sub-emitter module's list: the systems a system drives as its sub-emitters, each with the
// event that spawns into it, the properties it inherits and the chance of each emission. The
// parent's update job runs before its sub-emitters' jobs, so that it may write into them.
#include <cstdint>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"

class ParticleSystem;

enum SubEmitterType : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterTrigger = 3,
    kSubEmitterManual = 4,
    kSubEmitterTypeCount = 5,
};

struct SubEmitterData
{
    PPtr<ParticleSystem> emitter;
    int32_t type = kSubEmitterBirth; // kept within 0..4
    int32_t properties = 0;          // inherit flags
    float emitProbability = 1.0f;    // kept within 0..1

    static const char* GetTypeString() { return "SubEmitterData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    // The sub-emitter systems that resolve, in list order; a reference to the owner itself is
    // left out. Returns how many were written (at most capacity).
    int GetSubEmitters(const ParticleSystem* owner, ParticleSystem** out, int capacity) const;
    int GetSubEmitterCount() const { return static_cast<int>(subEmitters.size()); }

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<SubEmitterData> subEmitters;
};
