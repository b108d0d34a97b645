#pragma once
// The external forces module's animatable properties: its switch and its multiplier's scalars
// (kept at least 0).
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

class ExternalForcesModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};
