/*
 * Owns the one list of force fields, made by the create call unless it already exists.
 */
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
ParticleSystemForceFieldManager* s_ForceFields = nullptr;
}

void CreateParticleSystemForceFieldManager()
{
    if (s_ForceFields == nullptr)
        s_ForceFields = TEVRA_NEW(ParticleSystemForceFieldManager, kMemParticles)(kMemParticles);
}

void DestroyParticleSystemForceFieldManager()
{
    TEVRA_DELETE(s_ForceFields, kMemParticles);
    // Cleared so that the getter returns null and a later create starts afresh.
    s_ForceFields = nullptr;
}

ParticleSystemForceFieldManager* GetParticleSystemForceFieldManager()
{
    return s_ForceFields;
}
