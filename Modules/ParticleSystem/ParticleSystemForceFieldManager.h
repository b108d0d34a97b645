#pragma once
// The force fields that exist: each force-field component adds itself while it is enabled on an
// active game object, and the external forces module walks the list before each update. The
// list lives from the particle module's start-up to its clean-up (none exists outside it).
#include "Runtime/Containers/DynamicArray.h"

class ParticleSystemForceField;

typedef dynamic_array<ParticleSystemForceField*> ParticleSystemForceFieldManager;

void CreateParticleSystemForceFieldManager();
void DestroyParticleSystemForceFieldManager();
// Null while the particle module is not running.
ParticleSystemForceFieldManager* GetParticleSystemForceFieldManager();
