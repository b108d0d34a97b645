#pragma once
// The main module's animatable properties: the system's looping, simulation speed and start
// delay (names without a module prefix), then the start values ("InitialModule.startSize.scalar").
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

class InitialModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};
