#pragma once
// The noise module's animatable properties: its switch, the curves' scalars, the frequency, the
// damping switch (on for any value but 0) and the octave settings.
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

class NoiseModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};
