#pragma once
// The sub-emitter module's list: the systems a system drives as its sub-emitters, each with the
// event that spawns into it, the properties it inherits and the chance of each emission. The
// parent's update job runs before its sub-emitters' jobs, so that it may write into them.
#include <cstdint>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"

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
    // A stored entry: the reference (file ID 4, path ID 8 bytes), type, properties, probability.
    // Readers bound a stored count by it before the list is sized.
    static constexpr size_t kMinStoredSize = 24;

    static const char* GetTypeString() { return "SubEmitterData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SubModule : public ParticleSystemModule
{
public:
    explicit SubModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    // One usable entry: its system, type, inherited properties and probability.
    struct Collected
    {
        ParticleSystem* system;
        int32_t type;
        int32_t properties;
        float emitProbability;
    };
    // The usable entries (nothing while the module is off): those whose system resolves, has a
    // game object whose own active flag is set, and is not the owner itself; sorted by type,
    // then by the system's instance ID, each (type, system) pair once. counts receives the
    // number of each type. Returns the total.
    int CollectSubEmitters(const ParticleSystem* owner, dynamic_array<Collected>& out,
                           uint64_t counts[kSubEmitterTypeCount]) const;
    // The systems of CollectSubEmitters in its order (a system of two types twice); returns how
    // many were written (at most capacity).
    int GetSubEmitters(const ParticleSystem* owner, ParticleSystem** out, int capacity) const;
    // The number of entries, but 0 for a single entry whose system does not resolve; the switch
    // is not looked at.
    int GetSubEmitterCount() const;
    // Sets the number of entries; new ones are birth entries without a system, probability 1.
    void ResizeSubEmitters(size_t count) { subEmitters.resize(count); }

    static const char* GetTypeString() { return "SubModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<SubEmitterData> subEmitters;
};
