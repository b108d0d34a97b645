#pragma once
// The lights module's animatable properties: its switch, "ratio", the four switches under their
// property names ("randomDistribution", "useParticleColor", "sizeAffectsRange",
// "alphaAffectsIntensity") and the scalars of the range and intensity curves.
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

class LightsModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
};
