#pragma once
// The property tables of the particle modules, one class per module, each registering its
// module's animatable names in row order (ParticlePropertyTable.h). The main, emission, noise,
// external-forces and texture-sheet tables are written out in their own files.
#include "Modules/ParticleSystem/ParticlePropertyTable.h"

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
PARTICLE_PROPERTY_TABLE(ForceModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(InheritVelocityModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(RotationBySpeedModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(RotationModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(SizeBySpeedModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(SizeModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(TriggerModulePropertyBindings)
PARTICLE_PROPERTY_TABLE(VelocityModulePropertyBindings)

#undef PARTICLE_PROPERTY_TABLE
