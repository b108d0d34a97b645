/*
 * Stores the list of sub-emitter entries and reduces it to the systems that can take emissions.
 * CollectSubEmitters does the main work: it filters the entries, sorts them by type, drops repeats
 * and counts each type, so that one type's entries form a contiguous block. GetSubEmitters copies
 * the systems out of that result. Transfer also converts older stored layouts, so the rest of the
 * code sees a single list form.
 */
#include "Modules/ParticleSystem/Modules/SubModule.h"
#include <algorithm>
#include <type_traits>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/ArrayTransfer.h"

namespace
{
constexpr int16_t kSubEmitterDataVersion = 3;
constexpr int16_t kSubModuleVersion = 2;

// The system an entry names, when it is one and may emit: damaged data may name an object of
// another class.
ParticleSystem* ResolveSubEmitter(const SubEmitterData& data)
{
    // Instance ID 0 is an unset reference and skips the lookup. The class test has to come before
    // the static_cast, since the ID may belong to any kind of object.
    Object* object = data.emitter.GetInstanceID() != 0 ? PPtrToObject(data.emitter.GetInstanceID()) : nullptr;
    return object != nullptr && object->Is<ParticleSystem>() ? static_cast<ParticleSystem*>(object) : nullptr;
}
} // namespace

template <class TransferFunction>
void SubEmitterData::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kSubEmitterDataVersion);
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    // CollectSubEmitters indexes its counts array with this value, so a stored type of 9 must
    // become 4 here or it would write past the end.
    type = std::clamp<int32_t>(type, 0, kSubEmitterTypeCount - 1);
    transfer.Transfer(properties, "properties");
    TransferFloat01(emitProbability, transfer, "emitProbability");
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Older entries could not inherit the lifetime (version 1) or the duration (version 2).
        if (transfer.IsVersionSmallerOrEqual(1))
            properties &= ~8;
        // Version 1 data passes both tests and loses both flags: properties of 31 becomes 23, then
        // 7.
        if (transfer.IsVersionSmallerOrEqual(2))
            properties &= ~16;
    }
}

SubModule::SubModule(MemLabelId)
{
    SetDefaults();
}

void SubModule::SetDefaults()
{
    enabled = false;
    subEmitters.clear();
}

int SubModule::GetSubEmitterCount() const
{
    // Old data that names no system is loaded as one blank entry, which should read as an empty
    // list. In longer lists, unresolved entries are still counted.
    if (subEmitters.size() == 1)
        return ResolveSubEmitter(subEmitters[0]) != nullptr ? 1 : 0;
    return static_cast<int>(subEmitters.size());
}

int SubModule::CollectSubEmitters(const ParticleSystem* owner, dynamic_array<Collected>& out,
                                  uint64_t counts[kSubEmitterTypeCount]) const
{
    // Both outputs are reset before the switch is tested, so a disabled module leaves zero counts
    // and an empty list, not the caller's old contents.
    std::fill(counts, counts + kSubEmitterTypeCount, uint64_t(0));
    out.clear();
    if (!enabled)
        return 0;
    // Holds pointers into subEmitters, so that vector must not be resized until the function is
    // done.
    dynamic_array<const SubEmitterData*> usable(kMemTempAlloc);
    for (const SubEmitterData& data : subEmitters)
    {
        const ParticleSystem* system = ResolveSubEmitter(data);
        const GameObject* gameObject = system != nullptr ? system->GetGameObjectPtr() : nullptr;
        // The parent's job has to run before its sub-emitters' jobs, an order that a system listed
        // under itself could not meet.
        if (system != nullptr && system != owner && gameObject != nullptr && gameObject->IsSelfActive())
            usable.push_back(&data);
    }
    // Stable, so that of two entries naming one system with one type the earlier one is kept.
    std::stable_sort(usable.begin(), usable.end(), [](const SubEmitterData* a, const SubEmitterData* b) {
        if (a->type != b->type)
            return a->type < b->type;
        return a->emitter.GetInstanceID() < b->emitter.GetInstanceID();
    });
    // Sorting puts equal pairs next to each other, so comparing with the last kept entry is
    // enough. Death 7, birth 7, birth 7 comes out as birth 7, death 7, with one birth and one
    // death counted.
    const SubEmitterData* previous = nullptr;
    for (const SubEmitterData* data : usable)
    {
        if (previous != nullptr && previous->type == data->type &&
            previous->emitter.GetInstanceID() == data->emitter.GetInstanceID())
            continue;
        previous = data;
        out.push_back(Collected{ResolveSubEmitter(*data), data->type, data->properties, data->emitProbability});
        ++counts[data->type];
    }
    return static_cast<int>(out.size());
}

int SubModule::GetSubEmitters(const ParticleSystem* owner, ParticleSystem** out, int capacity) const
{
    dynamic_array<Collected> collected(kMemTempAlloc);
    uint64_t counts[kSubEmitterTypeCount];
    CollectSubEmitters(owner, collected, counts);
    int written = 0;
    for (const Collected& entry : collected)
    {
        // Entries beyond the capacity are dropped from the end of the sorted order; a capacity of
        // zero or less writes nothing.
        if (written >= capacity)
            break;
        out[written++] = entry.system;
    }
    return written;
}

template <class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kSubModuleVersion);
    TransferEnabled(transfer);
    transfer.Transfer(subEmitters, "subEmitters");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The first versions named two systems per event in fields of their own.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // The old fields are appended one by one below, so the list must start empty.
            subEmitters.clear();
            static const char* const kNames[] = {"subEmitterBirth", "subEmitterBirth1", "subEmitterCollision",
                                                 "subEmitterCollision1", "subEmitterDeath", "subEmitterDeath1"};
            static const int32_t kTypes[] = {kSubEmitterBirth,     kSubEmitterBirth, kSubEmitterCollision,
                                             kSubEmitterCollision, kSubEmitterDeath, kSubEmitterDeath};
            for (int i = 0; i < 6; ++i)
            {
                PPtr<ParticleSystem> emitter;
                transfer.Transfer(emitter, kNames[i]);
                // Unset slots leave no gap in the list. A slot that is set keeps the defaults for
                // the rest: no inherited properties and probability 1.
                if (emitter.GetInstanceID() == 0)
                    continue;
                SubEmitterData data;
                data.emitter = emitter;
                data.type = kTypes[i];
                subEmitters.push_back(data);
            }
            if (subEmitters.empty())
                subEmitters.resize(1);
        }
    }
}

// The Transfer bodies are defined in this source file, so these instantiations are what other
// sources link against.
PARTICLE_INSTANTIATE_TRANSFER(SubEmitterData)
PARTICLE_INSTANTIATE_TRANSFER(SubModule)
