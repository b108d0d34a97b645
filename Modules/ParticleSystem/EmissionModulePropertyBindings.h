#pragma once
// The emission module's animatable properties: its switch, the two rates, the eight burst slots'
// count curves, times, cycle counts, intervals and probabilities (written whether or not a slot
// is in use), and the burst count.
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

class EmissionModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};
