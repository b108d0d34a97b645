#pragma once
// The property tables of the modules whose settings are not built yet: their switch alone,
// "<Module>.enabled". Each module's full table replaces its line here when its settings land.
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"

template <class Module, Module ParticleSystemModules::*Member, bool SyncsRenderJobs>
class SwitchOnlyModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};

typedef SwitchOnlyModulePropertyBindings<ClampVelocityModule, &ParticleSystemModules::clampVelocity, false>
    ClampVelocityModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<CollisionModule, &ParticleSystemModules::collision, false>
    CollisionModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<ColorBySpeedModule, &ParticleSystemModules::colorBySpeed, true>
    ColorBySpeedModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<ColorModule, &ParticleSystemModules::color, true> ColorModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<CustomDataModule, &ParticleSystemModules::customData, false>
    CustomDataModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<ForceModule, &ParticleSystemModules::force, false> ForceModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<InheritVelocityModule, &ParticleSystemModules::inheritVelocity, false>
    InheritVelocityModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<LightsModule, &ParticleSystemModules::lights, false>
    LightsModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<RotationBySpeedModule, &ParticleSystemModules::rotationBySpeed, false>
    RotationBySpeedModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<RotationModule, &ParticleSystemModules::rotation, false>
    RotationModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<SizeBySpeedModule, &ParticleSystemModules::sizeBySpeed, false>
    SizeBySpeedModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<SizeModule, &ParticleSystemModules::size, false> SizeModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<TrailModule, &ParticleSystemModules::trail, true> TrailModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<TriggerModule, &ParticleSystemModules::trigger, false>
    TriggerModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<VelocityModule, &ParticleSystemModules::velocity, false>
    VelocityModulePropertyBindings;
