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

typedef SwitchOnlyModulePropertyBindings<CollisionModule, &ParticleSystemModules::collision, false>
    CollisionModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<LightsModule, &ParticleSystemModules::lights, false>
    LightsModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<ShapeModule, &ParticleSystemModules::shape, false> ShapeModulePropertyBindings;
typedef SwitchOnlyModulePropertyBindings<TrailModule, &ParticleSystemModules::trail, true> TrailModulePropertyBindings;
