#include "Modules/ParticleSystem/Modules/SubModule.h"
#include <algorithm>
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Serialize/ArrayTransfer.h"

namespace
{
constexpr int16_t kSubEmitterDataVersion = 3;
}

template <class TransferFunction>
void SubEmitterData::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kSubEmitterDataVersion);
    transfer.Transfer(emitter, "emitter");
    transfer.Transfer(type, "type");
    type = std::clamp<int32_t>(type, 0, kSubEmitterTypeCount - 1);
    transfer.Transfer(properties, "properties");
    TransferFloat01(emitProbability, transfer, "emitProbability");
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

int SubModule::GetSubEmitters(const ParticleSystem* owner, ParticleSystem** out, int capacity) const
{
    int written = 0;
    for (const SubEmitterData& data : subEmitters)
    {
        if (written >= capacity)
            break;
        // Damaged data may name an object of another class: such a reference is left out.
        Object* object = data.emitter.GetInstanceID() != 0 ? PPtrToObject(data.emitter.GetInstanceID()) : nullptr;
        if (object == nullptr || !object->Is<ParticleSystem>() || object == owner)
            continue;
        out[written++] = static_cast<ParticleSystem*>(object);
    }
    return written;
}

template <class TransferFunction>
void SubModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(subEmitters, "subEmitters");
}

PARTICLE_INSTANTIATE_TRANSFER(SubEmitterData)
PARTICLE_INSTANTIATE_TRANSFER(SubModule)
