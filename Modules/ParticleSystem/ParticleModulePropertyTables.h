#pragma once
// The property tables of the particle modules, one class per module, each registering its
// module's animatable names in row order (ParticleSystemModulePropertyBindings.h).
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

#define PARTICLE_PROPERTY_TABLE(Name)            \
    class Name final : public ParticlePropertyTable \
    {                                            \
    public:                                      \
        Name();                                  \
    };

PARTICLE_PROPERTY_TABLE(ClampVelocityModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(ColorBySpeedModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(ColorModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(CustomDataModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(EmissionModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(ForceModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(InheritVelocityModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(InitialModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(RotationBySpeedModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(RotationModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(SizeBySpeedModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(SizeModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(TriggerModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(VelocityModulePropertyBindings)
// The switches of the modules whose settings have no table of their own yet.
PARTICLE_PROPERTY_TABLE(SwitchOnlyModulePropertyBindings)

#undef PARTICLE_PROPERTY_TABLE
